# include(RunCopy.cmake): gc_copy_bundle(<bundle> <run folder> <player variable>) makes
# <run folder>/home, a fresh home holding a copy of the bundle (hard links where the file system
# allows: the player writes nothing into its bundle) with the home's folders, and sets the
# variable to the copy's player. The copy's runs write into that home only.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
function(gc_copy_bundle bundle run playerVariable)
  file(REMOVE_RECURSE ${run})
  file(MAKE_DIRECTORY ${run}/home/Documents ${run}/home/Library/Caches ${run}/home/Library/Preferences)
  execute_process(COMMAND cp -al ${bundle} ${run}/home/Quarn.app RESULT_VARIABLE linked OUTPUT_QUIET ERROR_QUIET)
  if(NOT linked EQUAL 0)
    file(REMOVE_RECURSE ${run}/home/Quarn.app)
    file(COPY ${bundle}/ DESTINATION ${run}/home/Quarn.app)
  endif()
  set(${playerVariable} ${run}/home/Quarn.app/Quarn PARENT_SCOPE)
endfunction()

# Runs the copy's player headless with the arguments, failing after `seconds` by this script's own
# time-out; sets `out` and `rc` in the caller.
# The player is this script's own child, so that the time-out ends the player itself.
macro(gc_run_player player seconds)
  unset(ENV{DISPLAY})
  unset(ENV{WAYLAND_DISPLAY})
  execute_process(COMMAND ${player} --headless ${ARGN}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT ${seconds})
  if(NOT rc EQUAL 0)
    message("${out}")
    quarn_describe_status(told "${rc}" TIMEOUT ${seconds})
    message(FATAL_ERROR "the player failed: ${told}:\n${err}")
  endif()
endmacro()

function(gc_expect_once text)
  string(REGEX MATCHALL "(^|\n)${text}\n" found "${out}")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected the line once, found it ${count} times: ${text}")
  endif()
endfunction()
