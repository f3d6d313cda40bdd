#pragma once

#include <cstdint>

#include "foundation/EngineString.h"

class ImageBuffer;

// Screenshots asked for by scripts (Application.CaptureScreenshot): the request (file name joined
// to the Documents folder, factor 0..16) is recorded by the player (RequestScreenshot in
// player/ApplicationServices.h); the main surface's present captures the resolved frame, and a
// writer thread saves it as an 8-bit RGB PNG whatever the name's extension. A factor of 2 or more
// renders the frame again factor × factor times with sub-pixel shifted projections and interleaves
// the passes into one image that many times larger.

// What a capture calls to draw and read a pass; tests replace them. Null members mean the
// player's own: the cameras' render walk and the GUI repaint, and the device's RGBA read-back.
struct ScreenshotCaptureHooks
{
    void (*renderPass)() = nullptr;
    bool (*readPixels)(int x, int y, int width, int height, uint8_t* dest) = nullptr;
};
ScreenshotCaptureHooks& GetScreenshotCaptureHooks();

// Whether a request waits for the next present (it moves from the player's record to the capture).
bool IsScreenshotRequested();
// Captures the current frame of the bound framebuffer for the pending request and starts the
// writer (after an earlier write has finished); nothing without a request. A read-back failure or
// an image over 2^31 - 1 bytes logs "Failed to capture screen shot"; either way no request waits
// afterwards.
void CaptureScreenshotNow();
// Asks the writer to finish and waits for it (engine shutdown); the last file is then complete.
void WaitForScreenshotWriter();

// The mip-map bias a super-size factor gives the textures that have mip maps: -1 - log2(factor).
float SuperSizeMipBias(int factor);
// The final image's byte count for a window of width × height and the factor (64-bit); captures
// above 2^31 - 1 bytes fail.
int64_t ScreenshotImageBytes(int width, int height, int factor);
