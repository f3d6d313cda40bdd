#pragma once

#include "core/ClassIDs.h"
#include "core/NamedObject.h"
#include "core/serialize/SerializeMacros.h"
#include "gfx/device/GfxDeviceTypes.h"
#include "gfx/shader/BindableTexture.h"

// The base of every texture asset: the GPU texture name, the serialized sampler settings, the
// colour-space and usage values handed to the device at upload, the UV-scale and texel-size pairs
// shaders read, and the list of texture environments that reference the texture. It also holds
// the process-wide sampler policy the quality settings drive: the anisotropic filtering mode with
// its limits and the mip skip limit. Main thread (the texture name may be made on any thread).

// Sampler settings stored with every texture (four 32-bit fields in this order).
struct GLTextureSettings
{
    SInt32 m_FilterMode;  // 0 point, 1 bilinear, 2 trilinear
    SInt32 m_Aniso;       // requested anisotropy; 0 none
    float m_MipBias;      // handed to the texture environments, not to the sampler
    SInt32 m_WrapMode;    // 0 repeat, 1 clamp

    GLTextureSettings() { Reset(); }
    void Reset();
    // Clamps the filter mode into 0..2 and the wrap mode into 0..1.
    void CheckConsistency();
    // The anisotropy the sampler gets under the current global limits.
    int EffectiveAniso() const;
    // SetTextureParams on the current device.
    void Apply(TextureID texture, int dimension, bool hasMips, int colorSpace) const;

    static const char* GetTypeString() { return "GLTextureSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};

class Texture : public NamedObject, public Glimmer::BindableTexture
{
public:
    QUARN_CLASS_PREAMBLE(Texture, NamedObject)

    Texture(MemoryLabel label, ObjectCreationMode mode);
    ~Texture() override;

    // Returns the texture name to the device and detaches every environment.
    bool MainThreadCleanup() override;
    void CheckConsistency() override;
    void ResetDefaults() override;
    bool HasNoObjectReferences() const override { return true; }

    // ----- What every concrete texture provides.
    virtual int DimensionCode() const = 0;
    virtual bool CopyImageOut(const struct ImageView& dest, int imageIndex) = 0;
    virtual TextureID GetUnscaledGpuName() const { return m_TexID; }
    virtual int PixelDataWidth() const = 0;
    virtual int PixelDataHeight() const = 0;
    int GetGLWidth() const override { return PixelDataWidth(); }
    int GetGLHeight() const override { return PixelDataHeight(); }
    virtual bool HasMipChain() const = 0;
    virtual int MipLevelCount() const = 0;
    // Sampler settings to the device, then the mip bias to the users.
    virtual void ApplySettings();
    virtual void DropGpuCopy(bool forceUnloadAll) = 0;
    virtual void RecreateGpuCopy() = 0;

    // ----- BindableTexture
    TextureID GetTextureID() const override { return m_TexID; }
    int GetDimension() const override { return DimensionCode(); }
    float GetUVScaleX() const override { return m_UVScaleX; }
    float GetUVScaleY() const override { return m_UVScaleY; }
    float GetTexelSizeX() const override { return m_TexelSizeX; }
    float GetTexelSizeY() const override { return m_TexelSizeY; }
    UInt32 GetUploadHandle() const override { return (UInt32)m_TexID.m_ID; }
    void AttachTexEnv(Glimmer::TexEnv* env) override { m_Users.Attach(this, env); }
    void DetachTexEnv(Glimmer::TexEnv* env, int index) override { m_Users.Detach(this, env, index); }
    int GetTexEnvUserCount() const { return m_Users.Size(); }

    // ----- Settings. Each setter does nothing for an unchanged value, else stores and applies.
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettings() { return m_TextureSettings; }
    void SetFilterMode(int mode);
    void SetWrapMode(int mode);
    void SetLodBias(float bias);
    void SetUploadUsage(int usage);
    void SetSourceColorSpace(int colorSpace);
    void SetSourceColorSpaceQuiet(int colorSpace) { m_ColorSpace = colorSpace; }
    int GetUploadUsage() const { return m_UsageMode; }
    int GetSourceColorSpace() const { return m_ColorSpace; }
    // m_ColorSpace while the project's active colour space is linear, else 0.
    int ColorSpaceForDevice() const;
    void SetUVScale(float x, float y) { m_UVScaleX = x; m_UVScaleY = y; }
    void SetTexelSize(float x, float y) { m_TexelSizeX = x; m_TexelSizeY = y; }

    void PushMipBiasToUsers();
    void PushUVScaleToUsers();

    // ----- Global policy.
    static void SetAnisotropicFilteringMode(int mode, bool force = false);
    static int GetAnisotropicFilteringMode();
    static void SetMipSkipLimit(int limit, bool reloadTextures);
    static int GetMipSkipLimit();
    // For every live texture (sorted by instance ID): drop the GPU copy when unloading, recreate it
    // when loading.
    static void ReuploadAll(bool unload, bool load, bool forceUnloadAll);

protected:
    GLTextureSettings m_TextureSettings;
    TextureID m_TexID;
    SInt32 m_UsageMode = 0;
    SInt32 m_ColorSpace = 0;
    float m_UVScaleX = 1.0f, m_UVScaleY = 1.0f;
    float m_TexelSizeX = 1.0f, m_TexelSizeY = 1.0f;
    Glimmer::TexEnvUserList m_Users;
};

// A new GPU texture name from the device; none (0) while no device exists (the data builder makes
// textures only to write them).
TextureID CreateTextureIDIfDevice();

void SetGlobalAnisoLimits(int minAniso, int maxAniso);
void GetGlobalAnisoLimits(int& minAniso, int& maxAniso);

// Installs the textures' answers in the lower layers' seams: the quality settings' anisotropy and
// texture limit, the device's texture reload hook and the default-texture hook. Runs with the
// texture class's initialisation.
void InstallTextureSeams();
