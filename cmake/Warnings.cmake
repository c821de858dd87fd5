# Warnings for our own targets; exact floating point everywhere (no fused
# multiply-add contraction, no fast-math) so results match to the last bit.
function(cellarnix_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -ffp-contract=off)
  if(CELLARNIX_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
