# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DINPUT=<script>
#       -DKIND=drag|held -P PlayScriptedInput.cmake
# Runs ./play without a display (headless, the player in full-AOT mode) on the input test bundle
# with a scripted input file and checks the lines one behaviour logs, in order and nothing else.
#
# KIND drag (drag.txt, 60 frames): what InputLogBehaviour logs, one line whenever its reading of
# Input.GetMouseButton(0), Input.mousePosition and Input.touches changes.
# The screen is 640x960 pixels (320x480 points at scale 2), positions count from the bottom left,
# so the finger's points (100, 300), (125, 300), (150, 300) are the pixels (200, 360), (250, 360),
# (300, 360). Expected:
# - before the finger: button 0 up, the mouse at its initial (0, 0), no touches;
# - the finger down: button 0 held, the mouse on the finger, the touch Began;
# - resting, moving 50 pixels, resting, moving 50 pixels, resting: Stationary with no delta,
#   Moved with delta (50, 0), with the mouse following and button 0 held throughout;
# - lifted: the touch reported Ended once, 100 pixels to the right of where it began; button 0 is
#   released in that frame (no finger is active) while the mouse stays where the finger left;
# - then no touches, the mouse still at the last position.
#
# KIND held (held.txt, 100 frames): what HeldKeyMover logs, moved one unit a frame along the
# arrow keys held (Input.GetKey). The game's frames come 30 a second (every second refresh of the
# virtual 60 Hz clock), so each key held for half a second moves the object 15 units: Right from
# 0.5 s to 1.0 s, Up from 0.75 s to 1.25 s; 7 frames Right alone, 8 together (the press of Up on
# the first), 7 Up alone. Left is held from 1.4 s to the run's end. Expected: GetKeyDown and
# GetKeyUp on one frame each (the frame of a release no longer moves), GetKey on every frame between.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
if(KIND STREQUAL "drag")
  set(frames 60)
  set(prefix InputLog)
  set(expected
      "InputLog button=up mouse=(0, 0) touches=[]"
      "InputLog button=held mouse=(200, 360) touches=[0 Began at (200, 360) delta (0, 0)]"
      "InputLog button=held mouse=(200, 360) touches=[0 Stationary at (200, 360) delta (0, 0)]"
      "InputLog button=held mouse=(250, 360) touches=[0 Moved at (250, 360) delta (50, 0)]"
      "InputLog button=held mouse=(250, 360) touches=[0 Stationary at (250, 360) delta (0, 0)]"
      "InputLog button=held mouse=(300, 360) touches=[0 Moved at (300, 360) delta (50, 0)]"
      "InputLog button=held mouse=(300, 360) touches=[0 Stationary at (300, 360) delta (0, 0)]"
      "InputLog button=up mouse=(300, 360) touches=[0 Ended at (300, 360) delta (0, 0) dragged (100, 0)]"
      "InputLog button=up mouse=(300, 360) touches=[]")
elseif(KIND STREQUAL "held")
  set(frames 100)
  set(prefix HeldKeys)
  set(expected
      "HeldKeys held=[] pressed=[] released=[] at (0, 0)"
      "HeldKeys held=[right] pressed=[right] released=[] at (1, 0)"
      "HeldKeys held=[right] pressed=[] released=[] at (2, 0)"
      "HeldKeys held=[right, up] pressed=[up] released=[] at (8, 1)"
      "HeldKeys held=[right, up] pressed=[] released=[] at (9, 2)"
      "HeldKeys held=[up] pressed=[] released=[right] at (15, 9)"
      "HeldKeys held=[up] pressed=[] released=[] at (15, 10)"
      "HeldKeys held=[] pressed=[] released=[up] at (15, 15)"
      "HeldKeys held=[] pressed=[] released=[] at (15, 15)"
      "HeldKeys held=[left] pressed=[left] released=[] at (14, 15)"
      "HeldKeys held=[left] pressed=[] released=[] at (13, 15)")
else()
  message(FATAL_ERROR "KIND is drag or held, not '${KIND}'")
endif()

quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build --frames ${frames} --input ${INPUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
message("${out}")
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
  message(FATAL_ERROR "./play failed: ${told}:\n${err}")
endif()
if(NOT out MATCHES "\nhost: [0-9]+ display refreshes, ${frames} display-link frames")
  message(FATAL_ERROR "the player did not run its ${frames} frames")
endif()

# The behaviour's lines in output order. Brackets would make CMake list elements of their own
# when splitting, so they are swapped for placeholders first and restored per line.
string(REPLACE "[" "<" text "${out}")
string(REPLACE "]" ">" text "${text}")
string(REPLACE ";" "," text "${text}")
string(REGEX MATCHALL "(^|\n)${prefix} [^\n]*" found "${text}")
set(logged "")
foreach(line IN LISTS found)
  string(STRIP "${line}" line)
  string(REPLACE "<" "[" line "${line}")
  string(REPLACE ">" "]" line "${line}")
  list(APPEND logged "${line}")
endforeach()

list(LENGTH expected expectedCount)
list(LENGTH logged loggedCount)
math(EXPR last "${expectedCount} - 1")
foreach(i RANGE ${last})
  list(GET expected ${i} want)
  set(got "(no line)")
  if(i LESS loggedCount)
    list(GET logged ${i} got)
  endif()
  if(NOT got STREQUAL want)
    message(FATAL_ERROR "${prefix} line ${i}:\n  expected: ${want}\n  logged:   ${got}")
  endif()
endforeach()
if(NOT loggedCount EQUAL expectedCount)
  list(SUBLIST logged ${expectedCount} -1 extra)
  string(REPLACE ";" "\n  " extra "${extra}")
  message(FATAL_ERROR "${prefix} lines after the expected ones:\n  ${extra}")
endif()
