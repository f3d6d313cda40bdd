#pragma once

// SDL is opened when the host first calls into it, not when the process starts: a headless run
// draws through EGL alone and never needs it, and the library with the fifty it brings (audio,
// X11, Wayland, D-Bus) would otherwise be mapped and relocated before main, on the loader lock the
// GL driver's own loading then waits for.
namespace HostSDLLibrary
{
// Whether anything has called into SDL yet (without opening it).
bool IsLoaded();
}
