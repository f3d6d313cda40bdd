# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DINPUT=<taps.txt> -P PlayTaps.cmake
# Runs ./play headless (150 frames, full AOT) on the game-input bundle with the scripted taps of
# taps.txt and checks GameInputScene's lines (see its comment for the scene):
# - frame 2: the grid's rows of 3, 3 and (the last child inactive) none; the variant switch stored
#   the default tag on the fresh install and stripped the alternate suffix;
# - the button shrinks on each press and grows back on each release; taps 1 (0.05 units of drag),
#   3 (the first of the pair; the second comes within 0.2 s of its send) and 4 reach the receiver,
#   in the frames of their releases; tap 2 (0.06 units) does not;
# - the anchored object at the rounded world point of pixel (10, 10); the captured one at the
#   bottom-right corner, 120 pixels left of and 280 above it;
# - the child activated at frame 10 finds its place (row 3, column 0) within 10 frames.
include(${CMAKE_CURRENT_LIST_DIR}/../ExpectLoggedLines.cmake)
file(REMOVE_RECURSE ${BUILD_DIR}/home/Library/Preferences)
file(MAKE_DIRECTORY ${BUILD_DIR}/home/Library/Preferences)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        QUARN_BUILD_DIR=${BUILD_DIR} ${PLAY} --no-build --frames 150 --input ${INPUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "./play ended with ${rc}:\n${err}")
endif()
if(out MATCHES "Attempting to JIT compile method")
  message(FATAL_ERROR "a method was not compiled ahead of time")
endif()
expect_logged_lines(GameInput "${out}"
    "GameInput grid rows [0,0|1,0|2,0] [0,-1|1,-1|2,-1] []"
    "GameInput variant tag=sd sprite=btn"
    "GameInput anchored at (-1, -1)"
    "GameInput captured corner 1 offset (-120, 280)"
    "GameInput late child at (0, -2) within 10 frames"
    "GameInput button scale 0.5"
    "GameInput tapped by Button at frame 39"
    "GameInput button scale 1"
    "GameInput button scale 0.5"
    "GameInput button scale 1"
    "GameInput button scale 0.5"
    "GameInput tapped by Button at frame 95"
    "GameInput button scale 1"
    "GameInput button scale 0.5"
    "GameInput button scale 1"
    "GameInput button scale 0.5"
    "GameInput tapped by Button at frame 125"
    "GameInput button scale 1")
