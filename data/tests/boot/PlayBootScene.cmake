# cmake -DPLAY=<./play> -DBUILD_DIR=<build folder> -P PlayBootScene.cmake
# Runs ./play without a display (headless, its default 300 frames, the player in full-AOT mode)
# on the boot data set's bundle (data/tests/boot), and checks the boot scene's behaviour (mainData.yaml,
# scripts/BootBehaviour.cs) against its source:
# - Start logs exactly the values the scene source gives its fields, at frame 1;
# - Update moves the transform by `step` (0.25, 0, -0.5) each frame and logs every 30th frame;
# - the coroutine in Start waits 1.5 s of game time. Headless, game time follows the virtual
#   display clock: the first three frames run at one clock reading (times 0, the nominal first
#   step 0.02 and the minimum step 0.00001), then one frame per two 60 Hz refreshes, 1/30 s each.
#   Frame n >= 3 is at 0.02001 + (n - 3) / 30, so the first frame at 1.5 s or later is 48.
include(${CMAKE_CURRENT_LIST_DIR}/../../../cmake/QuarnStatus.cmake)
quarn_headless_env(${BUILD_DIR})
execute_process(COMMAND ${PLAY} --no-build
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 200)
message("${out}")
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 200 VIA_SHELL)
  message(FATAL_ERROR "./play failed: ${told}:\n${err}")
endif()

function(expect_once text)
  string(REGEX MATCHALL "(^|\n)${text}\n" found "${out}")
  list(LENGTH found count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected the line once, found it ${count} times: ${text}")
  endif()
endfunction()

expect_once("Initialize engine version: 4\\.3\\.3f1 \\(c8ca9b6b9936\\)")
expect_once("BootBehaviour\\.Start count=42 speed=2\\.5 title=\"Quarn boots\" step=\\(0\\.25, 0, -0\\.5\\) target=Marker values=\\[3, 1, 4, 1, 5\\] frame=1")
foreach(frame RANGE 30 300 30)
  math(EXPR x "${frame} / 4" OUTPUT_FORMAT DECIMAL)
  math(EXPR quarter "${frame} % 4")
  math(EXPR z "${frame} / 2")
  set(xText "${x}")
  if(quarter EQUAL 2)
    set(xText "${x}\\.5")
  endif()
  expect_once("BootBehaviour\\.Update frame=${frame} time=[0-9.]+ position=\\(${xText}, 0, -${z}\\)")
endforeach()
string(REGEX MATCHALL "BootBehaviour\\.Update" updates "${out}")
list(LENGTH updates updateCount)
if(NOT updateCount EQUAL 10)
  message(FATAL_ERROR "expected 10 Update lines (every 30th of 300 frames), found ${updateCount}")
endif()
expect_once("BootBehaviour coroutine resumed after 1\\.5 s at frame 48")
expect_once("host: 600 display refreshes, 300 display-link frames, [0-9]+ presents, [0-9.]+ s wall time, [0-9.]+ ms per frame")

# Every attribute class the scripting host looks up at start is in the engine assembly.
if(out MATCHES "Mono Class ([A-Za-z0-9_.]+) couldn't be found!")
  message(FATAL_ERROR "the engine assembly lacks the attribute class ${CMAKE_MATCH_1}")
endif()
# The common classes the rendering API brings are found at start.
foreach(type ScriptableObject RenderTexture)
  if(out MATCHES "Unable to find type QuarnEngine\\.${type}")
    message(FATAL_ERROR "the engine assembly lacks QuarnEngine.${type}")
  endif()
endforeach()
