# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DINPUT=<taps.txt>
#       -P PlayTaps.cmake
# Runs ./play headless (180 frames, full AOT) on the ButtonMessage bundle with the scripted taps of
# taps.txt and checks the receiver's lines: each tap on the button presses, releases and clicks
# in the frames of its touches (the scene runs at the player's default 30 frames a second, input
# time t falling in frame 30 t + 4); the second of two taps 0.15 s apart is a double click and no
# click; the tap beside the button sends nothing.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../ExpectLoggedLines.cmake)
quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build --frames 180 --input ${INPUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
message("${out}")
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
  message(FATAL_ERROR "./play failed: ${told}:\n${err}")
endif()
if(out MATCHES "Attempting to JIT compile method")
  message(FATAL_ERROR "a method was not compiled ahead of time")
endif()
expect_logged_lines(ButtonMessage "${out}"
    "ButtonMessage Pressed from Button at frame 19"
    "ButtonMessage Released from Button at frame 22"
    "ButtonMessage Clicked from Button at frame 22"
    "ButtonMessage Pressed from Button at frame 34"
    "ButtonMessage Released from Button at frame 35"
    "ButtonMessage Clicked from Button at frame 35"
    "ButtonMessage Pressed from Button at frame 38"
    "ButtonMessage Released from Button at frame 40"
    "ButtonMessage DoubleClicked from Button at frame 40"
    "ButtonMessage Pressed from Button at frame 64"
    "ButtonMessage Released from Button at frame 65"
    "ButtonMessage Clicked from Button at frame 65")
