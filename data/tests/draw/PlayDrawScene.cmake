# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DOUT=<folder>
#       -DPYTHON=<python3> -DCHECK=<CheckDrawScene.py> [-DCHECK_ARGS=<more arguments>] -P PlayDrawScene.cmake
# Runs the draw test scene headless for 4 frames writing every frame's back buffer into OUT, then
# reads the last frame's pixels back (CheckDrawScene.py says what it expects where).
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
file(REMOVE_RECURSE ${OUT})
quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build --frames 4 --frames-out ${OUT} --frame-every 1
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
  message(FATAL_ERROR "./play failed: ${told}:\n${out}\n${err}")
endif()
execute_process(COMMAND ${PYTHON} ${CHECK} ${OUT}/frame-000004.png ${CHECK_ARGS} RESULT_VARIABLE rc OUTPUT_VARIABLE checked
                ERROR_VARIABLE checkErr)
message("${checked}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the frame's pixels are not as expected:\n${checked}\n${checkErr}\n./play said:\n${out}\n${err}")
endif()
