# cmake -DPLAY=<./play> -DDEFERRED_DIR=<folder holding the deferred bundle's home/>
#       -DFORWARD_DIR=<folder holding the forward bundle's home/> -DOUT=<folder> -DPYTHON=<python3>
#       -DCHECK=<CheckDeferredScene.py> -P PlayBothPaths.cmake
# Runs each bundle headless for 4 frames, writing every frame's back buffer into OUT (deferred)
# and OUT-forward, then hands both last frames to CHECK (forward first).
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
foreach(_path deferred forward)
  if(_path STREQUAL "deferred")
    set(_dir ${DEFERRED_DIR})
    set(_out ${OUT})
  else()
    set(_dir ${FORWARD_DIR})
    set(_out ${OUT}-forward)
  endif()
  file(REMOVE_RECURSE ${_out})
  quarn_headless_env(${_dir})
  execute_process(COMMAND ${PLAY} --no-build --frames 4 --frames-out ${_out} --frame-every 1
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 180)
  if(NOT rc EQUAL 0)
    quarn_describe_status(told "${rc}" TIMEOUT 180 VIA_SHELL)
    message(FATAL_ERROR "./play on the ${_path} bundle failed: ${told}:\n${out}\n${err}")
  endif()
  set(_said_${_path} "${out}\n${err}")
endforeach()
execute_process(COMMAND ${PYTHON} ${CHECK} ${OUT}-forward/frame-000004.png ${OUT}/frame-000004.png
                RESULT_VARIABLE rc OUTPUT_VARIABLE checked ERROR_VARIABLE checkErr)
message("${checked}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the frames' pixels are not as expected:\n${checked}\n${checkErr}\n"
                      "./play said (deferred):\n${_said_deferred}\n./play said (forward):\n${_said_forward}")
endif()
