#include "shell/Classes/iPhone/HardwareStats.h"

#include <cstdio>

#include "foundation/CommandLine.h"
#include "foundation/PrefBool.h"
#include "foundation/StringUtils.h"
#include "foundation/SystemInfo.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/screen/ScreenManager.h"
#include "platform/app/HostBundle.h"
#include "platform/app/HostMD5.h"
#include "shell/Classes/iPhone/DeviceInfo.h"
#include "shell/Classes/iPhone/ScreenManagerIPhone.h"
#include "player/BuildSettings.h"
#include "player/PlayerSettings.h"
#include "player/WWW.h"

namespace
{
const char kStatsEngineVersion[] = "4.3.3f1";

bool IsReservedFormCharacter(unsigned char c)
{
    switch (c)
    {
    case '@': case '&': case ';': case ':': case '<': case '>': case '=': case '?':
    case '"': case '\'': case '/': case '\\': case '!': case '#': case '%': case '+':
        return true;
    default:
        return false;
    }
}

std::string InfoText(const char* key)
{
    const HostValue& value = HostBundle::Main().ObjectForInfoDictionaryKey(key);
    return value.IsString() ? value.String() : std::string();
}
}

std::string EscapeFormValue(const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text)
    {
        if (c == ' ')
            out.push_back('+');
        else if (c < 32 || c > 126 || IsReservedFormCharacter(c))
        {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
        else
            out.push_back((char)c);
    }
    return out;
}

std::string ShortenGfxVersion(const std::string& version, const std::string& driver)
{
    if (driver.empty())
        return version;
    const size_t at = version.find(driver);
    if (at == std::string::npos || at < 2)
        return version;
    return version.substr(0, at - 1) + version.substr(at + driver.size());
}

uint32_t HardwareStatsFlags(bool nativeDepthTextures, bool nativeShadowMaps)
{
    uint32_t flags = (1u << 6) | (1u << 7) | (1u << 11);
    if (nativeDepthTextures)
        flags |= 1u << 24;
    if (nativeShadowMaps)
        flags |= 1u << 25;
    return flags;
}

std::string BuildHardwareStatsBody(const HardwareStatsValues& v, const std::string& salt)
{
    const std::string version = ShortenGfxVersion(v.gfxVersion, v.gfxDriver);
    const std::string hashed = salt + v.uuid + v.os + v.cpu + v.gfxName + v.gfxVendor + version;
    uint8_t digest[16];
    HostComputeMD5(hashed.data(), hashed.size(), digest);
    const EngineString hash = BytesToHexString(digest, sizeof(digest));
    char screen[64];
    std::snprintf(screen, sizeof(screen), "%u x %u", v.screenWidth, v.screenHeight);

    std::string body;
    auto pair = [&body](const char* key, const std::string& value) {
        body += body.empty() ? "" : "&";
        body += key;
        body += '=';
        body += EscapeFormValue(value);
    };
    pair("os", v.os);
    pair("cpu", v.cpu);
    pair("gfxname", v.gfxName);
    pair("gfxvendor", v.gfxVendor);
    pair("gfxversion", version);
    pair("gfxdriver", v.gfxDriver);
    pair("cpucount", std::to_string(v.cpuCount));
    pair("ram", std::to_string(v.ram));
    pair("vram", std::to_string((int)v.vram));
    pair("screen", screen);
    pair("platform", "8");
    pair("flags", std::to_string(HardwareStatsFlags(v.nativeDepthTextures, v.nativeShadowMaps)));
    pair("hash", std::string(hash.c_str()));
    pair("appId", v.appId);
    // These four went out unescaped, so an "&" in one broke the form: every value is escaped.
    pair("uuid", v.uuid);
    pair("model", v.model);
    if (v.adid)
        pair("adid", *v.adid);
    pair("adtrack", v.adTracking ? "1" : "0");
    pair("quarn", kStatsEngineVersion);
    pair("build", v.build);
    return body;
}

bool SendHardwareStatsReport(WWW** slot, const HardwareStatsValues& values, const HardwareStatsSettings& settings)
{
    if (!settings.interactive || !settings.enabled || settings.host.empty() || GetPrefBool("StatsDone", false))
        return false;
    // Stored before anything is gathered or sent: a report that fails is never tried again.
    SetPrefBool("StatsDone", true);
    const std::string body = BuildHardwareStatsBody(values, settings.salt);
    WWW::HeaderMap headers;
    headers["Content-Type"] = "application/x-www-form-urlencoded";
    const std::string url = "http://" + settings.host + "/HWStats.cgi";
    *slot = WWW::Create(url.c_str(), (const uint8_t*)body.data(), (int)body.size(), headers, false, 0, 0);
    return true;
}

void HardwareStatsReport(WWW** slot)
{
    HardwareStatsSettings settings;
    settings.host = InfoText("QuarnStatsHost");
    settings.salt = InfoText("QuarnStatsSalt");
    settings.interactive = IsInteractiveSession();
    PlayerSettings* player = TryGetPlayerSettings();
    settings.enabled = player != nullptr && player->enableHWStatistics;
    // Nothing is gathered when nothing will be sent.
    if (!settings.interactive || !settings.enabled || settings.host.empty() || GetPrefBool("StatsDone", false))
        return;

    HardwareStatsValues v;
    v.os = GetSystemDescription();
    v.cpu = GetProcessorArchitecture();
    v.gfxName = gGraphicsCaps.rendererString;
    v.gfxVendor = gGraphicsCaps.vendorString;
    v.gfxVersion = gGraphicsCaps.versionString;
    v.gfxDriver = gGraphicsCaps.driverVersionString;
    v.cpuCount = GetProcessorCount();
    v.ram = GetPhysicalMemoryMB();
    v.vram = gGraphicsCaps.videoMemoryMB;
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        v.screenWidth = (unsigned)screen->GetWidth();
        v.screenHeight = (unsigned)screen->GetHeight();
    }
    v.nativeDepthTextures = gGraphicsCaps.hasDepthTexture;
    v.nativeShadowMaps = gGraphicsCaps.hasShadowSamplers;
    v.appId = player->iPhoneBundleIdentifier.c_str();
    v.uuid = GetDeviceUniqueIdentifier();
    v.model = GetDeviceModel();
    if (const char* adid = GetAdvertisingIdentifier())
        v.adid = adid;
    v.adTracking = IsAdvertisingTrackingEnabled();
    if (BuildSettings* build = TryGetBuildSettings())
        v.build = build->m_Version.c_str();
    SendHardwareStatsReport(slot, v, settings);
}
