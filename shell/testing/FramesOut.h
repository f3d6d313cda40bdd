#pragma once

// Test tooling: with --frames-out DIR the back buffer after every --frame-every N-th presented
// frame is written as DIR/frame-NNNNNN.png (N the frame's number from 1). Off by default.
bool FramesOutWanted();
// Counts one presented frame and, when it is due, reads the bound framebuffer's colour (width x
// height) and writes it.
void WriteFrameIfDue(int width, int height);
