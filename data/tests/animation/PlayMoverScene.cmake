# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -P PlayMoverScene.cmake
# Runs ./play without a display (headless, 130 frames of the virtual clock at the 60 frames a
# second the scripts ask for, the player in full-AOT mode) on the animation test bundle and checks
# what the two MoverLog behaviours log (frames of play count from frame 3, see MoverLog.cs):
# - Mover, whose Animation always animates: x a quarter, half way and at the end of its 1 s Once
#   clip after 15, 30 and 60 frames of play, no longer playing from frame 60 on; played again and
#   sampled at 0.25 it reads exactly 0.25;
# - Culled, animated only while its box is visible: x stays 0 while the box is out of view; the
#   frame after its script moves the box into view (at 2 s) it is advanced at once to the end.
include(${CMAKE_CURRENT_LIST_DIR}/PlayBundle.cmake)
play_bundle(130 out)

expect_logged_lines(Mover "${out}"
    "Mover frame=15 x=0.2500 playing=True"
    "Mover frame=30 x=0.5000 playing=True"
    "Mover frame=60 x=1.0000 playing=False"
    "Mover frame=90 x=1.0000 playing=False"
    "Mover played again and sampled at 0.25 exact=True")
expect_logged_lines(Culled "${out}"
    "Culled frame=15 x=0.0000 playing=True"
    "Culled frame=30 x=0.0000 playing=True"
    "Culled frame=60 x=0.0000 playing=True"
    "Culled frame=90 x=0.0000 playing=True"
    "Culled revealed frame=119"
    "Culled frame=120 x=1.0000 playing=False")
