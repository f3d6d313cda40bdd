/*
 * Builds the small textures used as defaults and lookup tables and binds them to the device's
 * texture properties. The builders create a hidden texture, let a callback write each texel and
 * upload the result. InitBuiltinTextures runs them once a device exists and stores instance IDs in
 * one static set, which the getters turn back into objects. CleanupBuiltinTextures deletes the
 * textures and resets the set, so the getters give null until it is built again.
 */
#include "textures/BuiltinTextures.h"

#include <algorithm>
#include <cmath>

#include "core/PPtr.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/image/ImageBuffer.h"
#include "gfx/shader/TexEnv.h"
#include "textures/Cubemap.h"
#include "textures/Texture2D.h"
#include "textures/Texture3D.h"

namespace
{
constexpr int kHiddenFlags = 13;

// Keeps instance IDs instead of pointers, with 0 for a texture that was not built. The defaults
// array is indexed by texture dimension, 0 to 5.
struct BuiltinSet
{
    bool created = false;
    int32_t white = 0, black = 0, red = 0, gray = 0, flatNormal = 0, ramp = 0, randomRotation = 0, halo = 0,
            attenuation = 0, ditherMask = 0, defaultCube = 0, defaultGray2D = 0, defaultVolume = 0;
    TextureID defaults[6];
};

BuiltinSet& Set()
{
    static BuiltinSet set;
    return set;
}

BuiltinRandom& Random()
{
    static BuiltinRandom random;
    return random;
}

// The cast is unchecked, so T must fit the object stored under the ID.
template <class T>
T* Deref(int32_t id)
{
    return id ? static_cast<T*>(FindObjectInIDMap(id)) : nullptr;
}

void Hide(Object& object)
{
    object.SetHideFlags(kHiddenFlags);
}

// The colour sits in the template arguments because the callback is a plain function pointer that
// carries no data. Four bytes are written, so the format needs that many per texel.
template <int R, int G, int B, int A>
void SolidTexel(Texture2D*, UInt8* texel, int, int, int, int)
{
    texel[0] = R;
    texel[1] = G;
    texel[2] = B;
    texel[3] = A;
}

void RampTexel(Texture2D*, UInt8* texel, int x, int, int, int)
{
    texel[0] = texel[1] = texel[2] = texel[3] = (UInt8)x;
}

UInt8 RotationByte(float v)
{
    // Maps -1..1 to a byte: -1 gives 0, 0 gives 128 (127.5 + 0.5) and 1 gives 255.
    return (UInt8)(std::clamp(v * 0.5f + 0.5f, 0.0f, 1.0f) * 255.0f + 0.5f);
}

void RandomRotationTexel(Texture2D*, UInt8* texel, int, int, int, int)
{
    const uint32_t w = Random().Next();
    // The low 23 bits, scaled by about 1 / (2^23 - 1), give 0 to 1 and then up to a full turn in
    // radians. The texel stores a 2 x 2 rotation matrix row by row: angle 0 gives 255, 128, 128,
    // 255. Each texel takes one number, so the fill order decides the pattern.
    const float angle = (float)(w & 0x7FFFFF) * 1.1920930376163597e-07f * 6.2831855f;
    const float c = std::cos(angle), s = std::sin(angle);
    texel[0] = RotationByte(c);
    texel[1] = RotationByte(-s);
    texel[2] = RotationByte(s);
    texel[3] = RotationByte(c);
}

void HaloTexel(Texture2D*, UInt8* texel, int x, int y, int width, int height)
{
    // Falls off with the squared distance from the centre. At 64 x 64, (32, 32) gives 255, (48,
    // 32) gives 191 (0.75 x 255 = 191.25) and (0, 32) gives 0. A size below 2 would make the half
    // size, a divisor, zero.
    const int hw = width / 2, hh = height / 2;
    const float dx = (float)(x - hw) / (float)hw;
    const float dy = (float)(y - hh) / (float)hh;
    texel[0] = (UInt8)std::floor(255.0f * (1.0f - std::min(1.0f, dx * dx + dy * dy)) + 0.5f);
}

float Attenuation(int x)
{
    // The divisor matches the 1024 wide table. The curve 1 / (1 + 25t) never reaches zero by
    // itself, so from t = 0.64 a linear factor takes it down to 0 at t = 1. At x = 512, t is 0.5
    // and the result 1 / 13.5 = 0.074.
    const float t = (float)x / 1024.0f;
    const float a = 1.0f / (1.0f + 25.0f * t);
    if (t < 0.64000004529953f)
        return a;
    if (t <= 1.0f)
        return a * ((t - 0.64000004529953f) / -0.35999995470046997f + 1.0f);
    return 0.0f;
}

void AttenuationTexel8(Texture2D*, UInt8* texel, int x, int, int, int)
{
    texel[0] = (UInt8)(Attenuation(x) * 255.0f + 0.5f);
}

void AttenuationTexel16(Texture2D*, UInt16* texel, int x, int, int, int)
{
    // At x = 512 this stores 4854 where the 8-bit version stores 19; at x = 1023 it still stores 7
    // where 8 bits give 0.
    texel[0] = (UInt16)(Attenuation(x) * 65535.0f + 0.5f);
}

void GrayVolumeTexel(UInt8* texel, int, int, int, int, int, int)
{
    texel[0] = texel[1] = texel[2] = texel[3] = 128;
}

void GrayCubeTexel(UInt8* texel, float, float, float)
{
    texel[0] = texel[1] = texel[2] = texel[3] = 128;
}

void DitherTexel(UInt8* texel, int x, int y, int z, int, int, int)
{
    // Eight cells hold the thresholds 0 to 7; the others hold 9, which stays dark in slices 0 to 7
    // and lit in 8 to 15. Slice 4 lights 4 texels, slice 8 lights 9 and slice 15 all 16. The table
    // fixes the slices at 4 x 4.
    static const int kTable[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    const int j = y * 4 + x;
    // Slices i and 15 - i are opposites.
    if (z < 8)
        texel[0] = kTable[j] < z ? 255 : 0;
    else
        texel[0] = kTable[j] < 15 - z ? 0 : 255;
}

void ClampAndApply(Texture2D& texture)
{
    // Clamping keeps filtering at one edge of a lookup table from blending in the opposite edge.
    texture.GetSettings().m_WrapMode = 1;
    texture.ApplySettings();
}

int32_t IDOf(Object* object)
{
    return object ? object->GetInstanceID() : 0;
}
}

// Returns null only when no object could be created; if InitTexture fails, the caller gets the
// hidden texture unfilled. The callback visits width x height texels, row by row: texel (1, 2) of
// a 4 x 4 RGBA32 texture starts at byte (2 x 4 + 1) x 4 = 36.
Texture2D* BuildFilledTexture(int width, int height, int format, TexelCallback2D callback, bool mips)
{
    Texture2D* texture = CreateTexture2D(kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    Hide(*texture);
    if (!texture->InitTexture(width, height, format, mips ? Texture2D::kMipmapMask : 0, 1))
        return texture;
    texture->GetSettings().m_Aniso = 0;
    UInt8* data = texture->GetRawImageData();
    const int bpp = TextureFormatPixelBytes(format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            callback(texture, data + ((size_t)y * width + x) * bpp, x, y, width, height);
    if (mips)
        texture->RefreshImageData();
    else
        texture->UploadKeepingMips();
    return texture;
}

Texture2D* CreateBuiltinTexture2D16(int width, int height, int format, TexelCallback2D16 callback)
{
    Texture2D* texture = CreateTexture2D(kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    Hide(*texture);
    if (!texture->InitTexture(width, height, format, 0, 1))
        return texture;
    texture->GetSettings().m_Aniso = 0;
    // The pointer counts in 16-bit units, so offsets need no pixel size, and the format must have
    // 16 bits per texel.
    UInt16* data = reinterpret_cast<UInt16*>(texture->GetRawImageData());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            callback(texture, data + (size_t)y * width + x, x, y, width, height);
    texture->UploadKeepingMips();
    return texture;
}

Texture3D* CreateBuiltinTexture3D(int width, int height, int depth, int format, TexelCallback3D callback)
{
    Texture3D* texture = CreateTexture3D(kMemBaseObject);
    if (texture == nullptr)
        return nullptr;
    Hide(*texture);
    if (!texture->InitTexture(width, height, depth, format, false))
        return texture;
    const int bpp = TextureFormatPixelBytes(format);
    UInt8* data = texture->GetImageData();
    // Slices follow one another, each row by row: texel (3, 1, 2) of the 4 x 4 x 16 dither texture
    // has index (2 x 4 + 1) x 4 + 3 = 39.
    for (int z = 0; z < depth; ++z)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                callback(data + (((size_t)z * height + y) * width + x) * bpp, x, y, z, width, height, depth);
    texture->RefreshImageData(false);
    return texture;
}

Cubemap* CreateBuiltinCubemap(int size, int format, TexelCallbackCube callback)
{
    Cubemap* cube = CreateCubemap(kMemBaseObject);
    if (cube == nullptr)
        return nullptr;
    Hide(*cube);
    if (!cube->InitCubemap(size, size, format, 0))
        return cube;
    const int bpp = TextureFormatPixelBytes(format);
    // The loops follow the size the cubemap reports, not the argument, because the texel pointer
    // steps through the stored rows without gaps.
    const int w = cube->GetGLWidth(), h = cube->GetGLHeight();
    for (int face = 0; face < 6; ++face)
    {
        UInt8* texel = cube->GetRawImageData(face);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x, texel += bpp)
            {
                // Turns indices into -1 up to just below 1: width 4 gives -1, -0.5, 0 and 0.5. The
                // direction passed on is not normalized. Faces run +X, -X, +Y, -Y, +Z, -Z.
                const float u = 2.0f * x / w - 1.0f, v = 2.0f * y / h - 1.0f;
                float dx, dy, dz;
                switch (face)
                {
                case 0: dx = 1; dy = -v; dz = -u; break;
                case 1: dx = -1; dy = -v; dz = u; break;
                case 2: dx = u; dy = 1; dz = v; break;
                case 3: dx = u; dy = -1; dz = -v; break;
                case 4: dx = u; dy = -v; dz = 1; break;
                default: dx = -u; dy = -v; dz = -1; break;
                }
                callback(texel, dx, dy, dz);
            }
    }
    cube->UploadKeepingMips();
    ClampAndApply(*cube);
    return cube;
}

void InitBuiltinTextures()
{
    BuiltinSet& set = Set();
    // Textures take their GPU names from the device: a host without graphics gets no set.
    if (set.created || GetGfxDevicePointer() == nullptr)
        return;
    // Reached only with a device; a call without one leaves the flag false, so a later call can
    // still build the set.
    set.created = true;
    set.flatNormal = IDOf(BuildFilledTexture(4, 4, kTexFormatRGBA32, &SolidTexel<127, 127, 255, 127>, false));
    set.white = IDOf(BuildFilledTexture(4, 4, kTexFormatRGBA32, &SolidTexel<255, 255, 255, 255>, false));
    set.black = IDOf(BuildFilledTexture(4, 4, kTexFormatRGBA32, &SolidTexel<0, 0, 0, 0>, false));
    set.randomRotation = IDOf(BuildFilledTexture(16, 16, kTexFormatRGBA32, &RandomRotationTexel, false));
    set.red = IDOf(BuildFilledTexture(4, 4, kTexFormatRGBA32, &SolidTexel<255, 0, 0, 0>, true));
    set.gray = IDOf(BuildFilledTexture(4, 4, kTexFormatRGBA32, &SolidTexel<127, 127, 127, 127>, false));
    Texture2D* ramp = BuildFilledTexture(256, 2, kTexFormatRGBA32, &RampTexel, false);
    if (ramp)
        ClampAndApply(*ramp);
    set.ramp = IDOf(ramp);
    Texture2D* halo = BuildFilledTexture(64, 64, kTexFormatAlpha8, &HaloTexel, false);
    if (halo)
        ClampAndApply(*halo);
    set.halo = IDOf(halo);
    // Uses 16 bits where the device supports them, which keeps the dim tail of the curve, and
    // otherwise 8 bits in alpha.
    Texture2D* attenuation =
        gGraphicsCaps.supportsTextureFormat[kTexFormatR16]
            ? CreateBuiltinTexture2D16(1024, 1, kTexFormatR16, &AttenuationTexel16)
            : BuildFilledTexture(1024, 1, kTexFormatAlpha8, &AttenuationTexel8, false);
    if (attenuation)
        ClampAndApply(*attenuation);
    set.attenuation = IDOf(attenuation);
    Texture2D* gray2D = BuildFilledTexture(16, 16, kTexFormatRGBA32, &SolidTexel<128, 128, 128, 128>, false);
    set.defaultGray2D = IDOf(gray2D);
    set.defaults[kTexDim2D] = gray2D ? gray2D->GetTextureID() : TextureID();
    // Shares the 2D texture. The 3D entry below stays empty on a device without 3D textures.
    set.defaults[kTexDimAny] = set.defaults[kTexDim2D];
    if (gGraphicsCaps.has3DTextures)
    {
        Texture3D* volume = CreateBuiltinTexture3D(1, 1, 1, kTexFormatRGBA32, &GrayVolumeTexel);
        set.defaultVolume = IDOf(volume);
        set.defaults[kTexDim3D] = volume ? volume->GetTextureID() : TextureID();
    }
    Cubemap* cube = CreateBuiltinCubemap(1, kTexFormatRGBA32, &GrayCubeTexel);
    set.defaultCube = IDOf(cube);
    set.defaults[kTexDimCUBE] = cube ? cube->GetTextureID() : TextureID();
    if (gGraphicsCaps.has3DTextures)
    {
        Texture3D* dither = CreateBuiltinTexture3D(4, 4, 16, kTexFormatAlpha8, &DitherTexel);
        if (dither)
        {
            dither->GetSettings().m_FilterMode = 0;
            dither->GetSettings().m_Aniso = 0;
            dither->ApplySettings();
        }
        set.ditherMask = IDOf(dither);
    }
    // Comes last because it reads the IDs stored above.
    BindBuiltinTexturesToDevice();
}

void CleanupBuiltinTextures()
{
    BuiltinSet& set = Set();
    if (!set.created)
        return;
    // Has to name each ID in the set: a texture left out would no longer be reachable after the
    // reset below.
    const int32_t ids[] = {set.white,         set.black,     set.red,         set.gray,
                           set.flatNormal,    set.ramp,      set.randomRotation, set.halo,
                           set.attenuation,   set.ditherMask, set.defaultCube, set.defaultGray2D,
                           set.defaultVolume};
    // A destroyed texture detaches itself from the texture environments it was bound to.
    for (int32_t id : ids)
        DeleteObject(Deref<Object>(id));
    // Clears the created flag, so InitBuiltinTextures can build the set again, with a new random
    // generator as well.
    set = BuiltinSet();
    Random() = BuiltinRandom();
}

void BindBuiltinTexturesToDevice()
{
    GfxDevice* device = GetGfxDevicePointer();
    if (device == nullptr)
        return;
    const BuiltinSet& set = Set();
    // The device's built-in texture properties in its order.
    const int32_t textures[kShaderTexEnvCount] = {
        set.white, set.black, set.red,   set.gray,  set.gray,  set.ramp,       set.ramp,
        set.flatNormal, set.black, set.black, set.black, set.black, set.ditherMask, set.randomRotation,
    };
    // Runs in step with the table above: entry 5 pairs the ramp with vector 90, entry 12 the
    // dither mask with 99. Since 96 is followed by 99, the numbers cannot be computed from the
    // index.
    static const int kTexelSizeVectors[kShaderTexEnvCount] = {85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 99, 100};
    BuiltinShaderParamValues& values = device->GetBuiltinParamValues();
    for (int i = 0; i < kShaderTexEnvCount; ++i)
    {
        Glimmer::TexEnv* env = values.texEnvs[i];
        if (env == nullptr)
            continue;
        // Null for an ID of 0, such as the dither mask on a device without 3D textures; the
        // property is then set from a null texture.
        Texture* texture = Deref<Texture>(textures[i]);
        env->SetFromTexture(texture, nullptr, kTexelSizeVectors[i]);
    }
}

Texture2D* GetWhiteTexture()
{
    return Deref<Texture2D>(Set().white);
}

Texture2D* GetBlackTexture()
{
    return Deref<Texture2D>(Set().black);
}

Texture2D* GetAttenuationTexture()
{
    return Deref<Texture2D>(Set().attenuation);
}

Texture2D* GetHaloFalloffTexture()
{
    return Deref<Texture2D>(Set().halo);
}

Texture2D* GetRandomRotationTexture()
{
    return Deref<Texture2D>(Set().randomRotation);
}

Texture2D* GetGrayscaleRampTexture()
{
    return Deref<Texture2D>(Set().ramp);
}

Cubemap* GetDefaultCubemap()
{
    return Deref<Cubemap>(Set().defaultCube);
}

TextureID GetBlackTextureID()
{
    Texture2D* black = GetBlackTexture();
    return black ? black->GetTextureID() : TextureID();
}

TextureID GetDefaultTextureIDForDimension(int dimension)
{
    // Keeps the index inside the six entries; a dimension outside them gets an empty ID.
    if (dimension < 0 || dimension > 5)
        return TextureID();
    return Set().defaults[dimension];
}
