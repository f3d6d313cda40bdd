#pragma once

// What the display internal calls ask of the application shell's display manager. A screen is the
// platform screen pointer that the managed Display holds. The shell installs its functions at
// start; the shell's layer sits above the scripting host, so they are reached through this table.
struct DisplayBindingBackend
{
    // The screen's surface size in pixels (its view and surface are made first when missing).
    // Leaves the outputs alone for a screen it does not know.
    void (*getSystemExtents)(void* screen, int* width, int* height);
    // The native colour and depth buffer handles of the screen's surface.
    void (*getRenderingBuffers)(void* screen, void** color, void** depth);
    // The main screen asks the screen manager for that full-screen resolution (and prints
    // "Requesting Resolution: %ux%u\n"); any other screen renders at that size.
    void (*setRenderingResolution)(void* screen, int width, int height);
};

// The table is copied; null removes it. Without one, sizes read 0, buffers null and requests do
// nothing. Main thread only.
void SetDisplayBindingBackend(const DisplayBindingBackend* backend);
