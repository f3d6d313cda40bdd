#pragma once

#include "gfx/device/GfxDeviceTypes.h"

// The device's view of the object layer's texture-ID map (core/TextureIDMap.h): engine texture ID
// to the device's texture name (0 stands for no texture). Main thread only.

// The name of the ID, 0 when absent.
UInt32 TextureIDMapFind(TextureID texture);
// Inserts or replaces the entry.
void TextureIDMapSet(TextureID texture, UInt32 name);
// Removes the entry; true when there was one (absent IDs change nothing).
bool TextureIDMapErase(TextureID texture);
// Number of entries.
int TextureIDMapSize();
// Sets the map's marker keys, once per process (the first device creation calls it).
void TextureIDMapInitKeysOnce();
