# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -P PlayAgentWalk.cmake
# Runs the navigation level headless for 600 frames and checks the lines AgentWalkLog logs (see
# AgentWalkLog.cs) and the lost agent's messages.
include(${CMAKE_CURRENT_LIST_DIR}/../animation/PlayBundle.cmake)
play_bundle(600 out)
expect_logged_lines(Walker "${out}"
    "Walker destination set=True"
    "Walker first move: update 2, player frame 2, heads for C=True"
    "Walker frame 600: x=5.5000 exact=True z=3.5000 exact=True y on ramp=True remaining=0.0000 still since arrival=True in wall=0")
expect_logged_lines(Lost "${out}" "Lost SetDestination=False remaining infinite=True")
foreach(message "Failed to create agent because it is not close enough to the NavMesh"
                "\"SetDestination\" can only be called on an active agent that has been placed on a NavMesh."
                "\"GetRemainingDistance\" can only be called on an active agent that has been placed on a NavMesh.")
  string(FIND "${out}" "${message}" at)
  if(at LESS 0)
    message(FATAL_ERROR "missing: ${message}")
  endif()
endforeach()
