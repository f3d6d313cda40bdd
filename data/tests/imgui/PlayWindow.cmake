# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DINPUT=<window.txt>
#       -DOUT=<frames folder> -DPYTHON=<python3> -DCHECK=<check_window_frames.py> -P PlayWindow.cmake
# Runs ./play headless (120 frames at 30 per second, every tenth written) with the window scene's
# script of window.txt and checks the log: one "clicked" (the tap before the window turns modal,
# none behind the modal window), one "inner", and the last rectangle the script logs moved by
# exactly the drag, (200, 130) to (240, 150); then the frames (check_window_frames.py).
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
file(REMOVE_RECURSE ${OUT})
quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build --frames 120 --input ${INPUT}
                        --frames-out ${OUT} --frame-every 10
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
message("${out}")
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
  message(FATAL_ERROR "./play failed: ${told}:\n${err}")
endif()
foreach(_line clicked inner)
  string(REGEX MATCHALL "(^|\n)${_line}\n" found "${out}")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one \"${_line}\", logged ${count}")
  endif()
endforeach()
string(REGEX MATCHALL "window at [^\n]*" moves "${out}")
list(LENGTH moves count)
if(count EQUAL 0)
  message(FATAL_ERROR "the window's rectangle never changed")
endif()
list(GET moves -1 last)
if(NOT last STREQUAL "window at 240 150 80 70")
  message(FATAL_ERROR "expected the window at 240 150 80 70 after the drag, the script logged: ${moves}")
endif()
execute_process(COMMAND ${PYTHON} ${CHECK} ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE err)
message("${report}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "frame check failed:\n${report}${err}")
endif()
