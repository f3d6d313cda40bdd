# The warnings of the project's own code.
#
# Every target of the tree compiles with -Wall -Wextra (unused parameters aside: callbacks and
# overrides keep their full signatures). Outside headers (the runtime, SDL2, Box2D, Bullet,
# yaml-cpp, GoogleTest, Mesa, ...) come in through imported targets, whose include folders CMake
# passes as -isystem, so their warnings never show; a warning printed by a build is ours.
#
# QUARN_WERROR (./test turns it on for every build it configures) makes each warning an error,
# g++'s and clang's and mcs's.
# It is off by default so that a newcomer's different compiler, with warnings of its own, still
# builds ./play.
#
# With QUARN_WERROR the CTest test build.PlantedWarningFailsTheBuild builds the target
# quarn_planted_warning (not part of the default build), one source with an unused variable
# compiled with the project's flags, and passes only when that build fails naming the warning:
# a build whose warnings stopped being errors fails it.

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

option(QUARN_WERROR "Make every compiler warning in the project's own code an error" OFF)
# mcs's options for the tree's assemblies (quarn_add_assembly); a game folder's own scripts
# (./play --game, scripts/game.py) are compiled without them.
set(QUARN_MCS_WARNING_OPTIONS "")
if(QUARN_WERROR)
  add_compile_options(-Werror)
  set(QUARN_MCS_WARNING_OPTIONS -warnaserror+)
endif()

function(quarn_add_planted_warning_check)
  if(NOT QUARN_WERROR)
    return()
  endif()
  set(_dir ${CMAKE_BINARY_DIR}/planted-warning)
  set(_source ${_dir}/PlantedWarning.cpp)
  file(MAKE_DIRECTORY ${_dir})
  file(CONFIGURE OUTPUT ${_source} CONTENT
"// Compiled only by build.PlantedWarningFailsTheBuild: its one warning must stop the build.
int PlantedWarning()
{
    int plantedUnusedVariable = 1;
    return 0;
}
")
  add_library(quarn_planted_warning OBJECT EXCLUDE_FROM_ALL ${_source})
  add_test(NAME build.PlantedWarningFailsTheBuild
           COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR} -DTARGET=quarn_planted_warning
                   -DVARIABLE=plantedUnusedVariable -P ${CMAKE_SOURCE_DIR}/cmake/QuarnPlantedWarning.cmake)
  # It runs the build tool in the build folder, as the game-folder tests do: one at a time. In the
  # fuzz build it joins the sanitizer stage's selection (label "sanitize"), the only tests ./test
  # runs there besides the fuzz targets.
  set(_labels build)
  if(QUARN_FUZZ)
    list(APPEND _labels sanitize)
  endif()
  set_tests_properties(build.PlantedWarningFailsTheBuild PROPERTIES LABELS "${_labels}" TIMEOUT 300
                       RESOURCE_LOCK quarn_build_folder)
endfunction()
