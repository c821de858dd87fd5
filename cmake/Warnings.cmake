# Warnings for our own targets; exact floating point everywhere (no fused
# multiply-add contraction, no fast-math) so results match to the last bit.
function(cellarnix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -ffp-contract=off)
  if(CELLARNIX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # g++ 12 at -O2 and above reports string concatenation inside its own
  # headers as overlapping copies; the warning is wrong there, so it stays a
  # warning instead of stopping an optimised build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-error=restrict)
  endif()
endfunction()
