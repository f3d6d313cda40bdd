# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DHOME=<that home>
#       -DOUT=<copy folder> -DPYTHON=<python3> -DCHECK=<check_shots.py> -P PlayScreenshots.cmake
# Empties the home's Documents, runs ./play without a display (headless, 12 frames, full-AOT) on
# the screenshot bundle and hands the Documents folder to check_shots.py. The files are copied
# to OUT for a person to look at.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
file(REMOVE_RECURSE ${HOME}/Documents ${OUT})
file(MAKE_DIRECTORY ${HOME}/Documents)
quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build --frames 12
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
message("${out}")
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
  message(FATAL_ERROR "./play failed: ${told}:\n${err}")
endif()
if(out MATCHES "Failed to (capture|store) screen shot")
  message(FATAL_ERROR "a screenshot failed")
endif()
file(COPY ${HOME}/Documents/ DESTINATION ${OUT})
execute_process(COMMAND ${PYTHON} ${CHECK} ${HOME}/Documents RESULT_VARIABLE rc OUTPUT_VARIABLE report
                ERROR_VARIABLE err)
message("${report}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "screenshot check failed:\n${report}${err}")
endif()
