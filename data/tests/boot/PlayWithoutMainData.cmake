# cmake -DBUNDLE=<built Quarn.app> -DHOME=<scratch home> -P PlayWithoutMainData.cmake
# The built player and its data, with Data/mainData taken away: a scratch home whose bundle links
# to everything of the built one except the main data. The player prints the missing-main-data
# line and ends with status 1.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
file(REMOVE_RECURSE ${HOME})
file(MAKE_DIRECTORY ${HOME}/Quarn.app/Data ${HOME}/Documents ${HOME}/Library/Caches ${HOME}/Library/Preferences)
file(CREATE_LINK ${BUNDLE}/Quarn ${HOME}/Quarn.app/Quarn SYMBOLIC)
file(CREATE_LINK ${BUNDLE}/Info.cfg ${HOME}/Quarn.app/Info.cfg SYMBOLIC)
file(GLOB entries RELATIVE ${BUNDLE}/Data ${BUNDLE}/Data/*)
foreach(entry ${entries})
  if(NOT entry STREQUAL "mainData")
    file(CREATE_LINK ${BUNDLE}/Data/${entry} ${HOME}/Quarn.app/Data/${entry} SYMBOLIC)
  endif()
endforeach()
if(NOT EXISTS ${BUNDLE}/Data/mainData OR EXISTS ${HOME}/Quarn.app/Data/mainData)
  message(FATAL_ERROR "the scratch bundle is not the built one without its main data")
endif()

execute_process(COMMAND ${BUNDLE}/Quarn --headless --frames 3 --home ${HOME}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
message("${out}")
if(NOT rc EQUAL 1)
  quarn_describe_status(told "${rc}" TIMEOUT 100)
  message(FATAL_ERROR "player ended: ${told}, not exit status 1:\n${err}")
endif()
string(FIND "${out}" "No mainData file was found, quitting player!\n" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the missing-main-data line is not in the player's output")
endif()
if(out MATCHES "BootBehaviour")
  message(FATAL_ERROR "the player ran the boot scene without its main data")
endif()
file(REMOVE_RECURSE ${HOME})
