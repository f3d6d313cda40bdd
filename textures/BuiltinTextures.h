#pragma once

#include <cstdint>

#include "gfx/device/GfxDeviceTypes.h"

class Texture2D;
class Texture3D;
class Cubemap;

// The small generated textures shaders, lights, halos, lightmaps and the GUI rely on (white,
// black, red, gray, flat normal, grayscale ramp, random rotations, halo falloff, attenuation, a
// dither mask and a gray default per dimension). Made once, hidden, and bound to the device's
// fourteen built-in texture properties; they live until the engine runtime stops (the Texture2D
// class's cleanup destroys them). Main thread.

// Creates the set and binds it; later calls do nothing until the set is destroyed.
void InitBuiltinTextures();
// Destroys the set and detaches it from the device; a later InitBuiltinTextures makes a new one.
void CleanupBuiltinTextures();
// Gives every built-in texture environment of the device its texture and texel-size vector.
void BindBuiltinTexturesToDevice();

Texture2D* GetWhiteTexture();
Texture2D* GetBlackTexture();
Texture2D* GetAttenuationTexture();
Texture2D* GetHaloFalloffTexture();
Texture2D* GetRandomRotationTexture();
Texture2D* GetGrayscaleRampTexture();
Cubemap* GetDefaultCubemap();
TextureID GetBlackTextureID();
// The default GPU name of a dimension code (2 plain, 3 volume, 4 cube, 5 any); 0 when none.
TextureID GetDefaultTextureIDForDimension(int dimension);

// The generator of the random-rotation texels (xorshift128), starting at (0, 1, 0x6C078966,
// 0x714ACB3F); advanced only while that texture is filled.
struct BuiltinRandom
{
    uint32_t x = 0, y = 1, z = 0x6C078966u, w = 0x714ACB3Fu;
    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};

// Builders. The texel callbacks get the texel address and its coordinates.
typedef void (*TexelCallback2D)(Texture2D* texture, UInt8* texel, int x, int y, int width, int height);
typedef void (*TexelCallback2D16)(Texture2D* texture, UInt16* texel, int x, int y, int width, int height);
typedef void (*TexelCallback3D)(UInt8* texel, int x, int y, int z, int width, int height, int depth);
typedef void (*TexelCallbackCube)(UInt8* texel, float dx, float dy, float dz);

Texture2D* BuildFilledTexture(int width, int height, int format, TexelCallback2D callback, bool mips);
Texture2D* CreateBuiltinTexture2D16(int width, int height, int format, TexelCallback2D16 callback);
Texture3D* CreateBuiltinTexture3D(int width, int height, int depth, int format, TexelCallback3D callback);
Cubemap* CreateBuiltinCubemap(int size, int format, TexelCallbackCube callback);
