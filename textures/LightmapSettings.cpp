/*
 * Holds the level's lightmap list together with a parallel cache of GPU texture IDs, where entry i
 * of one belongs to entry i of the other. Loading, replacing and appending all end in
 * RefreshLightmapTextureIDs, and new code that changes the list must do the same or the two drift
 * apart.
 */
#include "textures/LightmapSettings.h"

#include "core/ClassRegistry.h"
#include "core/EngineClasses.h"
#include "foundation/Log.h"
#include "foundation/StringUtils.h"
#include "textures/Texture2D.h"

// Mode 1 alone does not turn on dual lightmaps in forward rendering; the flag, false here, is
// needed as well.
LightmapSettings::LightmapSettings(MemoryLabel label, ObjectCreationMode mode)
    : LevelGameManager(label, mode), m_TextureIDs(kMemRenderer), m_Lightmaps(kMemRenderer), m_LightmapsMode(1),
      m_BakedColorSpace(0), m_UseDualLightmapsInForward(false)
{
}

LightmapSettings::~LightmapSettings() = default;

void LightmapSettings::OnAfterLoad(AwakeFromLoadMode mode)
{
    Super::OnAfterLoad(mode);
    RefreshLightmapTextureIDs();
}

namespace
{
TextureID GpuNameOf(const PPtr<Texture2D>& reference)
{
    Texture2D* texture = reference.Dereference();
    return texture != nullptr ? texture->GetTextureID() : TextureID();
}
}  // namespace

void LightmapSettings::RefreshLightmapTextureIDs()
{
    m_TextureIDs.clear();
    m_TextureIDs.resize_initialized(m_Lightmaps.size());
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        m_TextureIDs[i].lightmap = GpuNameOf(m_Lightmaps[i].m_Lightmap);
        m_TextureIDs[i].indirect = GpuNameOf(m_Lightmaps[i].m_IndirectLightmap);
        m_TextureIDs[i].third = GpuNameOf(m_Lightmaps[i].m_ThirdLightmap);
    }
}

void LightmapSettings::SetLightmaps(const dynamic_array<LightmapData>& lightmaps)
{
    // The entries are taken as passed, third reference included, whereas AddLevelLightmaps clears
    // it.
    m_Lightmaps.assign(lightmaps.begin(), lightmaps.end());
    RefreshLightmapTextureIDs();
}

void LightmapSettings::AddLevelLightmaps(const dynamic_array<LightmapData>& lightmaps)
{
    const int n = (int)m_Lightmaps.size();
    int a = (int)lightmaps.size();
    if (n + a > kMaxLightmaps)
    {
        // With 250 lightmaps loaded and 10 to add, 260 exceeds 254 and 4 still fit. A list already
        // at or past the limit gives 0, not a negative count.
        const int fitting = kMaxLightmaps - n > 0 ? kMaxLightmaps - n : 0;
        const EngineString message = FormatString(
            "Can't append %i lightmaps, since that would exceed the %i lightmaps limit. Appending only %i lightmaps. "
            "Objects that use lightmaps past that limit won't get proper lightmaps.",
            a, kMaxLightmaps, fitting);
        LogMessage(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, 0, 0);
        a = fitting;
    }
    if (a <= 0)
        return;
    // Existing entries keep their indices. The added level's lightmap i becomes n + i, so its
    // renderers need their indices shifted by the old count.
    m_Lightmaps.resize_initialized(n + a);
    for (int i = 0; i < a; ++i)
    {
        m_Lightmaps[n + i] = lightmaps[i];
        m_Lightmaps[n + i].m_ThirdLightmap = PPtr<Texture2D>();
    }
    RefreshLightmapTextureIDs();
}

LightmapSettings* GetLightmapSettingsPtr()
{
    return static_cast<LightmapSettings*>(GetManagerPtrAt(kLightmapSettingsManager));
}

Texture2D* Texture2DDynamicCast(Object* object)
{
    // The test goes by class ID and accepts derived classes, so a Cubemap passes too.
    return object != nullptr && IsDerivedFrom(object->GetClassID(), Texture2D::kClassID)
               ? static_cast<Texture2D*>(object)
               : nullptr;
}

QUARN_IMPLEMENT_SERIALIZE(LightmapSettings)
QUARN_IMPLEMENT_ENGINE_CLASS(LightmapSettings, nullptr, nullptr, nullptr);
