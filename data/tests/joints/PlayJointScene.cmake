# cmake -DPLAY=... -DBUILD_DIR=... -P PlayJointScene.cmake: plays the joints bundle headless
# (full-AOT) for 330 frames and checks the lines its behaviours log, in order.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../ExpectLoggedLines.cmake)
quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build --frames 330
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
message("${out}")
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
  message(FATAL_ERROR "./play failed: ${told}:\n${err}")
endif()
if(out MATCHES "Attempting to JIT compile method")
  message(FATAL_ERROR "a method was not compiled ahead of time")
endif()
expect_logged_lines(JointLog "${out}"
  "JointLog start hinge=True"
  "JointLog OnJointBreak after step 1 positive=True"
  "JointLog next FixedUpdate hinge=False"
  "JointLog falling freely=True"
  "JointLog bar after step 200 atLowerLimit=True hinge=True"
  "JointLog bar after step 300 atLowerLimit=True hinge=True"
  "JointLog ball on the controller=True"
  "JointLog wheels each carry a quarter=True")
