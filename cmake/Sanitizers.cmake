if(CELLARNIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# A program built with the sanitizers carries the leak suppressions of tools/lsan.supp, so that a
# run started without LSAN_OPTIONS is checked as the tests check it.
function(cellarnix_lsan_suppressions target)
  if(NOT CELLARNIX_SANITIZE)
    return()
  endif()
  set(supp ${PROJECT_SOURCE_DIR}/tools/lsan.supp)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${supp})
  file(STRINGS ${supp} lines REGEX "^[a-z_]+:")
  list(JOIN lines "\\n" joined)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_lsan_suppressions.cpp)
  file(CONFIGURE OUTPUT ${out} @ONLY CONTENT
"// Generated from tools/lsan.supp.
extern \"C\" const char* __lsan_default_suppressions();
extern \"C\" const char* __lsan_default_suppressions() {
    return \"@joined@\\n\";
}
")
  target_sources(${target} PRIVATE ${out})
endfunction()
