#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Stands for the device: what the platform's device object, system queries (machine name,
// memory, processors, network interfaces), the advertising-identifier framework, network
// reachability and the preferred-language preference answer.
//
// Facts that describe the emulated handset are configurable: defaults below, then the optional
// file <home>/Device.cfg ("key = value" lines), then programmatic changes (tests). Keys:
//   systemName, systemVersion, model, machine          texts ("iPhone OS", "7.0", "iPhone", "iPhone3,1")
//   identifierForVendor                                a UUID text; absent: the device has none
//   respondsToIdentifierForVendor                      true/false (default true)
//   advertisingIdentifier, advertisingTrackingEnabled  present only when the framework "exists"
//   languages                                          [pt-BR, en] (default: from LANG, else en)
//   reachabilityFlags                                  a number (default: from the interfaces)
//   screen                                             WxH@S in points and scale (default 320x480@2):
//                                                      16 to 8192 points a side, scale 1 to 4, at most
//                                                      16384 pixels a side; another value is refused
//                                                      with one line on standard error (default kept)
//   macAddress                                         the "en0" link-layer address, 6 hex bytes
//   userInterfaceIdiom                                 0 phone (default), 1 tablet
// Facts of the real machine: physical memory and processor count come from the OS; the
// link-layer address defaults to the first non-loopback interface's.
struct HostDeviceFacts
{
    std::string systemName = "iPhone OS";
    std::string systemVersion = "7.0";
    std::string model = "iPhone";
    std::string machine = "iPhone3,1";
    std::optional<std::string> identifierForVendor;
    bool respondsToIdentifierForVendor = true;
    bool hasAdvertisingFramework = false;
    std::string advertisingIdentifier;
    bool advertisingTrackingEnabled = false;
    std::vector<std::string> languages;
    std::optional<uint32_t> reachabilityFlags;
    float screenWidth = 320.0f;
    float screenHeight = 480.0f;
    float screenScale = 2.0f;
    std::optional<std::vector<uint8_t>> macAddress;
    int userInterfaceIdiom = 0;
    // "fontFolders = [a, b]" (or one folder): the folders searched for system fonts in place of
    // the machine's font tree; an empty list searches none. Unset: the machine's.
    std::optional<std::vector<std::string>> fontFolders;
};

// Reachability flag bits as the platform reports them.
enum HostReachabilityFlags : uint32_t
{
    kHostReachabilityReachable = 1u << 1,
    kHostReachabilityConnectionRequired = 1u << 2,
    kHostReachabilityIsWWAN = 1u << 18,
};

class HostDevice
{
public:
    // The one device; its facts are loaded on first use.
    static HostDevice& Current();

    HostDeviceFacts& Facts() { return m_Facts; }
    // Replaces every fact (tests); LoadFacts applies defaults and the configuration file.
    void SetFacts(const HostDeviceFacts& facts) { m_Facts = facts; }
    static HostDeviceFacts LoadFacts(const std::string& configPath);

    const std::string& SystemName() const { return m_Facts.systemName; }
    const std::string& SystemVersion() const { return m_Facts.systemVersion; }
    const std::string& Model() const { return m_Facts.model; }
    // The "hw.machine" system value.
    const std::string& Machine() const { return m_Facts.machine; }
    // 0 phone, 1 tablet.
    int UserInterfaceIdiom() const { return m_Facts.userInterfaceIdiom; }
    bool RespondsToIdentifierForVendor() const { return m_Facts.respondsToIdentifierForVendor; }
    // None when the device has no vendor identifier.
    const std::optional<std::string>& IdentifierForVendor() const { return m_Facts.identifierForVendor; }

    // Device-orientation notifications (the host never rotates; the flag is kept).
    bool IsGeneratingDeviceOrientationNotifications() const { return m_GeneratingOrientation; }
    void BeginGeneratingDeviceOrientationNotifications() { m_GeneratingOrientation = true; }
    void EndGeneratingDeviceOrientationNotifications() { m_GeneratingOrientation = false; }

    // The advertising-identifier framework: false when it cannot be loaded.
    bool HasAdvertisingFramework() const { return m_Facts.hasAdvertisingFramework; }
    const std::string& AdvertisingIdentifier() const { return m_Facts.advertisingIdentifier; }
    bool IsAdvertisingTrackingEnabled() const { return m_Facts.advertisingTrackingEnabled; }

    // The first entry of the preferred-language list first.
    const std::vector<std::string>& PreferredLanguages() const { return m_Facts.languages; }

    // Reachability of the zero address: false when the flags cannot be read.
    bool GetReachabilityFlags(uint32_t& flags) const;

    // The link-layer address of a named interface ("en0" is the device's Wi-Fi interface);
    // false when there is none.
    bool GetLinkLayerAddress(const std::string& interfaceName, uint8_t out[6]) const;

    // From the OS: bytes of physical memory (0 when unknown) and processors online (at least 1).
    static uint64_t PhysicalMemoryBytes();
    // The virtual-memory statistics' view of memory in bytes (free plus used pages); false when
    // the OS does not answer.
    static bool VirtualMemoryStatisticsBytes(uint64_t& bytes);
    static int ProcessorCount();

private:
    HostDevice();

    HostDeviceFacts m_Facts;
    bool m_GeneratingOrientation = false;
};
