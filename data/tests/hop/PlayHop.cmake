# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DINPUT=<tap.txt>
#       -DSOURCE=<this folder> -P PlayHop.cmake
# Runs ./play headless (120 frames, full-AOT, 64 x 64) with a tap at the screen's exact centre and
# checks the logged lines:
# - the tap at x 32 of 64 hops right: one impulse of (500, 500, 0) times the fixed step of 0.02 on
#   a body of mass 1 gives the velocity (10, 10, 0), which nothing changes afterwards;
# - the hop carries the hopper through the two stars lying on top of each other: both are counted
#   in the same frame (one logged count, 2) and gone the frame after, with no error (the engine
#   refuses immediate destruction inside trigger messages);
# - the rig following the runner (30 units a second) keeps its z, moves no faster than its follow
#   speed and zooms towards 0.8 by 0.2 a second: 0.9 half a second after it first sees the runner
#   at full speed, 0.8 after one second and after one and a half.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
cmake_minimum_required(VERSION 3.25)
quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build --frames 120 --input ${INPUT}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
message("${out}")
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
  message(FATAL_ERROR "./play failed: ${told}:\n${err}")
endif()
if(out MATCHES "Attempting to JIT compile")
  message(FATAL_ERROR "the full-AOT player tried to compile a method")
endif()

if(out MATCHES "not permitted")
  message(FATAL_ERROR "an object was destroyed where the engine does not allow it")
endif()

include(${SOURCE}/../ExpectLoggedLines.cmake)
expect_logged_lines(Hop "${out}"
                    "Hop touch began at x 32.000 of 64"
                    "Hop velocity (10.000, 10.000, 0.000)"
                    "Hop pickups 2"
                    "Hop stars left the frame after 0")
expect_logged_lines(Follow "${out}"
                    "Follow at 0.5 s zoom 0.90, at the rate True, z -10.000, within the follow speed True, moved True"
                    "Follow at 1.0 s zoom 0.80, at the rate True, z -10.000, within the follow speed True, moved True"
                    "Follow at 1.5 s zoom 0.80, at the rate True, z -10.000, within the follow speed True, moved True")
