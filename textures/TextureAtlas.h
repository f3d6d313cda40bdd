#pragma once

#include "foundation/math/Rect.h"

class Texture2D;

// Packs textures into one atlas texture and reports where each landed, in normalised texture
// coordinates. Grows the atlas from an estimate until everything fits (up to maximumSize, limited
// by the device), shrinks the textures when even that is too small, keeps DXT1 / DXT5 data
// compressed when every input allows it, else blits pixels into an ARGB32 atlas. Null entries
// get (0, 0, 0, 0); a texture listed twice is packed once. With apply the atlas's mips are
// rebuilt (uncompressed atlases) and it is uploaded. False when the textures do not fit even
// after 100 reductions (the atlas is unchanged then). Main thread.
bool PackTextureAtlas(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* outRects,
                      int padding, bool apply, bool markNoLongerReadable);
