/*
 * Answers questions about the emulated handset and the machine under it. LoadFacts starts from
 * defaults, takes a language from LANG and then lets Device.cfg override field by field; Current()
 * does this once and keeps the result. Reachability and the link-layer address use a configured
 * fact when there is one and otherwise inspect the host's network interfaces. The memory and
 * processor queries ask the OS directly and ignore the facts.
 */
#include "platform/app/HostDevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include "platform/app/HostBundle.h"
#include "platform/app/HostValue.h"

namespace
{
// "pt_BR.UTF-8" → "pt-BR"; "C" and "POSIX" give nothing.
std::string LanguageFromLocale(const char* locale)
{
    if (locale == nullptr || *locale == '\0')
        return std::string();
    std::string text(locale);
    // Cuts the encoding or the modifier, whichever comes first: "de_DE@euro" becomes "de_DE".
    const size_t dot = text.find_first_of(".@");
    if (dot != std::string::npos)
        text.resize(dot);
    // Tested after the cut, so that "C.UTF-8" counts as "C" too.
    if (text == "C" || text == "POSIX" || text.empty())
        return std::string();
    for (char& c : text)
        if (c == '_')
            c = '-';
    return text;
}

// Reads six hexadecimal numbers separated by colons; text after the sixth is ignored. On a value
// above 255 the output has already been resized and partly filled, so callers use it only when the
// result is true.
bool ParseMac(const std::string& text, std::vector<uint8_t>& out)
{
    unsigned b[6];
    if (std::sscanf(text.c_str(), "%x:%x:%x:%x:%x:%x", &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]) != 6)
        return false;
    out.assign(6, 0);
    for (int i = 0; i < 6; ++i)
    {
        if (b[i] > 255)
            return false;
        out[i] = (uint8_t)b[i];
    }
    return true;
}

// The screen a Device.cfg may describe: each side 16 to 8192 points, a scale of 1 to 4 (the
// handsets' 1, 2 and 3 and a little beyond), at most 16384 pixels a side (GL's largest surfaces).
// Anything else (NaN, infinities, 1e30, 0.001, 0, negatives) would leave the player with a frame
// it cannot draw or a surface it cannot make.
constexpr float kMinScreenPoints = 16.0f;
constexpr float kMaxScreenPoints = 8192.0f;
constexpr float kMinScreenScale = 1.0f;
constexpr float kMaxScreenScale = 4.0f;
// A separate limit, because sides and scale can each be in range while their product is not: 8192
// at scale 2 gives exactly 16384 and passes, 8192 at scale 3 gives 24576 and is refused.
constexpr float kMaxScreenPixels = 16384.0f;

bool InRange(float v, float lo, float hi)
{
    return std::isfinite(v) && v >= lo && v <= hi;
}

// "WxH" or "WxH@S", the whole text. False (facts unchanged) for another text or a value out of
// range, with the reason in `error`.
bool ParseScreen(const std::string& text, HostDeviceFacts& facts, std::string& error)
{
    float w = 0, h = 0, s = 1;
    int end = -1;
    // %n stores how many characters were read so far, once after the height and again after the
    // scale. "320x480" ends at 7 with the scale left at 1, and "320x480@2" ends at 9. For
    // "320x480@" the end stays 7 while the text has 8 characters, so the comparison with the size
    // refuses it.
    int n = std::sscanf(text.c_str(), "%fx%f%n@%f%n", &w, &h, &end, &s, &end);
    if (n < 2 || end < 0 || (size_t)end != text.size())
    {
        error = "is not WIDTHxHEIGHT or WIDTHxHEIGHT@SCALE";
        return false;
    }
    if (!InRange(w, kMinScreenPoints, kMaxScreenPoints) || !InRange(h, kMinScreenPoints, kMaxScreenPoints) ||
        !InRange(s, kMinScreenScale, kMaxScreenScale) || w * s > kMaxScreenPixels || h * s > kMaxScreenPixels)
    {
        error = "is out of range (16 to 8192 points a side, a scale of 1 to 4, at most 16384 pixels a side)";
        return false;
    }
    // Written only after every check passed, so a refused text cannot leave a half-changed screen.
    facts.screenWidth = w;
    facts.screenHeight = h;
    facts.screenScale = s;
    return true;
}
}

HostDevice& HostDevice::Current()
{
    static HostDevice device;
    return device;
}

// HostHomeFolder applies the command line before it answers, so a home given there decides which
// Device.cfg is read.
HostDevice::HostDevice() : m_Facts(LoadFacts(HostHomeFolder() + "/Device.cfg"))
{
}

HostDeviceFacts HostDevice::LoadFacts(const std::string& configPath)
{
    HostDeviceFacts facts;
    const std::string fromLocale = LanguageFromLocale(std::getenv("LANG"));
    // Without a "languages" key the list therefore has exactly one entry.
    facts.languages.push_back(fromLocale.empty() ? "en" : fromLocale);

    HostDictionary config;
    if (!ReadHostConfigFile(configPath, config))
        return facts;
    // An absent key leaves the default in place. A value not stored as a string becomes text
    // through IntValue, as a whole number.
    auto text = [&](const char* key, std::string& field) {
        auto it = config.find(key);
        if (it != config.end())
            field = it->second.IsString() ? it->second.String() : std::to_string(it->second.IntValue());
    };
    text("systemName", facts.systemName);
    text("systemVersion", facts.systemVersion);
    text("model", facts.model);
    text("machine", facts.machine);
    if (auto it = config.find("identifierForVendor"); it != config.end())
        facts.identifierForVendor = it->second.String();
    if (auto it = config.find("userInterfaceIdiom"); it != config.end())
        facts.userInterfaceIdiom = it->second.IntValue();
    if (auto it = config.find("respondsToIdentifierForVendor"); it != config.end())
        facts.respondsToIdentifierForVendor = it->second.BoolValue();
    if (auto it = config.find("advertisingIdentifier"); it != config.end())
    {
        // The key's presence alone turns the framework on, even with an empty identifier.
        facts.hasAdvertisingFramework = true;
        facts.advertisingIdentifier = it->second.String();
    }
    if (auto it = config.find("advertisingTrackingEnabled"); it != config.end())
        facts.advertisingTrackingEnabled = it->second.BoolValue();
    if (auto it = config.find("languages"); it != config.end())
    {
        // The configured list replaces the LANG entry rather than adding to it; an empty value
        // leaves no languages at all.
        facts.languages.clear();
        if (it->second.IsArray())
            for (const HostValue& v : it->second.Array())
                facts.languages.push_back(v.String());
        else if (!it->second.String().empty())
            facts.languages.push_back(it->second.String());
    }
    // A configured 0 differs from an absent key: it reports no connection, while absence makes
    // GetReachabilityFlags look at the interfaces.
    if (auto it = config.find("reachabilityFlags"); it != config.end())
        facts.reachabilityFlags = (uint32_t)it->second.IntValue();
    if (auto it = config.find("screen"); it != config.end())
    {
        // A bare number ("screen = 1e30") reads as one: shown as such, and refused.
        std::string screen = it->second.String();
        double number = 0.0;
        if (!it->second.IsString() && it->second.GetNumber(&number))
        {
            char shown[32];
            // 1e30 is printed as "1e+30". ParseScreen finds one number and no "x" in it, so it is
            // refused with a readable message.
            std::snprintf(shown, sizeof(shown), "%g", number);
            screen = shown;
        }
        std::string error;
        if (!ParseScreen(screen, facts, error))
            std::fprintf(stderr, "host: %s: screen '%s' %s; the screen stays %gx%g@%g\n", configPath.c_str(),
                         screen.c_str(), error.c_str(), (double)facts.screenWidth, (double)facts.screenHeight,
                         (double)facts.screenScale);
    }
    if (auto it = config.find("fontFolders"); it != config.end())
    {
        std::vector<std::string> folders;
        if (it->second.IsArray())
        {
            for (const HostValue& v : it->second.Array())
                if (!v.String().empty())
                    folders.push_back(v.String());
        }
        else if (!it->second.String().empty())
            folders.push_back(it->second.String());
        // Assigned even when no folder was collected, because a set but empty list means something
        // other than an unset one.
        facts.fontFolders = folders;
    }
    if (auto it = config.find("macAddress"); it != config.end())
    {
        std::vector<uint8_t> mac;
        // An address that does not parse leaves the fact unset, so GetLinkLayerAddress falls back
        // to the machine's interfaces.
        if (ParseMac(it->second.String(), mac))
            facts.macAddress = mac;
    }
    return facts;
}

bool HostDevice::GetReachabilityFlags(uint32_t& flags) const
{
    if (m_Facts.reachabilityFlags)
    {
        flags = *m_Facts.reachabilityFlags;
        return true;
    }
    // Any interface that is up, not loopback and has an IPv4 or IPv6 address counts as a local
    // (Wi-Fi-like) connection; the host has no cellular link.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return false;
    // From here the call succeeds: having no usable interface is a valid answer with flags 0,
    // unlike a failed getifaddrs, which returns false.
    flags = 0;
    for (ifaddrs* a = list; a != nullptr; a = a->ifa_next)
    {
        // getifaddrs can list an interface without an address, so the pointer is tested before its
        // family is read.
        if (a->ifa_addr == nullptr || (a->ifa_flags & IFF_UP) == 0 || (a->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        if (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6)
            flags = kHostReachabilityReachable;
    }
    freeifaddrs(list);
    return true;
}

// Only "en0" is known, whatever the host calls its interfaces. The output is written only when the
// result is true.
bool HostDevice::GetLinkLayerAddress(const std::string& interfaceName, uint8_t out[6]) const
{
    if (interfaceName != "en0")
        return false;
    if (m_Facts.macAddress)
    {
        // Reads six elements without checking the size, so facts set from code must hold six
        // bytes, as ParseMac produces.
        for (int i = 0; i < 6; ++i)
            out[i] = (*m_Facts.macAddress)[i];
        return true;
    }
    // The first interface (in name order) that is not loopback and has a non-zero address.
    std::error_code ec;
    std::vector<std::filesystem::path> names;
    // With the error code passed, a folder that cannot be opened gives an empty list, and so
    // false, instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", ec))
        names.push_back(entry.path());
    // Directory order is unspecified; sorting makes the choice repeatable for the same set of
    // interfaces.
    std::sort(names.begin(), names.end());
    for (const auto& path : names)
    {
        if (path.filename() == "lo")
            continue;
        std::ifstream file(path / "address");
        std::string text;
        std::vector<uint8_t> mac;
        if (!std::getline(file, text) || !ParseMac(text, mac))
            continue;
        bool zero = true;
        for (uint8_t b : mac)
            zero = zero && b == 0;
        if (zero)
            continue;
        for (int i = 0; i < 6; ++i)
            out[i] = mac[i];
        return true;
    }
    return false;
}

uint64_t HostDevice::PhysicalMemoryBytes()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    // Widened before multiplying, since the product can exceed 32 bits: 2097152 pages of 4096
    // bytes are 8589934592 bytes.
    return (uint64_t)pages * (uint64_t)pageSize;
}

bool HostDevice::VirtualMemoryStatisticsBytes(uint64_t& bytes)
{
    struct sysinfo info;
    if (sysinfo(&info) != 0)
        return false;
    // The kernel reports totalram in units of mem_unit bytes, so the product is needed to get
    // bytes.
    bytes = (uint64_t)info.totalram * (uint64_t)info.mem_unit;
    return true;
}

int HostDevice::ProcessorCount()
{
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // sysconf returns -1 on failure, which becomes one processor, so callers can divide by the
    // count.
    return count < 1 ? 1 : (int)count;
}
