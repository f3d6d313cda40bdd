#pragma once

// Test tooling of the player: with --frame-steps, once after the first frame, one line per
// installed step of the frame in the frame's order (player/PlayerLoop.h):
//   frame step <slot> <owner>
// so a test compares what a started engine installed with the list it expects. Main thread.
void FrameStepListAfterFrame();
