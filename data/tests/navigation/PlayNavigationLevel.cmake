# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -P PlayNavigationLevel.cmake
# Runs the navigation level headless for 10 frames; it must end with 0 and log "Creating NavMesh
# failed" exactly once (the broken NavMesh; the level's own and the empty one say nothing).
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        QUARN_BUILD_DIR=${BUILD_DIR} ${PLAY} --no-build --frames 10
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "./play ended with ${rc}:\n${out}\n${err}")
endif()
# The console (standard output) holds each message once; the system log copy goes to standard error.
string(REGEX MATCHALL "Creating NavMesh failed" failures "${out}")
list(LENGTH failures count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one \"Creating NavMesh failed\", found ${count}:\n${out}\n${err}")
endif()
