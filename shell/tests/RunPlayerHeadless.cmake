# cmake -DPLAYER=<Quarn> -DFRAMES=<n> [-DHOME=<home>] -P RunPlayerHeadless.cmake
# Runs the player headless for n display-link frames and checks that it launched, started the
# engine, ran exactly those frames from its display link, said how long it took to its first
# present and ended with status 0, and never loaded SDL (a headless run draws through EGL alone).
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/QuarnStatus.cmake)
set(_home "")
if(HOME)
  set(_home --home ${HOME})
  # The class library's native helper (number formatting, ...) lies where the runtime's
  # configuration maps it for a runtime rooted at Data/Managed.
  if(NOT EXISTS ${HOME}/Quarn.app/Data/lib/libmono-native.so)
    message(FATAL_ERROR "the bundle has no Data/lib/libmono-native.so")
  endif()
endif()
if(HOME)
  # A log of earlier runs must not answer for this one.
  file(REMOVE ${HOME}/Library/Logs/Quarn.log)
endif()
# The dynamic loader names every library it loads on standard error (LD_DEBUG=files).
# Set here, not through `cmake -E env`, which would turn the player's signal into a status of 1.
set(ENV{LD_DEBUG} files)
execute_process(COMMAND ${PLAYER} --headless --frames ${FRAMES} ${_home}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 100)
unset(ENV{LD_DEBUG})
message("${out}")
if(NOT rc EQUAL 0)
  quarn_describe_status(told "${rc}" TIMEOUT 100)
  message(FATAL_ERROR "player failed: ${told}:\n${err}")
endif()
if(err MATCHES "file=[^ ]*libSDL2")
  message(FATAL_ERROR "the headless player loaded SDL")
endif()
if(NOT err MATCHES "file=[^ ]*libEGL")
  message(FATAL_ERROR "no library loads named on standard error: LD_DEBUG=files did not reach the player")
endif()
# The bundle's data files read whole: a reader that runs past an object's end calls the file corrupted.
if("${out}${err}" MATCHES "is corrupted!")
  message(FATAL_ERROR "the player found a data file corrupted")
endif()
if(NOT out MATCHES "-> applicationDidFinishLaunching\\(\\)\n")
  message(FATAL_ERROR "no launch line in the player's output")
endif()
if(NOT out MATCHES "Initialize engine version: 4\\.3\\.3f1 \\(c8ca9b6b9936\\)\n")
  message(FATAL_ERROR "the engine did not start")
endif()
# The engine's start says which device it makes once, just before the engine's version, even where
# the engine's graphics start runs before the device exists.
string(REGEX MATCHALL "Creating OpenGLES2\\.0 graphics device\n" _device_lines "${out}")
list(LENGTH _device_lines _device_count)
if(NOT _device_count EQUAL 1 OR NOT out MATCHES
   "Creating OpenGLES2\\.0 graphics device\nInitialize engine version: ")
  message(FATAL_ERROR "the device's line (${_device_count} of them) is not once just before the engine's version")
endif()
if(NOT out MATCHES "host: [0-9]+ display refreshes, ${FRAMES} display-link frames, [1-9][0-9]* presents")
  message(FATAL_ERROR "the player did not run ${FRAMES} display-link frames with presents")
endif()
# The start-up line: both times positive, the whole at least the part after the initialisers.
if(NOT out MATCHES "\nhost: startup ([0-9]+)\\.[0-9] ms from the process start to the first presented frame, ([0-9]+)\\.[0-9] ms of it after the executable's initialisers\n")
  message(FATAL_ERROR "no start-up line after the summary")
endif()
if(CMAKE_MATCH_1 LESS CMAKE_MATCH_2 OR CMAKE_MATCH_2 EQUAL 0)
  message(FATAL_ERROR "start-up times out of order: ${CMAKE_MATCH_1} ms in all, ${CMAKE_MATCH_2} ms after the initialisers")
endif()
if(NOT out MATCHES "-> applicationWillTerminate\\(\\)")
  message(FATAL_ERROR "no termination line in the player's output")
endif()
# The system log's records go to the home's Library/Logs/Quarn.log (the terminal shows the
# console's copy of each message only).
if(HOME)
  file(READ ${HOME}/Library/Logs/Quarn.log _system_log)
  if(NOT _system_log MATCHES "Quarn\\[[0-9]+\\] -> registered mono modules 0x")
    message(FATAL_ERROR "no module registration line on the system log")
  endif()
  if(err MATCHES "Quarn\\[[0-9]+\\] ")
    message(FATAL_ERROR "the system log's records reached standard error:\n${err}")
  endif()
endif()
