# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DOUT=<folder>
#       -P PlayParticleDigest.cmake
# Runs ./play without a display (headless, 120 frames, the player in full-AOT mode) on the particle
# test bundle with --particle-digest 30 and --frames-out OUT/run-N --frame-every 30, with
# --job-workers 0, then 3, then 0 and 3 again. Every run prints the same "particles" lines: eight
# systems at frames 30, 60, 90 and 120, each with particles (one of them starts prewarmed, its
# particles rebuilt in closed form); and every run's frames are the same
# bytes as the first run's. The particles falling onto the box never sink below its top (y 1), and the collision
# messages reach the system's object first, then the box; the system without messages sends none.
include(${CMAKE_CURRENT_LIST_DIR}/../ExpectLoggedLines.cmake)
set(reference "")
file(REMOVE_RECURSE ${OUT})
set(run 0)
foreach(workers 0 3 0 3)
  math(EXPR run "${run} + 1")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                          QUARN_BUILD_DIR=${BUILD_DIR} ${PLAY} --no-build --frames 120 --particle-digest 30
                          --job-workers ${workers} --frames-out ${OUT}/run-${run} --frame-every 30
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "./play --job-workers ${workers} ended with ${rc}:\n${out}\n${err}")
  endif()
  string(REGEX MATCHALL "particles [^\n]*" lines "${out}")
  list(LENGTH lines n)
  if(NOT n EQUAL 32)
    message(FATAL_ERROR "--job-workers ${workers}: expected 32 particle lines, got ${n}:\n${out}")
  endif()
  foreach(line IN LISTS lines)
    if(line MATCHES " count 0 ")
      message(FATAL_ERROR "--job-workers ${workers}: a system without particles: ${line}")
    endif()
    if(line MATCHES "^particles Falling .* lowest (-?[0-9.]+)$")
      if(CMAKE_MATCH_1 LESS 0.999)
        message(FATAL_ERROR "--job-workers ${workers}: a particle below the box top: ${line}")
      endif()
    endif()
  endforeach()
  file(GLOB frames RELATIVE ${OUT}/run-${run} ${OUT}/run-${run}/*.png)
  list(SORT frames)
  if(NOT frames STREQUAL "frame-000030.png;frame-000060.png;frame-000090.png;frame-000120.png")
    message(FATAL_ERROR "--job-workers ${workers}: expected four frames, found ${frames}")
  endif()
  if(run GREATER 1)
    foreach(frame IN LISTS frames)
      file(SHA256 ${OUT}/run-1/${frame} want)
      file(SHA256 ${OUT}/run-${run}/${frame} got)
      if(NOT want STREQUAL got)
        message(FATAL_ERROR "--job-workers ${workers}: ${frame} differs from the first run's")
      endif()
    endforeach()
  endif()
  expect_logged_lines(ParticleHit "${out}" "ParticleHit Falling Box" "ParticleHit Box Falling")
  if(reference STREQUAL "")
    set(reference "${lines}")
    string(REPLACE ";" "\n  " shown "${lines}")
    message("particle lines:\n  ${shown}")
  elseif(NOT lines STREQUAL reference)
    string(REPLACE ";" "\n  " want "${reference}")
    string(REPLACE ";" "\n  " got "${lines}")
    message(FATAL_ERROR "--job-workers ${workers} differs:\n expected:\n  ${want}\n got:\n  ${got}")
  endif()
endforeach()
