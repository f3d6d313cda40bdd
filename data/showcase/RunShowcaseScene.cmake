# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the scene's home/> -DFRAMES=<n> -DOUT=<folder>
#       -DPYTHON=<python3> -DCHECK=<Check.py> -DPYTHONPATH=<the tree's scripts/> -P RunShowcaseScene.cmake
# Runs a showcase scene headless (./play --no-build, the fixed 60 Hz clock) for FRAMES frames,
# writes the last one as OUT/frame-<FRAMES>.png and hands it to the scene's Check.py (which imports
# quarn_checks from PYTHONPATH). A managed exception in the log fails the run.
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/QuarnStatus.cmake)
file(REMOVE_RECURSE ${OUT})
quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build --frames ${FRAMES}
                        --frames-out ${OUT} --frame-every ${FRAMES}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 240)
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 240 VIA_SHELL)
  message(FATAL_ERROR "the scene failed: ${told}:\n${out}\n${err}")
endif()
string(REGEX MATCHALL "Exception[^\n]*" problems "${out}\n${err}")
if(problems)
  message(FATAL_ERROR "the scene logged errors:\n${out}\n${err}")
endif()
string(LENGTH "${FRAMES}" digits)
math(EXPR pad "6 - ${digits}")
string(SUBSTRING "000000" 0 ${pad} zeros)
set(frame ${OUT}/frame-${zeros}${FRAMES}.png)
if(NOT EXISTS ${frame})
  message(FATAL_ERROR "no frame ${frame}:\n${out}\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${PYTHONPATH} ${PYTHON} ${CHECK} ${frame} RESULT_VARIABLE rc OUTPUT_VARIABLE checked ERROR_VARIABLE cerr)
message("${checked}${cerr}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${CHECK} refused ${frame}")
endif()
