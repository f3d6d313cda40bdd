# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DINPUT=<tap.txt>
#       -DOUT=<frames folder> -DPYTHON=<python3> -DCHECK=<check_frames.py> -P PlayIMGUI.cmake
# Runs ./play without a display (headless, 150 frames, full-AOT, 320 x 240) on the GUI bundle with
# the scripted tap and press of tap.txt, writing every tenth frame to OUT, and checks:
# - "clicked" is logged once, for the tap (released inside), not for the press dragged out;
# - the frames (check_frames.py): before the tap the label's text colour inside its rectangle,
#   the clear colour outside label and button, the button's frame 1 px inside its left edge and its
#   fill at (14, 70), the scroll view's clipped content, bar and thumb and the slider's thumb
#   (frame 10); while the finger is down (frame 20) the active fill.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
file(REMOVE_RECURSE ${OUT})
quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build --frames 150 --input ${INPUT}
                        --frames-out ${OUT} --frame-every 10
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
message("${out}")
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
  message(FATAL_ERROR "./play failed: ${told}:\n${err}")
endif()
string(REGEX MATCHALL "(^|\n)clicked\n" clicks "${out}")
list(LENGTH clicks count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one \"clicked\", logged ${count}")
endif()
execute_process(COMMAND ${PYTHON} ${CHECK} ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE report ERROR_VARIABLE err)
message("${report}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "frame check failed:\n${report}${err}")
endif()
