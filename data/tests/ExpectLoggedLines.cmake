# include(ExpectLoggedLines.cmake): expect_logged_lines(<tag> <output> <line>...) fails unless the
# lines of the output that begin with "<tag> " are exactly the given lines, in that order. The
# scenes' behaviours log their findings that way.
function(expect_logged_lines tag output)
  string(REPLACE ";" "," text "${output}")
  string(REGEX MATCHALL "(^|\n)${tag} [^\n]*" found "${text}")
  set(logged "")
  foreach(line IN LISTS found)
    string(STRIP "${line}" line)
    list(APPEND logged "${line}")
  endforeach()
  if(NOT logged STREQUAL ARGN)
    string(REPLACE ";" "\n  " want "${ARGN}")
    string(REPLACE ";" "\n  " got "${logged}")
    message(FATAL_ERROR "${tag} lines:\n expected:\n  ${want}\n logged:\n  ${got}")
  endif()
endfunction()
