# cmake -DBUNDLE=<shipped bundle> -DRUN=<run folder> -P PlayLongRun.cmake
# The boot scene (data/tests/boot/mainData.yaml) for 20,000 frames with a 64 KB nursery, so that the runtime
# collects many times while the preload thread sits attached and idle. Expected within this
# script's own time-out: status 0, the Start line, the coroutine's line, every 30th frame's Update
# line with the position 30 frames of `step` (0.25, 0, -0.5) give, and the normal shutdown.
include(${CMAKE_CURRENT_LIST_DIR}/RunCopy.cmake)
# The run takes some 10 s on an idle machine, most of it the software rasteriser drawing 20,000
# frames, and 30 to 60 s beside a parallel test run; once, on a machine at a load of 53, it took
# 120 s. This time-out only ends a hang, so it sits just inside CTest's own. The rasteriser keeps
# to the four threads the test asks CTest for (it would start one a core).
if(NOT DEFINED SECONDS)
  set(SECONDS 280)
endif()
gc_copy_bundle(${BUNDLE} ${RUN} player)
set(ENV{MONO_GC_PARAMS} "nursery-size=64k")
set(ENV{LP_NUM_THREADS} 4)
gc_run_player(${player} ${SECONDS} --frames 20000)

gc_expect_once("BootBehaviour\\.Start count=42 speed=2\\.5 title=\"Quarn boots\" step=\\(0\\.25, 0, -0\\.5\\) target=Marker values=\\[3, 1, 4, 1, 5\\] frame=1")
gc_expect_once("BootBehaviour coroutine resumed after 1\\.5 s at frame 48")
string(REGEX MATCHALL "BootBehaviour\\.Update frame=[0-9]+ " updates "${out}")
list(LENGTH updates updateCount)
if(NOT updateCount EQUAL 666)
  message(FATAL_ERROR "expected 666 Update lines (every 30th of 20000 frames), found ${updateCount}")
endif()
gc_expect_once("BootBehaviour\\.Update frame=30 time=[0-9.]+ position=\\(7\\.5, 0, -15\\)")
gc_expect_once("BootBehaviour\\.Update frame=10020 time=[0-9.]+ position=\\(2505, 0, -5010\\)")
gc_expect_once("BootBehaviour\\.Update frame=19980 time=[0-9.]+ position=\\(4995, 0, -9990\\)")
gc_expect_once("host: 40000 display refreshes, 20000 display-link frames, [0-9]+ presents, [0-9.]+ s wall time, [0-9.]+ ms per frame")
gc_expect_once("-> applicationWillTerminate\\(\\)")
