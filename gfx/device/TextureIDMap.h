#pragma once

#include "gfx/device/GfxDeviceTypes.h"

// The process-wide map from engine texture ID to the device's texture name (0 stands for no
// texture). Main thread only.
//
// The shared texture-ID map of the object layer is not in the tree yet; the device reaches the
// map only through these four functions so that switching to it touches nothing else.

// The name of the ID, 0 when absent.
UInt32 TextureIDMapFind(TextureID texture);
// Inserts or replaces the entry.
void TextureIDMapSet(TextureID texture, UInt32 name);
// Removes the entry; absent IDs are ignored.
void TextureIDMapErase(TextureID texture);
// Number of entries.
int TextureIDMapSize();
// Sets the map's marker keys, once per process (the first device creation calls it).
void TextureIDMapInitKeysOnce();
