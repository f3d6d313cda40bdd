# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DINPUT=<input file>
#       -DSOURCE=<this folder> -DKIND=mouse|pad -P PlayMouseScene.cmake
# KIND mouse (input.txt):
#   runs ./play without a display (headless, 330 frames, full-AOT, 64 x 64) on the mouse bundle with
#   the touches of input.txt and checks the "Mouse" lines MouseLog writes (one per frame whose
#   messages differ from the previous frame's), in this order and nothing else:
#   - a tap on the cube: press, enter and over; drag and over while held; click, release and over
#     on the release; then over every frame while the pointer rests on it;
#   - down on the cube, dragged off and released beside it: drag each frame, exit once when the
#     pointer leaves, then only the release (no click);
#   - a tap on the icon (a GUI texture of the camera's GUI layer, slot 0): its own messages;
#   - down on the cube while the GUI uses the release: in that frame both records are empty, so the
#     cube gets its release (no click) and its exit; the next frame it is entered again;
#   - a tap on a collider whose rigid body is its parent: the body gets the messages, not the
#     collider's own object;
#   - a tap where no 3D collider lies but a 2D one does: the 2D ray intersection finds it, and its
#     2D body (the collider's parent) gets the messages;
#   - the Blocker camera (later, its far plane of 0.5 reaching nothing) turned on at 4.0 s leaves
#     the main camera's hit: the board stays hovered, and the tap at 4.5 s on the cube gets the
#     cube's messages (a later camera's empty cast hides nothing).
# KIND pad (pad.txt):
#   runs ./play without a display (headless, 80 frames, full-AOT) on the mouse bundle with the
#   scripted controller of pad.txt and checks the "Pad" lines PadLog writes: A shows through its
#   own key and the any-controller key while held, the stick pushed up gives axis 1 at -1, and a
#   pause press is button 0 (both keys) for one frame only.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
cmake_minimum_required(VERSION 3.25)
set(_frames 330)
if(KIND STREQUAL "pad")
  set(_frames 80)
endif()
quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build --frames ${_frames} --input ${INPUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
message("${out}")
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
  message(FATAL_ERROR "./play failed: ${told}:\n${err}")
endif()
include(${SOURCE}/../ExpectLoggedLines.cmake)
if(KIND STREQUAL "pad")
  expect_logged_lines(Pad "${out}"
      "Pad A=up/up pause=up/up vertical=0"
      "Pad A=down/down pause=up/up vertical=0"
      "Pad A=up/up pause=up/up vertical=0"
      "Pad A=up/up pause=up/up vertical=-1"
      "Pad A=up/up pause=up/up vertical=0"
      "Pad A=up/up pause=down/down vertical=0"
      "Pad A=up/up pause=up/up vertical=0"
      "Pad pause was down for 1 frame(s)")
else()
  expect_logged_lines(Mouse "${out}"
      "Mouse -"
      "Mouse Cube press, Cube enter, Cube over"
      "Mouse Cube drag, Cube over"
      "Mouse Cube click, Cube release, Cube over"
      "Mouse Cube over"
      "Mouse Cube press, Cube over"
      "Mouse Cube drag, Cube over"
      "Mouse Cube drag, Cube exit"
      "Mouse Cube drag"
      "Mouse Cube release"
      "Mouse -"
      "Mouse Icon press, Icon enter, Icon over"
      "Mouse Icon drag, Icon over"
      "Mouse Icon click, Icon release, Icon over"
      "Mouse Icon over"
      "Mouse Icon exit, Cube press, Cube enter, Cube over"
      "Mouse Cube drag, Cube over"
      "Mouse GUI uses the release"
      "Mouse Cube release, Cube exit"
      "Mouse Cube enter, Cube over"
      "Mouse Cube over"
      "Mouse Body press, Cube exit, Body enter, Body over"
      "Mouse Body drag, Body over"
      "Mouse Body click, Body release, Body over"
      "Mouse Body over"
      "Mouse Board press, Body exit, Board enter, Board over"
      "Mouse Board drag, Board over"
      "Mouse Board click, Board release, Board over"
      "Mouse Board over"
      "Mouse Cube press, Board exit, Cube enter, Cube over"
      "Mouse Cube drag, Cube over"
      "Mouse Cube click, Cube release, Cube over"
      "Mouse Cube over")
endif()
