# Installs the build into a scratch prefix, with and without stripping, and checks that the installed
# zor04 ends with exactly the table block that the build made.
foreach(strip "" "--strip")
  file(REMOVE_RECURSE ${PREFIX})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX} ${strip}
                  RESULT_VARIABLE failed OUTPUT_QUIET)
  if(failed)
    message(FATAL_ERROR "cmake --install ${strip} failed")
  endif()
  set(program ${PREFIX}/bin/zor04)
  file(SIZE ${program} program_size)
  file(SIZE ${BLOCK} block_size)
  math(EXPR tail "${program_size} - ${block_size}")
  file(READ ${program} installed_tail OFFSET ${tail} HEX)
  file(READ ${BLOCK} block HEX)
  if(NOT installed_tail STREQUAL block)
    message(FATAL_ERROR "the installed zor04 (${strip}) does not end with the table block")
  endif()
endforeach()
