# The fuzz build: every target, the engine included, carries libFuzzer's coverage
# instrumentation; only the fuzz executables link libFuzzer's driver (fuzz/CMakeLists.txt).
if(CELLARNIX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "CELLARNIX_FUZZ needs clang (libFuzzer); use the fuzz preset")
  endif()
  if(NOT CELLARNIX_SANITIZE)
    message(FATAL_ERROR "CELLARNIX_FUZZ runs under the sanitizers: set CELLARNIX_SANITIZE")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
