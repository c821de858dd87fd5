# GCC's "undefined" leaves out float-cast-overflow (a float converted to an integer type that
# cannot hold it), which clang's fuzz build includes: both builds check it.
if(CELLARNIX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()

# A program built with the sanitizers carries the leak suppressions of tools/lsan.supp, so that a
# run started without LSAN_OPTIONS is checked as the tests check it. It also carries the tests'
# intercept_tls_get_addr=0: with the GL driver's modules kept loaded, the leak checker's tracer
# otherwise tracks their dynamic TLS blocks and, now and then on a busy machine, crashes reading
# one at exit ("Tracer caught signal 11"), which fails a clean run.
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
extern \"C\" const char* __asan_default_options();
extern \"C\" const char* __asan_default_options() {
    return \"intercept_tls_get_addr=0\";
}
")
  target_sources(${target} PRIVATE ${out})
endfunction()
