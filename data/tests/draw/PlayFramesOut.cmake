# cmake -DPLAY=<./play> -DBUILD_DIR=<build folder> -DOUT=<folder> -P PlayFramesOut.cmake
# Runs the boot scene headless (300 frames) with --frames-out OUT --frame-every 30: the back buffer
# of frames 30, 60, ..., 300 lands in OUT as frame-NNNNNN.png, and nothing else does.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        QUARN_BUILD_DIR=${BUILD_DIR} ${PLAY} --no-build --frames-out ${OUT} --frame-every 30
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "./play ended with ${rc}:\n${out}\n${err}")
endif()
file(GLOB frames RELATIVE ${OUT} ${OUT}/*)
list(SORT frames)
set(expected "")
foreach(frame RANGE 30 300 30)
  string(LENGTH "${frame}" digits)
  math(EXPR pad "6 - ${digits}")
  string(REPEAT "0" ${pad} zeros)
  list(APPEND expected "frame-${zeros}${frame}.png")
endforeach()
if(NOT frames STREQUAL expected)
  message(FATAL_ERROR "expected the frames ${expected}, found ${frames}")
endif()
file(READ ${OUT}/frame-000030.png head LIMIT 8 HEX)
if(NOT head STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "frame-000030.png is not a PNG file")
endif()
