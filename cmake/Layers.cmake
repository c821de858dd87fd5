# The floors of the program, one static library each.
#
#   cellarnix_layer(<target> FOLDERS <folder>... [BELOW <target>] [EXCLUDE <file>...])
#
# The library is built from the .cpp files under its folders (paths from the project root),
# less the folders an earlier (lower) floor claimed and the files named by EXCLUDE (such as a
# program's main, which an executable on top of the library holds). It links the floor below it, and compiles
# against an include root of its own under the build folder: symbolic links to its folders and
# to those of every floor below, and nothing else. Includes stay written from the project root
# ("platform/api/Debug.h"), and one that names a folder of a higher floor is not found.
#
#   cellarnix_layer_check(<name> LAYER <target> INCLUDE <header> CONTROL <header>)
#
# A test that compiles a file including <header> against the floor's include root and passes
# when that fails because the header is not found there; a file including <CONTROL>, a header
# the floor may see, must compile, so that the check cannot pass on a broken root.

if(NOT CMAKE_SCRIPT_MODE_FILE)

set(CELLARNIX_LAYER_CHECK_SCRIPT ${CMAKE_CURRENT_LIST_FILE})

function(cellarnix_layer target)
  cmake_parse_arguments(PARSE_ARGV 1 LAYER "" "BELOW" "FOLDERS;EXCLUDE")
  set(sources "")
  foreach(folder ${LAYER_FOLDERS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  get_property(claimed GLOBAL PROPERTY CELLARNIX_LAYER_FOLDERS)
  foreach(folder ${claimed})
    list(FILTER sources EXCLUDE REGEX "^${PROJECT_SOURCE_DIR}/${folder}/")
  endforeach()
  foreach(file ${LAYER_EXCLUDE})
    list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${file})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY CELLARNIX_LAYER_FOLDERS ${LAYER_FOLDERS})

  add_library(${target} STATIC ${sources})
  set(visible ${LAYER_FOLDERS})
  if(LAYER_BELOW)
    target_link_libraries(${target} PUBLIC ${LAYER_BELOW})
    get_target_property(below ${LAYER_BELOW} CELLARNIX_LAYER_VISIBLE)
    list(APPEND visible ${below})
  endif()
  set_target_properties(${target} PROPERTIES CELLARNIX_LAYER_VISIBLE "${visible}")

  # Shortest first, so that a folder inside one linked already is not linked again.
  set(root ${CMAKE_BINARY_DIR}/layers/${target})
  list(SORT visible)
  set(linked "")
  foreach(folder ${visible})
    set(covered FALSE)
    foreach(done ${linked})
      cmake_path(IS_PREFIX done ${folder} NORMALIZE inside)
      if(inside)
        set(covered TRUE)
      endif()
    endforeach()
    if(covered)
      continue()
    endif()
    list(APPEND linked ${folder})
    cmake_path(GET folder PARENT_PATH parent)
    file(MAKE_DIRECTORY ${root}/${parent})
    if(NOT IS_SYMLINK ${root}/${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    endif()
  endforeach()
  # Only the library's own sources see the root: what links it adds the project root itself.
  target_include_directories(${target} PRIVATE ${root})
  cellarnix_warnings(${target})
endfunction()

function(cellarnix_layer_check name)
  cmake_parse_arguments(PARSE_ARGV 1 CHECK "" "LAYER;INCLUDE;CONTROL" "")
  set(dir ${CMAKE_BINARY_DIR}/layers/checks)
  file(WRITE ${dir}/${name}.cpp "#include \"${CHECK_INCLUDE}\"\nint main() { return 0; }\n")
  file(WRITE ${dir}/${name}_control.cpp "#include \"${CHECK_CONTROL}\"\nint main() { return 0; }\n")
  add_test(NAME layers.${name}
    COMMAND ${CMAKE_COMMAND}
      -DCOMPILER=${CMAKE_CXX_COMPILER}
      -DROOT=${CMAKE_BINARY_DIR}/layers/${CHECK_LAYER}
      -DSOURCE=${dir}/${name}.cpp
      -DHEADER=${CHECK_INCLUDE}
      -DCONTROL=${dir}/${name}_control.cpp
      -P ${CELLARNIX_LAYER_CHECK_SCRIPT})
endfunction()

else()

# The check itself, run by the test.
set(flags -std=c++20 -fsyntax-only -I${ROOT})
execute_process(COMMAND ${COMPILER} ${flags} ${CONTROL}
  RESULT_VARIABLE control_result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT control_result EQUAL 0)
  message(FATAL_ERROR "The floor's own header does not compile against its include root:\n${out}")
endif()
execute_process(COMMAND ${COMPILER} ${flags} ${SOURCE}
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(result EQUAL 0)
  message(FATAL_ERROR "An include of a higher floor compiled:\n${SOURCE}")
endif()
string(FIND "${out}" "${HEADER}" named)
if(named EQUAL -1 OR NOT out MATCHES "No such file or directory|file not found")
  message(FATAL_ERROR "The include of a higher floor failed for another reason:\n${out}")
endif()
message(STATUS "Refused as it should be:\n${out}")

endif()
