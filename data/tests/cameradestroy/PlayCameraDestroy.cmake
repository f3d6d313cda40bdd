# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DOUT=<frames folder>
#       -DPYTHON=<python3> -DCHECK=<CheckCameraDestroy.py> -P PlayCameraDestroy.cmake
# Runs ./play without a display (headless, 22 frames, the player in full-AOT mode, a 64 x 64
# screen) on the camera-destruction bundle, writing every frame to OUT, and checks the lines the
# left cameras log (each hears its messages up to the one it is destroyed in, nothing after) and
# the frames' pixels (CheckCameraDestroy.py).
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
file(REMOVE_RECURSE ${OUT})
include(${CMAKE_CURRENT_LIST_DIR}/../ExpectLoggedLines.cmake)
quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build --frames 22 --frames-out ${OUT} --frame-every 1
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
message("${out}")
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
  message(FATAL_ERROR "./play failed: ${told}:\n${err}")
endif()

expect_logged_lines(CameraDestroy "${out}"
    "CameraDestroy frame=6 OnPreCull camera OnPreCull"
    "CameraDestroy frame=8 OnPreCull object OnPreCull"
    "CameraDestroy frame=10 OnPreRender camera OnPreCull"
    "CameraDestroy frame=10 OnPreRender camera OnPreRender"
    "CameraDestroy frame=12 OnPreRender object OnPreCull"
    "CameraDestroy frame=12 OnPreRender object OnPreRender"
    "CameraDestroy frame=14 OnPostRender camera OnPreCull"
    "CameraDestroy frame=14 OnPostRender camera OnPreRender"
    "CameraDestroy frame=14 OnPostRender camera OnPostRender"
    "CameraDestroy frame=16 OnPostRender object OnPreCull"
    "CameraDestroy frame=16 OnPostRender object OnPreRender"
    "CameraDestroy frame=16 OnPostRender object OnPostRender")

execute_process(COMMAND ${PYTHON} ${CHECK} ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE checked ERROR_VARIABLE checkErr)
message("${checked}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the frames' pixels are not as expected:\n${checked}\n${checkErr}")
endif()
