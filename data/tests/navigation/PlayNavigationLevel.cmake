# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -P PlayNavigationLevel.cmake
# Runs the navigation level headless for 10 frames; it must end with 0 and log "Creating NavMesh
# failed" exactly once (the broken NavMesh; the level's own and the empty one say nothing).
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build --frames 10
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
  message(FATAL_ERROR "./play failed: ${told}:\n${out}\n${err}")
endif()
# The console (standard output) holds each message once; the system log copy goes to standard error.
string(REGEX MATCHALL "Creating NavMesh failed" failures "${out}")
list(LENGTH failures count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one \"Creating NavMesh failed\", found ${count}:\n${out}\n${err}")
endif()
