# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DOUT=<frames folder>
#       -DPYTHON=<python3> -DPIXELS=<scripts/quarn_checks/png.py> -P PlayOutlines.cmake
# Runs ./play without a display (headless, 10 frames, the player in full-AOT mode, a 64 x 64
# screen) on the outlines bundle, writing frame 10 to OUT, and checks:
# - the line OutlineBehaviour logs at start: one path, its mesh covering the path's area;
# - the frame: red within 16 pixels of the centre, the blue clear colour beyond 28.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
file(REMOVE_RECURSE ${OUT})
include(${CMAKE_CURRENT_LIST_DIR}/../ExpectLoggedLines.cmake)
quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build --frames 10 --frames-out ${OUT} --frame-every 10
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
message("${out}")
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
  message(FATAL_ERROR "./play failed: ${told}:\n${err}")
endif()

expect_logged_lines(Outlines "${out}" "Outlines paths=1 covered=True triangles=True")

set(frame ${OUT}/frame-000010.png)
set(red_points 32,32 48,32 16,32 32,48 32,16 43,43 21,21)
set(clear_points 0,0 63,0 0,63 63,63 3,32 61,32 32,3 32,61 10,10 54,54)
execute_process(COMMAND ${PYTHON} ${PIXELS} ${frame} ${red_points} ${clear_points}
                RESULT_VARIABLE rc OUTPUT_VARIABLE pixels ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not read ${frame}: ${err}")
endif()
set(want_pixels "")
foreach(p ${red_points})
  string(APPEND want_pixels "${p} 255 0 0\n")
endforeach()
foreach(p ${clear_points})
  string(APPEND want_pixels "${p} 0 0 255\n")
endforeach()
if(NOT pixels STREQUAL want_pixels)
  message(FATAL_ERROR "${frame}: expected the pixels\n${want_pixels}read\n${pixels}")
endif()
