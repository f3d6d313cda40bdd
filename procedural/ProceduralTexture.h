#pragma once

#include <vector>

#include "procedural/SubstanceCommon.h"
#include "textures/Texture.h"

class ProceduralMaterial;

// Width, height, mip levels and texture format of a stored image (60: none).
struct TextureParameters
{
    SInt32 width = 0;
    SInt32 height = 0;
    SInt32 mipLevels = 0;
    SInt32 textureFormat = 60;

    static const char* GetTypeString() { return "TextureParameters"; }
    static constexpr size_t kMinByteSize = 16;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};

// A reference to a procedural object by instance ID, typed for the type tree. The procedural
// classes are not in the class registry, so these references resolve by the object's own class ID.
template <int ClassID>
struct ProceduralPPtr
{
    int32_t instanceID = 0;

    static const char* GetTypeString();
    static constexpr size_t kMinByteSize = 8;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(instanceID);
    }
};

// The live object of the ID when its class is ClassID: the map, then a load (threaded: the
// thread-safe resolver). Null otherwise.
Object* ResolveProceduralObject(int32_t instanceID, int classID, bool threaded);

// One output image of a procedural material: shows its baked image or a 1 × 1 placeholder until
// generated images arrive, and keeps a readable copy of the top level when the material asks.
class ProceduralTexture : public Texture
{
public:
    static constexpr int kClassID = 186;
    typedef Texture Super;

    enum Flags
    {
        kFlagAlteredByInput = 1 << 0,
        kFlagUploaded = 1 << 1,
        kFlagRebindInMaterial = 1 << 2,
    };
    enum State
    {
        kStateNothing = 0,
        kStatePlaceholder = 1,
        kStateBaked = 3,
        kStateGenerated = 4,
    };

    ProceduralTexture(MemoryLabel label, ObjectCreationMode mode);
    ~ProceduralTexture() override;

    // Allocated under the label, registered, reset and brought up with the after-load mode.
    static ProceduralTexture* Create(AwakeFromLoadMode mode, MemoryLabel label = kMemBaseObject);
    // A new output of `material` with the source's identifiers, type, alpha source, format, name
    // and usage; it replaces the source's GPU texture in the material's properties on its first
    // generated image.
    static ProceduralTexture* CloneFrom(const ProceduralTexture& source, ProceduralMaterial* material);

    int GetClassID() const override { return kClassID; }
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void OnAfterLoadThreaded() override;
    bool HasNoObjectReferences() const override { return false; }
    QUARN_DECLARE_SERIALIZE(ProceduralTexture)

    int DimensionCode() const override { return kTexDim2D; }
    bool CopyImageOut(const ImageView&, int) override { return false; }
    int PixelDataWidth() const override { return m_Uploaded.width; }
    int PixelDataHeight() const override { return m_Uploaded.height; }
    bool HasMipChain() const override { return m_Uploaded.mipLevels != 1; }
    int MipLevelCount() const override { return m_Uploaded.mipLevels; }
    void DropGpuCopy(bool forceUnloadAll) override;
    void RecreateGpuCopy() override;

    // Uploads a generated image (a mip count of 0 becomes the full chain in the image).
    void UploadGeneratedImage(GeneratedImage& image);
    void UploadPlaceholder();
    // The baked image by its parameters; a blob too short for them is refused (logged) and the
    // placeholder shown instead.
    void UploadStoredImage();
    void RebindInMaterial();

    void SetSubstanceTextureUID(UInt32 identifier) { m_TextureUID[0] = identifier; }
    UInt32 GetSubstanceTextureUID() const { return m_TextureUID[0]; }
    UInt32 GetGraphIdentifier() const { return m_TextureUID[1]; }
    void SetGraphIdentifier(UInt32 identifier) { m_TextureUID[1] = identifier; }
    UInt32 GetSelectedIdentifier() const { return m_SelectedIdentifier; }
    void SetSelectedIdentifier(UInt32 identifier) { m_SelectedIdentifier = identifier; }

    void SetMaterialIfUnset(ProceduralMaterial* material);
    // Clears the cached material when it is this one (the material is being destroyed).
    void ForgetMaterial(ProceduralMaterial* material)
    {
        if (m_Material == material)
            SetCachedMaterial(nullptr);
    }
    // Resolves and caches the material when it is not cached.
    ProceduralMaterial* GetMaterial();
    // The cached material while it is alive (it leaves the instance-ID map before it is destroyed).
    ProceduralMaterial* GetCachedMaterial() const;
    void SetMaterialReference(int32_t instanceID) { m_SubstanceMaterial.instanceID = instanceID; }
    int32_t GetMaterialReference() const { return m_SubstanceMaterial.instanceID; }
    void ResetUploadedParameters();

    SInt32 GetType() const { return m_Type; }
    void SetType(SInt32 type) { m_Type = type; }
    SInt32 GetAlphaSource() const { return m_AlphaSource; }
    void SetAlphaSource(SInt32 alphaSource) { m_AlphaSource = alphaSource; }
    SInt32 GetFormat() const { return m_Format; }
    // Stores the output format (above 1 reads as 0) and the texture format that follows from it.
    void SetFormat(SInt32 format);
    SInt32 GetTextureFormat() const { return m_TextureFormat; }
    UInt8 GetFlags() const { return m_Flags; }
    void SetFlags(UInt8 flags) { m_Flags = flags; }
    int GetState() const { return m_State; }
    const TextureParameters& GetUploadedParameters() const { return m_Uploaded; }
    const std::vector<UInt8>& GetBakedData() const { return m_BakedData; }
    const TextureParameters& GetBakedParameters() const { return m_BakedParameters; }
    void SetBakedImage(const std::vector<UInt8>& data, const TextureParameters& parameters);
    TextureID GetSourceTextureID() const { return m_SourceTextureID; }

private:
    // Deletes the GPU texture when one was uploaded.
    void Unload();
    void ApplyFormat();
    void SetCachedMaterial(ProceduralMaterial* material);

    ProceduralPPtr<185> m_SubstanceMaterial;
    ProceduralMaterial* m_Material = nullptr;
    int32_t m_MaterialInstanceID = 0;  // the cached material's, to tell it is still the same object
    UInt32 m_TextureUID[2] = {0, 0};
    UInt32 m_SelectedIdentifier = 0;
    SInt32 m_Type = 0;
    SInt32 m_AlphaSource = 0;
    UInt8 m_Flags = 0;
    SInt32 m_State = kStateNothing;
    SInt32 m_Format = 0;
    SInt32 m_TextureFormat = 33;
    TextureParameters m_Uploaded;
    std::vector<UInt8> m_BakedData;
    TextureParameters m_BakedParameters;
    TextureID m_SourceTextureID;
};
