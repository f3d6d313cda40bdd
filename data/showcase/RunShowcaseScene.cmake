# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the scene's home/> -DFRAMES=<n> -DOUT=<folder>
#       -DPYTHON=<python3> -DCHECK=<Check.py> -DPYTHONPATH=<the tree's scripts/> -P RunShowcaseScene.cmake
# Runs a showcase scene headless (./play --no-build, the fixed 60 Hz clock) for FRAMES frames,
# writes the last one as OUT/frame-<FRAMES>.png and hands it to the scene's Check.py (which imports
# quarn_checks from PYTHONPATH); the run's log lies beside it as OUT/frame-<FRAMES>.log (as the
# tour's DIR/<name>.log beside DIR/<name>.png), for a check that reads what the scene's scripts
# logged. A managed exception in the log fails the run, as do a built-in
# resource it cannot find and the puzzle game's shell services starting.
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
# A scene carries the built-in resources it draws with, and its bundle starts none of the puzzle
# game's shell services (the sign-in, the ads): neither leaves a line in its log.
foreach(unwanted "could not be loaded from the resource file" "checkGameCenter" "extern_full_hide")
  string(FIND "${out}\n${err}" "${unwanted}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the scene's log has a line with \"${unwanted}\":\n${out}\n${err}")
  endif()
endforeach()
string(LENGTH "${FRAMES}" digits)
math(EXPR pad "6 - ${digits}")
string(SUBSTRING "000000" 0 ${pad} zeros)
set(frame ${OUT}/frame-${zeros}${FRAMES}.png)
file(WRITE ${OUT}/frame-${zeros}${FRAMES}.log "${out}\n${err}")
if(NOT EXISTS ${frame})
  message(FATAL_ERROR "no frame ${frame}:\n${out}\n${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env PYTHONPATH=${PYTHONPATH} ${PYTHON} ${CHECK} ${frame} RESULT_VARIABLE rc OUTPUT_VARIABLE checked ERROR_VARIABLE cerr)
message("${checked}${cerr}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${CHECK} refused ${frame}")
endif()
