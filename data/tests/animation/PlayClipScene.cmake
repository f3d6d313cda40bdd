# cmake -DPLAY=<./play> -DBUILD_DIR=<folder holding the test bundle's home/> -P PlayClipScene.cmake
# Runs ./play without a display (headless, 10 frames, the player in full-AOT mode) on the
# animation test bundle and checks the lines ClipLogBehaviour logs at start, in this order and
# nothing else:
# - the names of the built animator controller and the built humanoid avatar its Object fields
#   refer to;
# - the built clip: its range ends at its last key (the position curve's 1.5), 30 frames a
#   second, wrap mode Loop, local bounds centre (0, 1, 0) and extents (1, 2, 3);
# - a clip made with SetCurve("A", typeof(Transform), "localPosition.x", Linear(0, 0, 2, 1)):
#   length 2;
# - Linear(0, 0, 1, 1) at 0.5 is 0.5; EaseInOut(0, 0, 1, 1) is 0.5 at 0.5 and under 0.25 at 0.25.
include(${CMAKE_CURRENT_LIST_DIR}/PlayBundle.cmake)
play_bundle(10 out)

expect_logged_lines(ClipLog "${out}"
    "ClipLog controller=Moves"
    "ClipLog avatar=Body"
    "ClipLog built length=1.5 frameRate=30 wrapMode=Loop localBounds=(0, 1, 0) (1, 2, 3)"
    "ClipLog made length=2"
    "ClipLog linear at 0.5=0.5"
    "ClipLog ease at 0.5=0.5 under 0.25 at 0.25=True")
