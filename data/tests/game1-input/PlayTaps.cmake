# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DINPUT=<taps.txt>
#       -DOUT=<frames folder> -DPYTHON=<python3> -DPIXELS=<scripts/quarn_checks/png.py> -P PlayTaps.cmake
# Runs ./play headless (150 frames, full AOT) on the game-input bundle with the scripted taps of
# taps.txt and checks GameInputScene's lines (see its comment for the scene):
# - frame 2: the grid's rows of 3, 3 and (the last child inactive) none; the variant switch stored
#   the default tag on the fresh install and stripped the alternate suffix; one sound object per
#   clip, children of the manager, the music reactivated after its restart;
# - the button shrinks on each press and grows back on each release; taps 1 (0.05 units of drag),
#   3 (the first of the pair; the second comes within 0.2 s of its send) and 4 reach the receiver,
#   in the frames of their releases; tap 2 (0.06 units) does not;
# - the anchored object at the rounded world point of pixel (10, 10); the captured one at the
#   bottom-right corner, 120 pixels left of and 280 above it;
# - the last frame (OUT/frame-000150.png): DigitPicture's 2048 centred at pixel row 200 (digits at
#   x 80, 240, 400, 560) and 128 right-aligned at row 760 (x 240, 400, 560), each digit's cell in its
#   own colour (read near the cell's bottom-left corner), the middle bar of the 8 white and of the 0
#   absent, the space between the rows the grey clear colour; the data-built digits of 512;
# - the child activated at frame 10 finds its place (row 3, column 0) within 10 frames;
# - AutoDestroyShort (0.5 s) and AutoDestroy (1 s) end their objects 30 frames apart (the
#   scene asks for 60 frames a second); the FloatingNumber shown at frame 5 is gone 52 frames later,
#   0.102 units higher: fifty subtractions of 0.02 from the alpha of 1 leave 2e-8 in float, so a
#   51st step clamps it to 0;
# - tap 5, on the collider named "Blocker", neither shrinks the button nor sends (no lines).
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../ExpectLoggedLines.cmake)
file(REMOVE_RECURSE ${BUILD_DIR}/home/Library/Preferences ${OUT})
file(MAKE_DIRECTORY ${BUILD_DIR}/home/Library/Preferences)
quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build --frames 150 --input ${INPUT}
                        --frames-out ${OUT} --frame-every 150
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
message("${out}")
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
  message(FATAL_ERROR "./play failed: ${told}:\n${err}")
endif()
if(out MATCHES "Attempting to JIT compile method")
  message(FATAL_ERROR "a method was not compiled ahead of time")
endif()
expect_logged_lines(GameInput "${out}"
    "GameInput grid rows [0,0|1,0|2,0] [0,-1|1,-1|2,-1] []"
    "GameInput variant tag=sd sprite=btn"
    "GameInput sounds music_theme:on@manager click:on@manager"
    "GameInput anchored at (-1, -1)"
    "GameInput captured corner 1 offset (-120, 280)"
    "GameInput late child at (0, -2) within 10 frames"
    "GameInput AutoDestroyShort gone at frame 33"
    "GameInput button scale 0.5"
    "GameInput tapped by Button at frame 38"
    "GameInput button scale 1"
    "GameInput FloatingNumber gone at frame 57 after rising 0.102"
    "GameInput AutoDestroy gone at frame 63"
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

# Digit colours of DigitPicture.DigitColors in 8-bit channels.
set(colour_0 "255 0 0")
set(colour_1 "0 255 0")
set(colour_2 "0 0 255")
set(colour_4 "255 255 0")
set(colour_8 "255 0 255")
set(points "")
set(expected_pixels "")
foreach(digit_at IN ITEMS "2:80:200" "0:240:200" "4:400:200" "8:560:200" "1:240:760" "2:400:760" "8:560:760")
  string(REPLACE ":" ";" digit_at "${digit_at}")
  list(GET digit_at 0 digit)
  list(GET digit_at 1 x)
  list(GET digit_at 2 y)
  math(EXPR cx "${x} - 33")
  math(EXPR cy "${y} + 53")
  list(APPEND points "${cx},${cy}")
  list(APPEND expected_pixels "${cx},${cy} ${colour_${digit}}")
endforeach()
list(APPEND points "560,200" "240,200" "100,480")
list(APPEND expected_pixels "560,200 255 255 255" "240,200 255 0 0" "100,480 128 128 128")
# The data-built digits of 512 (pixel row 580, x 160, 320, 480): the tile colour inside each
# tile's left edge, the white stem of the 1, the grey between the tiles and below them.
list(APPEND points "124,580" "284,580" "444,580" "325,580" "200,580" "160,650")
list(APPEND expected_pixels "124,580 237 194 46" "284,580 237 194 46" "444,580 237 194 46" "325,580 255 255 255"
     "200,580 128 128 128" "160,650 128 128 128")
set(frame ${OUT}/frame-000150.png)
execute_process(COMMAND ${PYTHON} ${PIXELS} ${frame} ${points}
                RESULT_VARIABLE rc OUTPUT_VARIABLE pixels ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not read ${frame}: ${err}")
endif()
string(STRIP "${pixels}" pixels)
string(REPLACE "\n" ";" pixels "${pixels}")
if(NOT pixels STREQUAL expected_pixels)
  string(REPLACE ";" "\n  " want "${expected_pixels}")
  string(REPLACE ";" "\n  " got "${pixels}")
  message(FATAL_ERROR "frame ${frame}:\n expected:\n  ${want}\n read:\n  ${got}")
endif()
