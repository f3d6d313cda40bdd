#pragma once

#include <cstdint>
#include <optional>
#include <string>

class WWW;

// The one-time hardware statistics report: an HTTP form POST of the device's and graphics
// hardware's description to "/HWStats.cgi" of the statistics host, sent once per installation
// (the preference "StatsDone") during engine start-up and never waited for. The host and the
// hash salt are settings of the bundle's information file ("QuarnStatsHost", "QuarnStatsSalt"),
// unset by default: without a host nothing is sent, so the device identifiers reach only a host
// the build names.

struct HardwareStatsValues
{
    std::string os, cpu;
    std::string gfxName, gfxVendor, gfxVersion, gfxDriver;
    int cpuCount = 0;
    int ram = 0;
    float vram = 0.0f;
    unsigned screenWidth = 0, screenHeight = 0;
    bool nativeDepthTextures = false, nativeShadowMaps = false;
    std::string appId, uuid, model;
    std::optional<std::string> adid;
    bool adTracking = false;
    std::string build = "0.0.0";
};

struct HardwareStatsSettings
{
    std::string host;  // empty: nothing is sent
    std::string salt;
    bool interactive = true;
    bool enabled = true;  // the player settings' enableHWStatistics
};

// Form escaping of one value: a blank becomes "+"; bytes below 32 or above 126 and the sixteen
// characters @ & ; : < > = ? " ' / \ ! # % + become "%" and two lower-case hex digits.
std::string EscapeFormValue(const std::string& text);
// The version text without the driver text and the character before it, when the driver text
// occurs at position 2 or later.
std::string ShortenGfxVersion(const std::string& version, const std::string& driver);
// Bits 6, 7 and 11, plus 24 for native depth textures and 25 for native shadow maps.
uint32_t HardwareStatsFlags(bool nativeDepthTextures, bool nativeShadowMaps);
// The form body, in its fixed order; every value is escaped (plain values stay as they are).
std::string BuildHardwareStatsBody(const HardwareStatsValues& values, const std::string& salt);

// The gate (interactive session, statistics enabled, a host set, "StatsDone" not yet true), then
// "StatsDone" = yes, then the POST; the request goes to `*slot`, which is untouched when nothing
// is sent. True when a request was sent.
bool SendHardwareStatsReport(WWW** slot, const HardwareStatsValues& values, const HardwareStatsSettings& settings);
// The same with the values and settings of the running engine (engine start-up).
void HardwareStatsReport(WWW** slot);
