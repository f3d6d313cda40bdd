#pragma once

#include <cstdint>

#include "core/ClassIDs.h"
#include "core/GameManager.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "foundation/DynamicArray.h"
#include "gfx/device/GfxDeviceTypes.h"

class Texture2D;

// The lightmaps of the loaded level (class 157, level manager slot 20): the texture pairs that
// renderers pick by lightmap index, the lighting mode and the scene's light-probe set. Replaced
// when a level loads, extended when a level is added on top. The render loops read the cache of
// GPU texture IDs, rebuilt only after load and after lightmaps are added: a texture loaded or
// replaced later is not seen before that. Main thread only.

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;
    PPtr<Texture2D> m_ThirdLightmap;  // not stored; empty in every entry made here

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Lightmap, "m_Lightmap");
        transfer.Transfer(m_IndirectLightmap, "m_IndirectLightmap");
    }
};

// The reference to the light-probe set: stored and written like every reference; this player
// registers no light-probe class, so it never resolves.
struct LightProbesPPtr
{
    int32_t m_InstanceID = 0;
    bool IsNull() const { return m_InstanceID == 0; }
    static const char* GetTypeString() { return "PPtr<LightProbes>"; }
    static constexpr size_t kMinByteSize = 8;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferPPtr(m_InstanceID);
    }
};

// GPU names of one lightmap entry; 0 for an empty or unresolved reference.
struct LightmapTextureIDs
{
    TextureID lightmap;
    TextureID indirect;
    TextureID third;
};

class LightmapSettings : public LevelGameManager
{
public:
    QUARN_CLASS_PREAMBLE(LightmapSettings, LevelGameManager)
    // The most lightmaps a level can have: index 255 means "no lightmap".
    static constexpr int kMaxLightmaps = 254;

    LightmapSettings(MemoryLabel label, ObjectCreationMode mode);
    ~LightmapSettings() override;

    // Rebuilds the texture-ID cache.
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    QUARN_DECLARE_SERIALIZE(LightmapSettings)

    void RefreshLightmapTextureIDs();
    // Appends an additively loaded level's lightmaps; past the limit only those that fit, with an
    // error naming the three counts.
    void AddLevelLightmaps(const dynamic_array<LightmapData>& lightmaps);
    // m_UseDualLightmapsInForward in mode 1, else false.
    bool DualLightmapsForwardActive() const { return m_LightmapsMode == 1 && m_UseDualLightmapsInForward; }
    // Always null: no light-probe class exists in this player.
    Object* ResolveLightProbes() const { return nullptr; }

    const LightmapTextureIDs* GetLightmapTextureIDs() const { return m_TextureIDs.data(); }
    int GetLightmapTextureIDCount() const { return (int)m_TextureIDs.size(); }
    const dynamic_array<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    void SetLightmaps(const dynamic_array<LightmapData>& lightmaps);
    int GetLightmapsMode() const { return m_LightmapsMode; }
    void SetLightmapsMode(int mode) { m_LightmapsMode = mode; }
    bool GetUseDualLightmapsInForward() const { return m_UseDualLightmapsInForward; }
    void SetUseDualLightmapsInForward(bool v) { m_UseDualLightmapsInForward = v; }
    int GetBakedColorSpace() const { return m_BakedColorSpace; }

private:
    dynamic_array<LightmapTextureIDs> m_TextureIDs;
    LightProbesPPtr m_LightProbes;
    dynamic_array<LightmapData> m_Lightmaps;
    SInt32 m_LightmapsMode;
    SInt32 m_BakedColorSpace;
    bool m_UseDualLightmapsInForward;
};

template <class TransferFunction>
void LightmapSettings::Transfer(TransferFunction& transfer)
{
    // The manager bases add no fields.
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Transfer(m_LightmapsMode, "m_LightmapsMode");
    transfer.Transfer(m_BakedColorSpace, "m_BakedColorSpace");
    transfer.Transfer(m_UseDualLightmapsInForward, "m_UseDualLightmapsInForward");
    transfer.Align();
}

// The level's manager (slot 20), or null.
LightmapSettings* GetLightmapSettingsPtr();

// The object when its class is Texture2D or derives from it, else null.
Texture2D* Texture2DDynamicCast(Object* object);
