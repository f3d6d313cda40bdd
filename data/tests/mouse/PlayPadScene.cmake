# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DINPUT=<pad.txt>
#       -DSOURCE=<this folder> -P PlayPadScene.cmake
# Runs ./play without a display (headless, 80 frames, full-AOT) on the mouse bundle with the
# scripted controller of pad.txt and checks the "Pad" lines PadLog writes: A shows through its
# own key and the any-controller key while held, the stick pushed up gives axis 1 at -1, and a
# pause press is button 0 (both keys) for one frame only.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        QUARN_BUILD_DIR=${BUILD_DIR} ${PLAY} --no-build --frames 80 --input ${INPUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "./play ended with ${rc}:\n${err}")
endif()
include(${SOURCE}/../ExpectLoggedLines.cmake)
expect_logged_lines(Pad "${out}"
    "Pad A=up/up pause=up/up vertical=0"
    "Pad A=down/down pause=up/up vertical=0"
    "Pad A=up/up pause=up/up vertical=0"
    "Pad A=up/up pause=up/up vertical=-1"
    "Pad A=up/up pause=up/up vertical=0"
    "Pad A=up/up pause=down/down vertical=0"
    "Pad A=up/up pause=up/up vertical=0"
    "Pad pause was down for 1 frame(s)")
