# Runs the managed test host twice against one fresh home: the first run stores preferences and
# ends (the host writes the store out as a player's shutdown does), the second reads them back.
# -DHOST=quarn-scripttest -DDATA=<Data folder> -DHOME=<scratch home>
file(REMOVE_RECURSE ${HOME})
file(MAKE_DIRECTORY ${HOME})
set(_store ${HOME}/Library/Preferences/quarn.defaults)

execute_process(COMMAND ${HOST} --data ${DATA} --assembly QuarnEngineTests.dll --home ${HOME}
                        --runner QuarnEngine.Tests.PreferencesAcrossRuns:Store
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "The storing run failed (${_rc}):\n${_out}\n${_err}")
endif()
if(NOT EXISTS ${_store})
  message(FATAL_ERROR "The storing run left no preferences file at ${_store}:\n${_out}")
endif()

execute_process(COMMAND ${HOST} --data ${DATA} --assembly QuarnEngineTests.dll --home ${HOME}
                        --runner QuarnEngine.Tests.PreferencesAcrossRuns:Read
                RESULT_VARIABLE _rc OUTPUT_VARIABLE _out ERROR_VARIABLE _err)
message("${_out}")
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "The reading run failed (${_rc}):\n${_out}\n${_err}")
endif()
