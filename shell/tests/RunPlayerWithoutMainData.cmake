# cmake -DPLAYER=<Quarn> -DHOME=<home without Data/mainData> -P RunPlayerWithoutMainData.cmake
# The start-up prints the missing-main-data line, then the step's failure text, and the process
# ends with status 1 before any frame runs.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/QuarnStatus.cmake)
execute_process(COMMAND ${PLAYER} --headless --frames 3 --home ${HOME}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
message("${out}")
if(NOT rc EQUAL 1)
  quarn_describe_status(told "${rc}" TIMEOUT 100)
  message(FATAL_ERROR "player ended: ${told}, not exit status 1:\n${err}")
endif()
string(FIND "${out}" "No mainData file was found, quitting player!\n   engine intialization failed\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the two failure lines are missing from the player's output")
endif()
if(out MATCHES "Initialize engine version" OR out MATCHES "display-link frames")
  message(FATAL_ERROR "the player went on after the failed step")
endif()
