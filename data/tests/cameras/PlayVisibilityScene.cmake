# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -P PlayVisibilityScene.cmake
# Runs ./play without a display (headless, 6 frames, the player in full-AOT mode) on the cameras
# test bundle and checks the lines its scripts log, in this order and nothing else:
# - the cameras cull by depth: A (0), B (1), Blind (2);
# - the box at the origin and the box just inside the far plane become visible in frame 1, once
#   although two cameras see them; each gets "OnWillRenderObject" from A and B only (Blind sees
#   no layer) in every frame it is in view;
# - the box leaves the view in its frame-3 Update and gets "OnBecameInvisible" at the start of
#   frame 4, before that frame's Update;
# - the box just past the far plane and the box on layer 8 (no camera's mask has it) get nothing;
# - the box inside the far plane, still visible when the player quits, gets "OnBecameInvisible" as
#   its renderer leaves the scene (the frame number of that late call is not checked).
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build --frames 6
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
message("${out}")
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
  message(FATAL_ERROR "./play failed: ${told}:\n${err}")
endif()

set(expected
    "Cameras Box Update frame=1"
    "Cameras Camera A OnPreCull frame=1"
    "Cameras Box OnBecameVisible frame=1"
    "Cameras Far In OnBecameVisible frame=1"
    "Cameras Box OnWillRenderObject frame=1"
    "Cameras Far In OnWillRenderObject frame=1"
    "Cameras Camera B OnPreCull frame=1"
    "Cameras Box OnWillRenderObject frame=1"
    "Cameras Far In OnWillRenderObject frame=1"
    "Cameras Camera Blind OnPreCull frame=1"
    "Cameras Box Update frame=2"
    "Cameras Box OnWillRenderObject frame=2"
    "Cameras Far In OnWillRenderObject frame=2"
    "Cameras Box OnWillRenderObject frame=2"
    "Cameras Far In OnWillRenderObject frame=2"
    "Cameras Box Update frame=3"
    "Cameras Far In OnWillRenderObject frame=3"
    "Cameras Far In OnWillRenderObject frame=3"
    "Cameras Box OnBecameInvisible frame=4"
    "Cameras Box Update frame=4"
    "Cameras Far In OnWillRenderObject frame=4"
    "Cameras Far In OnWillRenderObject frame=4"
    "Cameras Box Update frame=5"
    "Cameras Far In OnBecameInvisible at quit")

string(REPLACE ";" "," text "${out}")
string(REGEX MATCHALL "(^|\n)Cameras [^\n]*" found "${text}")
set(logged "")
foreach(line IN LISTS found)
  string(STRIP "${line}" line)
  string(REGEX REPLACE "^(Cameras Far In OnBecameInvisible) frame=([7-9]|[1-9][0-9]+)$" "\\1 at quit" line "${line}")
  list(APPEND logged "${line}")
endforeach()
if(NOT logged STREQUAL expected)
  string(REPLACE ";" "\n  " want "${expected}")
  string(REPLACE ";" "\n  " got "${logged}")
  message(FATAL_ERROR "Cameras lines:\n expected:\n  ${want}\n logged:\n  ${got}")
endif()
