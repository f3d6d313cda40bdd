/*
 * Keeps each texture's sampler settings, GPU name and list of texture environments in step with
 * the device, and holds the process-wide anisotropy and mip skip policy. The setters store a
 * changed value and go through the virtual ApplySettings, which sends the sampler state to the
 * device and the mip bias to the environments. A new anisotropy mode changes the global limits and
 * applies every texture again, while a new mip skip limit has the GPU copies dropped and
 * recreated. The quality settings and the device reach this policy through the hooks installed
 * when the class is initialised.
 */
#include "textures/Texture.h"

#include <algorithm>

#include "core/EngineClasses.h"
#include "foundation/Log.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/image/CompressedTextureDecoder.h"
#include "gfx/image/ETC2Decoder.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/shader/TexEnv.h"
#include "textures/BuiltinTextures.h"
#include "player/PlayerSettings.h"
#include "player/QualitySettings.h"

namespace
{
int g_MipSkipLimit = 0;
// Starts as mode 1, which matches the limits 1 and 16 below, so asking for mode 1 at start has
// nothing to change.
int g_AnisoMode = 1;
int g_UserMinAniso = 1;
int g_UserMaxAniso = 16;
constexpr int kForcedMinAniso = 9;
constexpr int kForcedMaxAniso = 16;

void InitializeTextureClass()
{
    InstallTextureSeams();
}

// Needed because a function pointer carries no default arguments: the hook takes one int, the
// method also a force flag.
void SetAnisoModeSeam(int mode)
{
    Texture::SetAnisotropicFilteringMode(mode);
}

// The ETC2 block decoders behind the device's decompression entry: they refuse data shorter than
// the blocks of the image.
template <int Format, void (*Decode)(UInt8*, const UInt8*, int, int)>
bool DecodeETC2Level(UInt8* dest, const UInt8* source, size_t sourceBytes, int width, int height)
{
    // The decoder is given no source length, so this check is what keeps it from reading past the
    // data. ETC2 RGB stores each 4 x 4 block in 8 bytes, so a 5 x 5 image rounds up to 2 x 2
    // blocks and needs 32 bytes.
    if (sourceBytes < ETC2ImageBytes(Format, width, height))
        return false;
    Decode(dest, source, width, height);
    return true;
}

void ReloadAllTexturesSeam(int unload, int load, void*)
{
    Texture::ReuploadAll(unload != 0, load != 0, false);
}

// Every live texture, dereferenced through its instance ID (the list may not hold stale pointers
// across the calls below).
template <class Function>
void ForEachLiveTexture(Function function)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindAllDerivedObjects(Texture::kClassID, &ids, true);
    // An ID that no longer resolves, because an earlier call destroyed that texture, is skipped.
    for (int32_t id : ids)
        if (Texture* texture = static_cast<Texture*>(FindObjectInIDMap(id)))
            function(*texture);
}
}

QUARN_IMPLEMENT_ABSTRACT_ENGINE_CLASS(Texture, &InitializeTextureClass, nullptr, nullptr);

void InstallTextureSeams()
{
    // The targets are read, changed in two fields and written back, so the ones set by other code
    // are kept.
    QualityApplyTargets targets = GetQualityApplyTargets();
    targets.setAnisotropicFilteringMode = &SetAnisoModeSeam;
    targets.setMasterTextureLimit = &Texture::SetMipSkipLimit;
    SetQualityApplyTargets(targets);
    GetGfxDeviceHooks().reloadAllTextures = &ReloadAllTexturesSeam;
    Glimmer::SetDefaultTextureIDHook(&GetDefaultTextureIDForDimension);
    // The format appears twice in each line, as the key and as the basis of the size check; the
    // two must agree with the decoder.
    SetTextureBlockDecoder(kTexFormatETC2_RGB, &DecodeETC2Level<kTexFormatETC2_RGB, &DecodeETC2RGBImage>);
    SetTextureBlockDecoder(kTexFormatETC2_RGB_A1, &DecodeETC2Level<kTexFormatETC2_RGB_A1, &DecodeETC2RGBA1Image>);
    SetTextureBlockDecoder(kTexFormatETC2_RGBA, &DecodeETC2Level<kTexFormatETC2_RGBA, &DecodeETC2RGBAImage>);
}

void GLTextureSettings::Reset()
{
    m_FilterMode = 1;
    m_Aniso = 1;
    m_MipBias = 0.0f;
    m_WrapMode = 0;
}

void GLTextureSettings::CheckConsistency()
{
    // Aniso is not clamped here, since EffectiveAniso limits it at each use and the stored request
    // stays as it was loaded.
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

int GLTextureSettings::EffectiveAniso() const
{
    // Aniso 0 and point filtering opt out even when anisotropy is forced. With forced limits 9 and
    // 16, a request of 1 gives 9 and 12 stays 12; with limits 1 and 1, a request of 8 gives 1.
    if (m_Aniso == 0 || m_FilterMode == 0)
        return 1;
    if (m_Aniso < g_UserMinAniso)
        return g_UserMinAniso;
    return std::min(m_Aniso, g_UserMaxAniso);
}

void GLTextureSettings::Apply(TextureID texture, int dimension, bool hasMips, int colorSpace) const
{
    GetGfxDevice().SetTextureParams(texture, (TextureDimension)dimension, m_FilterMode, m_WrapMode, EffectiveAniso(),
                                    hasMips, colorSpace);
}

// Stores the limits as given and logs an error for one out of range; nothing is clamped, so
// callers keep within 1 to 16. Existing textures see new limits at their next ApplySettings, which
// SetAnisotropicFilteringMode triggers.
void SetGlobalAnisoLimits(int minAniso, int maxAniso)
{
    g_UserMinAniso = minAniso;
    g_UserMaxAniso = maxAniso;
    if (g_UserMinAniso < 1)
        ErrorString("gUserMinAniso < 1");
    if (g_UserMaxAniso > 16)
        ErrorString("gUserMaxAniso > 16");
}

void GetGlobalAnisoLimits(int& minAniso, int& maxAniso)
{
    minAniso = g_UserMinAniso;
    maxAniso = g_UserMaxAniso;
}

TextureID CreateTextureIDIfDevice()
{
    GfxDevice* device = GetGfxDevicePointer();
    return device != nullptr ? device->CreateTextureID() : TextureID();
}

Texture::Texture(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_TexID(CreateTextureIDIfDevice())
{
}

Texture::~Texture()
{
    // Inside a destructor the virtual call resolves to this class's version. It may already have
    // run, which is harmless because the name is cleared after it is freed.
    MainThreadCleanup();
}

bool Texture::MainThreadCleanup()
{
    if (m_TexID.IsValid())
    {
        // Without a device there is nobody to return the name to, so it is just forgotten.
        if (GfxDevice* device = GetGfxDevicePointer())
            device->FreeTextureID(m_TexID);
        m_TexID = TextureID();
    }
    // Otherwise the environments would go on pointing at a destroyed texture.
    m_Users.DetachAll();
    return true;
}

void Texture::CheckConsistency()
{
    Super::CheckConsistency();
    m_TextureSettings.CheckConsistency();
}

void Texture::ResetDefaults()
{
    Super::ResetDefaults();
    m_TextureSettings.Reset();
}

int Texture::ColorSpaceForDevice() const
{
    return GetActiveColorSpace() == 1 ? m_ColorSpace : 0;
}

void Texture::ApplySettings()
{
    m_TextureSettings.Apply(m_TexID, DimensionCode(), HasMipChain(), ColorSpaceForDevice());
    PushMipBiasToUsers();
}

void Texture::SetFilterMode(int mode)
{
    if (m_TextureSettings.m_FilterMode == mode)
        return;
    m_TextureSettings.m_FilterMode = mode;
    ApplySettings();
}

void Texture::SetWrapMode(int mode)
{
    if (m_TextureSettings.m_WrapMode == mode)
        return;
    m_TextureSettings.m_WrapMode = mode;
    ApplySettings();
}

void Texture::SetLodBias(float bias)
{
    if (m_TextureSettings.m_MipBias == bias)
        return;
    m_TextureSettings.m_MipBias = bias;
    ApplySettings();
}

void Texture::SetUploadUsage(int usage)
{
    if (m_UsageMode == usage)
        return;
    m_UsageMode = usage;
    ApplySettings();
}

// While the active colour space is not linear the device still gets 0; the new value is stored and
// counts once it is.
void Texture::SetSourceColorSpace(int colorSpace)
{
    if (m_ColorSpace == colorSpace)
        return;
    m_ColorSpace = colorSpace;
    ApplySettings();
}

void Texture::PushMipBiasToUsers()
{
    for (int i = 0; i < m_Users.Size(); ++i)
        m_Users.At(i)->SetMipBias(m_TextureSettings.m_MipBias);
}

// SetUVScale just stores the pair, so its caller has to call this for attached environments to see
// the change.
void Texture::PushUVScaleToUsers()
{
    for (int i = 0; i < m_Users.Size(); ++i)
        m_Users.At(i)->SetUVScale(m_UVScaleX, m_UVScaleY);
}

void Texture::SetAnisotropicFilteringMode(int mode, bool force)
{
    // `force` applies the limits and all samplers again although the mode is the same.
    if (mode == g_AnisoMode && !force)
        return;
    g_AnisoMode = mode;
    // Mode 2 raises low requests to at least 9, mode 1 leaves each texture its own value up to 16,
    // and any other mode turns anisotropy off.
    if (mode == 2)
        SetGlobalAnisoLimits(kForcedMinAniso, kForcedMaxAniso);
    else if (mode == 1)
        SetGlobalAnisoLimits(1, kForcedMaxAniso);
    else
        SetGlobalAnisoLimits(1, 1);
    dynamic_array<Object*> textures(kMemTempAlloc);
    // This loop holds raw pointers, not IDs, so ApplySettings must not destroy a texture.
    Object::FindAllDerivedObjectPointers(kClassID, &textures, false);
    for (Object* object : textures)
        static_cast<Texture*>(object)->ApplySettings();
}

int Texture::GetAnisotropicFilteringMode()
{
    return g_AnisoMode;
}

// An unchanged limit returns before reloadTextures is looked at. With reloadTextures false the
// limit is stored and the existing GPU copies stay as they are.
void Texture::SetMipSkipLimit(int limit, bool reloadTextures)
{
    if (limit == g_MipSkipLimit)
        return;
    // Stored before the reload, so that code reading GetMipSkipLimit while the copies are
    // recreated gets the new value.
    g_MipSkipLimit = limit;
    if (!reloadTextures)
        return;
    ForEachLiveTexture([](Texture& texture) {
        texture.DropGpuCopy(false);
        texture.RecreateGpuCopy();
    });
}

int Texture::GetMipSkipLimit()
{
    return g_MipSkipLimit;
}

void Texture::ReuploadAll(bool unload, bool load, bool forceUnloadAll)
{
    // Both steps run on one texture before the next is touched, so with both flags set the copies
    // are replaced one at a time and not all dropped first.
    ForEachLiveTexture([&](Texture& texture) {
        if (unload)
            texture.DropGpuCopy(forceUnloadAll);
        if (load)
            texture.RecreateGpuCopy();
    });
}
