# cmake -DBUNDLE=<gc test bundle> -DRUN=<run folder> -P PlayCollectEveryFrame.cmake
# 600 frames of the collector scene with a 64 KB nursery: a full collection every frame while a
# managed worker allocates, the preload thread attached and idle for 120 frames, then loading
# level 1 additively while the next frame's start waits for it. Expected: every report line, the level's two behaviours awake with their
# fields, the load finished, and the normal shutdown, all within this script's own time-out.
include(${CMAKE_CURRENT_LIST_DIR}/RunCopy.cmake)
gc_copy_bundle(${BUNDLE} ${RUN} player)
set(ENV{MONO_GC_PARAMS} "nursery-size=64k")
gc_run_player(${player} 120 --frames 600)

foreach(frame RANGE 100 600 100)
  gc_expect_once("Collector frame=${frame} collections=${frame} worker allocating=yes")
endforeach()
gc_expect_once("Collector loading level 1 at frame 120")
gc_expect_once("Loaded first loaded object values=\\[2, 7, 1, 8, 2, 8\\]")
gc_expect_once("Loaded second loaded object values=\\[1, 4, 1, 4, 2, 1\\]")
gc_expect_once("Collector loaded level 1 at frame 121 after 121 collections")
gc_expect_once("host: [0-9]+ display refreshes, 600 display-link frames, [0-9]+ presents, [0-9.]+ s wall time, [0-9.]+ ms per frame")
gc_expect_once("-> applicationWillTerminate\\(\\)")
