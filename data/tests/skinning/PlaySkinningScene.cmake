# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -DOUT=<frames folder>
#       -DPYTHON=<python3> -DPIXELS=<scripts/quarn_checks/png.py> -P PlaySkinningScene.cmake
# Runs ./play without a display (headless, 30 frames, full AOT, 64 x 64) on the skinning bundle
# twice, with --job-workers 0 and 3, writing frames 10, 20 and 30 to OUT/workers-<n>, and checks:
# - the lines SkinningProbe logs: the script checks, the rest bake, the bake after bone 1 turned
#   by 90° about z, the quality-1 bake (row 1 stays with bone 0), the "Bulge" bakes, the bake of
#   the strip an optimised animator poses (the turned lines), quad B's material after its animator
#   ran;
# - the out-of-bounds weight error;
# - frame 10 (before the turn): red at world (1.5, 1.75), the clear colour at (-0.5, 2.5); frame 30
#   (after it) the reverse; quad A at half red in both (its animated block), quad B full red in
#   frame 10 and green in frame 30 (its animated slot); the animator-driven strip red at world
#   (-0.5, 1) in both (it is turned from the first frame);
# - the same lines and the same frames from both runs.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
file(REMOVE_RECURSE ${OUT})
include(${CMAKE_CURRENT_LIST_DIR}/../ExpectLoggedLines.cmake)

set(want_lines
    "Skinning bones roundTrip=True nullEmpties=True restored=True"
    "Skinning rootBone set=True cleared=True"
    "Skinning legacyFlag=True"
    "Skinning localBounds equal=True"
    "Skinning weight(-1)=0.0000"
    "Skinning BakeMesh(null) NullReferenceException"
    "Skinning quality=7"
    "Skinning mesh=Strip"
    "Skinning rest (1.0000, 0.0000, 0.0000)"
    "Skinning rest (2.0000, 0.0000, 0.0000)"
    "Skinning rest (1.0000, 1.0000, 0.0000)"
    "Skinning rest (2.0000, 1.0000, 0.0000)"
    "Skinning rest (1.0000, 2.0000, 0.0000)"
    "Skinning rest (2.0000, 2.0000, 0.0000)"
    "Skinning turned (1.0000, 0.0000, 0.0000)"
    "Skinning turned (2.0000, 0.0000, 0.0000)"
    "Skinning turned (0.5000, 1.5000, 0.0000)"
    "Skinning turned (1.0000, 2.0000, 0.0000)"
    "Skinning turned (-1.0000, 2.0000, 0.0000)"
    "Skinning turned (-1.0000, 3.0000, 0.0000)"
    "Skinning quality1 (1.0000, 0.0000, 0.0000)"
    "Skinning quality1 (2.0000, 0.0000, 0.0000)"
    "Skinning quality1 (1.0000, 1.0000, 0.0000)"
    "Skinning quality1 (2.0000, 1.0000, 0.0000)"
    "Skinning quality1 (-1.0000, 2.0000, 0.0000)"
    "Skinning quality1 (-1.0000, 3.0000, 0.0000)"
    "Skinning bulge 25 z=0.5000"
    "Skinning bulge 75 z=1.5000"
    "Skinning bulge 120 z=2.0000"
    "Skinning bulge 5E-05 z=0.0000"
    "Skinning animated bulge weight=75.0000 z=1.5000"
    "Skinning shared red=1.0000 1.0000"
    "Skinning animator bones=0"
    "Skinning animator (1.0000, 0.0000, 0.0000)"
    "Skinning animator (2.0000, 0.0000, 0.0000)"
    "Skinning animator (0.5000, 1.5000, 0.0000)"
    "Skinning animator (1.0000, 2.0000, 0.0000)"
    "Skinning animator (-1.0000, 2.0000, 0.0000)"
    "Skinning animator (-1.0000, 3.0000, 0.0000)"
    "Skinning quadB material=Green")

# World (x, y) to pixels: 16 pixels a unit, x from -1.5, y down from 3.5. Quad B's centre (0, 0)
# is (24, 56), quad A's (-1, 0) is (8, 56); (-0.5, 1) inside the animator-driven strip is (16, 40).
# The patterns are regular expressions: half red is 127 or 128.
set(points 48,28 16,16 24,56 8,56 16,40)
set(before "^48,28 255 0 0\n16,16 0 0 255\n24,56 255 0 0\n8,56 12[78] 0 0\n16,40 255 0 0\n$")
set(after "^48,28 0 0 255\n16,16 255 0 0\n24,56 0 255 0\n8,56 12[78] 0 0\n16,40 255 0 0\n$")

set(logged_runs "")
foreach(workers 0 3)
  set(frames ${OUT}/workers-${workers})
  quarn_headless_env(${BUILD_DIR})
  execute_process(COMMAND ${PLAY} --no-build --frames 30 --frames-out ${frames}
                          --frame-every 10 --job-workers ${workers}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
  message("${out}")
  if(NOT rc EQUAL 0)
    quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
    message(FATAL_ERROR "./play (--job-workers ${workers}) failed: ${told}:\n${err}")
  endif()
  expect_logged_lines(Skinning "${out}" ${want_lines})
  string(FIND "${out}${err}" "Array index (3) is out of bounds (size=3)" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "--job-workers ${workers}: the out-of-bounds weight error was not logged")
  endif()
  foreach(check "10;${before}" "30;${after}")
    list(GET check 0 n)
    list(GET check 1 want)
    set(frame ${frames}/frame-0000${n}.png)
    execute_process(COMMAND ${PYTHON} ${PIXELS} ${frame} ${points}
                    RESULT_VARIABLE prc OUTPUT_VARIABLE pixels ERROR_VARIABLE perr)
    if(NOT prc EQUAL 0)
      message(FATAL_ERROR "could not read ${frame}: ${perr}")
    endif()
    if(NOT pixels MATCHES "${want}")
      message(FATAL_ERROR "${frame}: expected the pixels\n${want}read\n${pixels}")
    endif()
  endforeach()
endforeach()

foreach(n 000010 000030)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/workers-0/frame-${n}.png
                          ${OUT}/workers-3/frame-${n}.png RESULT_VARIABLE same)
  if(NOT same EQUAL 0)
    message(FATAL_ERROR "frame ${n} differs between 0 and 3 skinning workers")
  endif()
endforeach()
