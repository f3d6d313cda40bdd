# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DOUT=<frames folder>
#       -DPYTHON=<python3> -DPIXELS=<scripts/quarn_checks/png.py> -P PlayScriptDraw.cmake
# Runs ./play without a display (headless, 10 frames, the player in full-AOT mode, a 64 x 64
# screen) on the script-draw bundle, writing frame 10 to OUT, and checks:
# - the lines ScriptDrawBehaviour logs at start: the scriptable-object asset of the data set with
#   its source's fields; the quad it built (4 vertices, 2 triangles, the
#   unlit colour shader) and the cube primitive (named "Cube", the built-in 24-vertex "Cube.fbx",
#   the Diffuse default material);
# - the frame: the green quad at the centre, the blue clear colour at the corners.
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

expect_logged_lines(ScriptDraw "${out}"
    "ScriptDraw note name=Note label=from data count=3"
    "ScriptDraw quad vertices=4 triangles=2 shader=Tests/UnlitColor"
    "ScriptDraw primitive name=Cube mesh=Cube.fbx vertices=24 shader=Diffuse")

set(frame ${OUT}/frame-000010.png)
execute_process(COMMAND ${PYTHON} ${PIXELS} ${frame} 32,32 0,0 63,0 0,63 63,63
                RESULT_VARIABLE rc OUTPUT_VARIABLE pixels ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not read ${frame}: ${err}")
endif()
set(want_pixels "32,32 0 255 0\n0,0 0 0 255\n63,0 0 0 255\n0,63 0 0 255\n63,63 0 0 255\n")
if(NOT pixels STREQUAL want_pixels)
  message(FATAL_ERROR "${frame}: expected the pixels\n${want_pixels}read\n${pixels}")
endif()
