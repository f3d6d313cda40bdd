/*
 * Implements the checks and lookups around the loaded player settings. The settings object is
 * fetched from its manager slot on each call, while linear colour support is a separate flag set
 * from outside. GetActiveColorSpace combines the two.
 */
#include "player/PlayerSettings.h"

#include "core/EngineClasses.h"
#include "core/serialize/ConversionRegistry.h"
#include "foundation/Log.h"

namespace
{
bool g_LinearColorSpaceSupported;

int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}
}

// Older data files name the web screen size "defaultWebScreenWidth" and "defaultWebScreenHeight".
void PlayerSettings::InitializeClass()
{
    RegisterFieldNameConversion("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterFieldNameConversion("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
}

PlayerSettings::PlayerSettings(MemoryLabel label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), iPhoneBundleIdentifier("com.Company.ProductName")
{
}

// Neither result, 0 nor 6, is itself a legacy value, so running this again on converted data
// changes nothing.
void PlayerSettings::ConvertLegacyTargetResolution()
{
    if (targetResolution == 2)
        targetResolution = 0;
    else if (targetResolution == 1)
        targetResolution = 6;
}

void PlayerSettings::CheckConsistency()
{
    // Out-of-range data moves to the nearest bound: 7 becomes 2 and -1 becomes 0.
    m_RenderingPath = Clamp(m_RenderingPath, 0, 2);
    m_ActiveColorSpace = Clamp(m_ActiveColorSpace, 0, 1);
}

bool PlayerSettings::GetAutorotationAllowed(int orientation) const
{
    switch (orientation)
    {
        case 0:
            return allowedAutorotateToPortrait;
        case 1:
            return allowedAutorotateToPortraitUpsideDown;
        case 2:
            return allowedAutorotateToLandscapeRight;
        case 3:
            return allowedAutorotateToLandscapeLeft;
        default:
            ErrorString("orientation out of range");
            return false;
    }
}

PlayerSettings* GetPlayerSettingsPtr()
{
    // The cast is unchecked and relies on this slot holding a PlayerSettings or null.
    return static_cast<PlayerSettings*>(GetManagerPtrAt(kPlayerSettingsManager));
}

PlayerSettings& GetPlayerSettings()
{
    return *GetPlayerSettingsPtr();
}

void SetLinearColorSpaceSupported(bool supported)
{
    g_LinearColorSpaceSupported = supported;
}

int GetActiveColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr)
        return -1;
    // With m_ActiveColorSpace at 1, the answer is 0 until support is reported and 1 afterwards.
    return g_LinearColorSpaceSupported ? settings->m_ActiveColorSpace : 0;
}

QUARN_IMPLEMENT_SERIALIZE(PlayerSettings)
QUARN_IMPLEMENT_ENGINE_CLASS(PlayerSettings, &PlayerSettings::InitializeClass, nullptr, nullptr);
