/*
 * Shows one output image of a procedural material on the GPU, moving between a placeholder, a
 * stored baked image and generated images. Loading picks the placeholder or the baked image, and
 * each generated image that arrives later replaces it. The upload paths share the uploaded flag,
 * the state and the uploaded parameters, which must change together because deletion and in-place
 * replacement depend on them. The owning material is held as a raw pointer plus instance ID, and
 * is checked against the object map before use.
 */
#include "procedural/ProceduralTexture.h"

#include <algorithm>
#include <cstring>

#include "core/serialize/PersistentManager.h"
#include "foundation/Log.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/TexEnv.h"
#include "procedural/ProceduralMaterial.h"
#include "procedural/SubstanceProcessor.h"

// The template only declares this function, so each class ID used in a reference needs its own
// specialization here.
template <>
const char* ProceduralPPtr<184>::GetTypeString()
{
    return "PPtr<SubstanceArchive>";
}
template <>
const char* ProceduralPPtr<185>::GetTypeString()
{
    return "PPtr<ProceduralMaterial>";
}
template <>
const char* ProceduralPPtr<186>::GetTypeString()
{
    return "PPtr<ProceduralTexture>";
}

namespace
{
// The largest side a stored or generated image may claim (keeps every chain size in an int).
constexpr int kMaxImageSide = 8192;

int FullMipCount(int width, int height)
{
    return MipCountForSize(width, height, 1);
}

// Bytes of the first `levels` mip levels; -1 when the parameters do not describe an image.
long long ChainBytes(int width, int height, int format, int levels)
{
    // Capping the level count also bounds the shift below: a side of 8192 has 14 levels, so the
    // shift never exceeds 13.
    if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide || !IsKnownTextureFormat(format) ||
        levels <= 0 || levels > FullMipCount(width, height))
        return -1;
    long long total = 0;
    // Each side stops at 1 while the other keeps halving. A full RGBA32 chain of 4 x 4 adds 64 +
    // 16 + 4 = 84 bytes.
    for (int level = 0; level < levels; ++level)
        total += CalculateImageSize(std::max(1, width >> level), std::max(1, height >> level), format);
    return total;
}
}

// An object of another class gives null, which is what lets callers static_cast the result. Only
// the unthreaded path can fall back to loading, so it may run the load code of another object.
Object* ResolveProceduralObject(int32_t instanceID, int classID, bool threaded)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = threaded ? ResolveInstanceIDThreadSafe(instanceID) : FindObjectInIDMap(instanceID);
    if (object == nullptr && !threaded)
        object = LoadObjectByInstanceID(instanceID);
    if (object == nullptr || object->GetClassID() != classID)
        return nullptr;
    return object;
}

ProceduralTexture::ProceduralTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
}

ProceduralTexture::~ProceduralTexture()
{
    // Called for its side effect: it fills the material cache, so that the material can be told
    // below even if it was never resolved before.
    GetMaterial();
    if (SubstanceProcessor* processor = GetSubstanceProcessor())
    {
        // The worker may need to resolve objects while it finishes this texture's work.
        UnlockObjectMap();
        // Pending work is cancelled before the GPU texture and the baked data are released. The
        // caller is expected to hold the object map lock, which is taken again afterwards.
        processor->CancelTexture(*this);
        LockObjectMap();
    }
    // Looked up again rather than kept from above, because the map was unlocked in between and the
    // material may have left it.
    if (ProceduralMaterial* material = GetCachedMaterial())
        material->ForgetTexture(this);
    Unload();
    std::vector<UInt8>().swap(m_BakedData);
}

ProceduralTexture* ProceduralTexture::Create(AwakeFromLoadMode mode, MemoryLabel label)
{
    Object* object = ProduceObject<ProceduralTexture>(label, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    Object::AllocateInstanceIDAndRegister(object);
    object->ResetDefaults();
    object->OnAfterLoad(mode);
    return static_cast<ProceduralTexture*>(object);
}

// Create has already run the after-load step with default fields, so the derived texture format is
// copied along with the format instead of being computed again. The source's GPU texture ID is
// remembered so that RebindInMaterial can find the properties that still show it.
ProceduralTexture* ProceduralTexture::CloneFrom(const ProceduralTexture& source, ProceduralMaterial* material)
{
    ProceduralTexture* texture = Create(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (texture == nullptr)
        return nullptr;
    texture->m_SubstanceMaterial.instanceID = material ? material->GetInstanceID() : 0;
    texture->SetCachedMaterial(material);
    texture->m_TextureUID[0] = source.m_TextureUID[0];
    texture->m_TextureUID[1] = source.m_TextureUID[1];
    texture->m_Type = source.m_Type;
    texture->m_AlphaSource = source.m_AlphaSource;
    texture->m_Format = source.m_Format;
    texture->m_TextureFormat = source.m_TextureFormat;
    texture->m_SourceTextureID = source.GetTextureID();
    texture->SetName(source.GetName());
    texture->m_Flags |= kFlagRebindInMaterial;
    texture->SetUploadUsage(source.GetUploadUsage());
    return texture;
}

void ProceduralTexture::SetCachedMaterial(ProceduralMaterial* material)
{
    m_Material = material;
    m_MaterialInstanceID = material ? material->GetInstanceID() : 0;
}

// The stored pointer is only compared, never dereferenced, until the map confirms that the ID
// still belongs to the same object. A destroyed material therefore reads as null.
ProceduralMaterial* ProceduralTexture::GetCachedMaterial() const
{
    if (m_Material == nullptr || FindObjectInIDMap(m_MaterialInstanceID) != m_Material)
        return nullptr;
    return m_Material;
}

// A failed lookup caches null, so the next call tries again. This may load the material;
// GetCachedMaterial never does.
ProceduralMaterial* ProceduralTexture::GetMaterial()
{
    if (GetCachedMaterial() == nullptr)
        SetCachedMaterial(static_cast<ProceduralMaterial*>(
            ResolveProceduralObject(m_SubstanceMaterial.instanceID, ProceduralMaterial::kClassID, false)));
    return m_Material;
}

void ProceduralTexture::SetMaterialIfUnset(ProceduralMaterial* material)
{
    if (GetCachedMaterial() == nullptr)
        SetCachedMaterial(material);
}

void ProceduralTexture::ResetUploadedParameters()
{
    m_Uploaded = TextureParameters();
}

// Any value other than 1 is stored as 0, negative ones included.
void ProceduralTexture::SetFormat(SInt32 format)
{
    m_Format = (format == 1) ? 1 : 0;
    ApplyFormat();
}

void ProceduralTexture::ApplyFormat()
{
    m_TextureFormat = (m_Format == 1) ? kTexFormatRGBA32 : kTexFormatPVRTC4_RGBA;
}

// Only stores the image; nothing reaches the GPU until UploadStoredImage runs.
void ProceduralTexture::SetBakedImage(const std::vector<UInt8>& data, const TextureParameters& parameters)
{
    m_BakedData = data;
    m_BakedParameters = parameters;
}

// The uploaded parameters stay as they were, so the reported size does not change until the next
// upload or ResetUploadedParameters.
void ProceduralTexture::Unload()
{
    if (m_Flags & kFlagUploaded)
        if (GfxDevice* device = GetGfxDevicePointer())
            device->DeleteTexture(m_TexID);
    m_Flags &= ~kFlagUploaded;
    m_State = kStateNothing;
}

void ProceduralTexture::DropGpuCopy(bool)
{
    if (m_Flags & kFlagUploaded)
        Unload();
}

void ProceduralTexture::UploadPlaceholder()
{
    Unload();
    GfxDevice* device = GetGfxDevicePointer();
    if (device == nullptr)
        return;
    UInt8 pixel[4] = {0xFF, 0x00, 0x00, 0xFF};
    device->UploadTexture2D(m_TexID, kTexDim2D, pixel, 1, 1, kTexFormatARGB32, 1, 0, 0);
    m_Flags |= kFlagUploaded;
    m_State = kStatePlaceholder;
    m_Uploaded = TextureParameters{1, 1, 1, kTexFormatARGB32};
    m_TextureSettings.Apply(m_TexID, kTexDim2D, false, 0);
}

void ProceduralTexture::UploadStoredImage()
{
    const TextureParameters& p = m_BakedParameters;
    const long long needed = ChainBytes(p.width, p.height, p.textureFormat, p.mipLevels);
    // Checked before the old texture is deleted and before the device reads the blob. A blob
    // longer than needed is accepted.
    if (needed < 0 || (long long)m_BakedData.size() < needed)
    {
        ErrorStringObject("Procedural texture baked data does not match its parameters", GetInstanceID());
        UploadPlaceholder();
        return;
    }
    Unload();
    GfxDevice* device = GetGfxDevicePointer();
    if (device == nullptr)
        return;
    const int colorSpace = ColorSpaceForDevice();
    device->UploadTexture2D(m_TexID, kTexDim2D, m_BakedData.data(), p.width, p.height, p.textureFormat, p.mipLevels, 0,
                            colorSpace);
    m_Flags |= kFlagUploaded;
    m_State = kStateBaked;
    m_TextureSettings.Apply(m_TexID, kTexDim2D, p.mipLevels != 1, colorSpace);
    m_Uploaded = p;
    // The parameters are kept while the bytes are dropped: a nonzero width with empty data tells
    // RecreateGpuCopy to read the image from disk again.
    m_BakedData.clear();
}

void ProceduralTexture::UploadGeneratedImage(GeneratedImage& image)
{
    // Written back into the caller's image, so the caller sees the resolved count too.
    if (image.mipCount == 0)
        image.mipCount = (UInt8)FullMipCount(std::max<int>(1, image.width), std::max<int>(1, image.height));
    const int w = image.width, h = image.height, m = image.mipCount;
    if (image.pixels == nullptr || ChainBytes(w, h, m_TextureFormat, m) < 0)
    {
        ErrorStringObject("Generated procedural image does not describe an image", GetInstanceID());
        return;
    }
    // The existing GPU texture is reused only if size, level count and format all match; otherwise
    // it is deleted first.
    const bool replace = (m_Flags & kFlagUploaded) && m_Uploaded.width == w && m_Uploaded.height == h &&
                         m_Uploaded.mipLevels == m && m_Uploaded.textureFormat == m_TextureFormat;
    if (!replace)
        Unload();
    GfxDevice* device = GetGfxDevicePointer();
    if (device == nullptr)
        return;
    const int colorSpace = ColorSpaceForDevice();
    // At least one level always remains: with a skip limit of 2, a one-level image still starts at
    // level 0.
    const int baseLevel = std::min(GetMipSkipLimit(), m - 1);
    device->UploadTexture2D(m_TexID, kTexDim2D, image.pixels, w, h, m_TextureFormat, m, baseLevel, colorSpace);
    m_Flags |= kFlagUploaded;
    m_Uploaded = TextureParameters{w, h, m, m_TextureFormat};
    ProceduralMaterial* material = GetCachedMaterial();
    if (material != nullptr && (material->GetFlags() & ProceduralMaterial::kFlagKeepReadable) &&
        (m_TextureFormat == kTexFormatRGBA32 || m_TextureFormat == kTexFormatARGB32))
    {
        // Both accepted formats take four bytes per pixel, so this copies just the top level:
        // 262144 bytes for 256 x 256.
        m_BakedData.assign(image.pixels, image.pixels + (size_t)w * h * 4);
        m_BakedParameters = TextureParameters{w, h, m, m_TextureFormat};
    }
    if (m_Flags & kFlagRebindInMaterial)
        RebindInMaterial();
    m_TextureSettings.Apply(m_TexID, kTexDim2D, m != 1, colorSpace);
    m_State = kStateGenerated;
}

void ProceduralTexture::RebindInMaterial()
{
    if (ProceduralMaterial* material = GetCachedMaterial())
    {
        Glimmer::PropertySheet* sheet = material->GetProperties();
        if (sheet != nullptr)
        {
            // Names are collected first and set afterwards, so the property list is not changed
            // while it is being walked.
            std::vector<FastPropertyName> names;
            for (const auto& property : sheet->GetTexEnvs())
                if (property.second.texEnv != nullptr && property.second.texEnv->GetTextureID() == m_SourceTextureID)
                    names.push_back(property.first);
            for (const FastPropertyName& name : names)
                material->SetTexture(name, this);
        }
    }
    // Cleared even when no material or matching property was found, so the rebind is tried once
    // only.
    m_Flags &= ~kFlagRebindInMaterial;
}

void ProceduralTexture::RecreateGpuCopy()
{
    if (m_BakedParameters.width == 0)
        return;
    if (m_BakedData.empty())
    {
        if (PersistentManager* manager = GetPersistentManager())
        manager->ReloadFromDisk(this);
        return;
    }
    UploadStoredImage();
}

void ProceduralTexture::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    // Bit 1 of the mode skips resolving the material here, which could load it; GetMaterial can
    // still do so later.
    if ((mode & 2) == 0)
        GetMaterial();
    // A baked or generated image already on the GPU is left alone. Parameters without data count
    // as no stored image here, giving the placeholder.
    if (m_BakedParameters.width != 0 && !m_BakedData.empty())
    {
        if (m_State == kStateNothing || m_State == kStatePlaceholder)
            UploadStoredImage();
    }
    else if (m_State == kStateNothing)
        UploadPlaceholder();
    OnAfterLoadThreaded();
}

// Derives the texture format from the loaded format, which is not itself stored. Usage mode 3 is
// turned into 4.
void ProceduralTexture::OnAfterLoadThreaded()
{
    ApplyFormat();
    if (m_UsageMode == 3)
        m_UsageMode = 4;
}

template <class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    // A remapping pass only needs the object references, so the plain values are skipped.
    if constexpr (TransferFunction::kIsRemapping)
    {
        if (m_Format > 1)
            m_Format = 0;
    }
    else
    {
        // The two halves travel as one 64-bit value, with the output identifier low and the graph
        // identifier high: 5 and 1 become 0x100000005. Splitting it again afterwards serves
        // reading and leaves the fields unchanged when writing.
        UInt64 uid = (UInt64)m_TextureUID[0] | ((UInt64)m_TextureUID[1] << 32);
        transfer.Transfer(uid, "m_SubstanceTextureUID");
        m_TextureUID[0] = (UInt32)uid;
        m_TextureUID[1] = (UInt32)(uid >> 32);
        transfer.Transfer(m_Type, "Type");
        transfer.Transfer(m_AlphaSource, "AlphaSource");
        transfer.Transfer(m_Format, "Format");
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_BakedData, "m_BakedData");
        // The byte array can end at any offset, so the stream is aligned before the integers that
        // follow.
        transfer.Align();
        transfer.Transfer(m_BakedParameters, "m_BakedParameters");
        transfer.Transfer(m_UsageMode, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        if (m_Format > 1)
            m_Format = 0;
    }
}

QUARN_IMPLEMENT_SERIALIZE(ProceduralTexture)
