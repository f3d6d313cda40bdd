# Runs the managed test host with a filter no test name contains: the runner must say so and fail.
# -DHOST=quarn-scripttest -DDATA=<Data folder> -DHOME=<scratch home>
execute_process(COMMAND ${HOST} --data ${DATA} --assembly QuarnEngineTests.dll --home ${HOME}
                        -- NoTestIsNamedLikeThis
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _rc EQUAL 1)
  message(FATAL_ERROR "An empty selection ended with ${_rc}, not 1:\n${_out}\n${_err}")
endif()
if(NOT _out MATCHES "0 passed, 0 failed\nNo test matches NoTestIsNamedLikeThis\n")
  message(FATAL_ERROR "An empty selection printed:\n${_out}")
endif()
