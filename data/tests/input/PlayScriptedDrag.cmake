# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DINPUT=<drag.txt> -P PlayScriptedDrag.cmake
# Runs ./play without a display (headless, 60 frames, the player in full-AOT mode) on the input
# test bundle with the scripted drag of drag.txt, and checks what InputLogBehaviour logs: one line
# whenever its reading of Input.GetMouseButton(0), Input.mousePosition and Input.touches changes.
# The screen is 640x960 pixels (320x480 points at scale 2), positions count from the bottom left,
# so the finger's points (100, 300), (125, 300), (150, 300) are the pixels (200, 360), (250, 360),
# (300, 360). Expected, in this order and nothing else:
# - before the finger: button 0 up, the mouse at its initial (0, 0), no touches;
# - the finger down: button 0 held, the mouse on the finger, the touch Began;
# - resting, moving 50 pixels, resting, moving 50 pixels, resting: Stationary with no delta,
#   Moved with delta (50, 0), with the mouse following and button 0 held throughout;
# - lifted: the touch reported Ended once, 100 pixels to the right of where it began; button 0 is
#   released in that frame (no finger is active) while the mouse stays where the finger left;
# - then no touches, the mouse still at the last position.
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        QUARN_BUILD_DIR=${BUILD_DIR} ${PLAY} --no-build --frames 60 --input ${INPUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
message("${out}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "./play ended with ${rc}:\n${err}")
endif()
if(NOT out MATCHES "\nhost: [0-9]+ display refreshes, 60 display-link frames")
  message(FATAL_ERROR "the player did not run its 60 frames")
endif()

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

# The behaviour's lines in output order. Brackets would make CMake list elements of their own
# when splitting, so they are swapped for placeholders first and restored per line.
string(REPLACE "[" "<" text "${out}")
string(REPLACE "]" ">" text "${text}")
string(REPLACE ";" "," text "${text}")
string(REGEX MATCHALL "(^|\n)InputLog [^\n]*" found "${text}")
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
    message(FATAL_ERROR "InputLog line ${i}:\n  expected: ${want}\n  logged:   ${got}")
  endif()
endforeach()
if(NOT loggedCount EQUAL expectedCount)
  list(SUBLIST logged ${expectedCount} -1 extra)
  string(REPLACE ";" "\n  " extra "${extra}")
  message(FATAL_ERROR "InputLog lines after the expected ones:\n  ${extra}")
endif()
