# Runs the managed test host with filters that select no test: one no test name contains, and one
# anchored at the start of the names that stops short of a class name ("^ColorTest." is not the
# class ColorTests, as each class's own CTest entry selects it). The runner must say so and fail.
# -DHOST=quarn-scripttest -DDATA=<Data folder> -DHOME=<scratch home>
foreach(_filter NoTestIsNamedLikeThis ^ColorTest.)
  execute_process(COMMAND ${HOST} --data ${DATA} --assembly QuarnEngineTests.dll --home ${HOME}
                          -- ${_filter}
                  RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 1)
    message(FATAL_ERROR "An empty selection (${_filter}) ended with ${_rc}, not 1:\n${_out}\n${_err}")
  endif()
  string(REPLACE "^" "\\^" _pattern "${_filter}")
  string(REPLACE "." "\\." _pattern "${_pattern}")
  if(NOT _out MATCHES "0 passed, 0 failed\nNo test matches ${_pattern}\n")
    message(FATAL_ERROR "An empty selection (${_filter}) printed:\n${_out}")
  endif()
endforeach()
