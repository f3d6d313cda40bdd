# cmake -DPLAYER=<Quarn> -DHOME=<home> -DINPUT=<file> -DBAD_INPUT=<file> -P RunPlayerScriptedInput.cmake
# The player follows a scripted input file headless to the end of its frames; a file with a bad
# line stops it before launch with the line's message and status 1.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/QuarnStatus.cmake)
execute_process(COMMAND ${PLAYER} --headless --frames 90 --home ${HOME} --input ${INPUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 100)
  message(FATAL_ERROR "player failed on ${INPUT}: ${told}:\n${out}\n${err}")
endif()
if(NOT out MATCHES "host: [0-9]+ display refreshes, 90 display-link frames")
  message(FATAL_ERROR "the player did not run its 90 frames with scripted input:\n${out}")
endif()
if(out MATCHES "Stale touch detected!")
  message(FATAL_ERROR "scripted touches went stale:\n${out}")
endif()

execute_process(COMMAND ${PLAYER} --headless --frames 90 --home ${HOME} --input ${BAD_INPUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
if(NOT rc EQUAL 1)
  quarn_describe_status(told "${rc}" TIMEOUT 100)
  message(FATAL_ERROR "a bad input file ended the player: ${told}, not exit status 1:\n${out}\n${err}")
endif()
if(NOT err MATCHES "host: [^\n]*bad.txt line 2: unknown command 'pinch': 0.6 pinch 1 2\n")
  message(FATAL_ERROR "no message naming the bad line:\n${err}")
endif()
if(out MATCHES "applicationDidFinishLaunching")
  message(FATAL_ERROR "the player launched despite the bad input file")
endif()
