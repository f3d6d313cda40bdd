# cmake -DPLAY=... -DBUILD_DIR=... -P PlaySocialScene.cmake: plays the social bundle headless
# (full-AOT) from an empty leaderboard file until its behaviour quits, checks the lines it logs, in
# order, and the score the host's services wrote.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../ExpectLoggedLines.cmake)
file(REMOVE ${BUILD_DIR}/home/Library/Leaderboard.txt)
quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build --frames 120
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
message("${out}")
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
  message(FATAL_ERROR "./play failed: ${told}:\n${err}")
endif()
if(out MATCHES "Attempting to JIT compile method")
  message(FATAL_ERROR "a method was not compiled ahead of time")
endif()
expect_logged_lines(SocialLog "${out}"
  "SocialLog signed in=True alias=Tester"
  "SocialLog reported=True"
  "SocialLog loaded=True scores=1 value=1234 rank=1 title=moves")
file(READ ${BUILD_DIR}/home/Library/Leaderboard.txt board)
if(NOT board STREQUAL "moves 1234\n")
  message(FATAL_ERROR "the leaderboard file holds:\n${board}")
endif()
