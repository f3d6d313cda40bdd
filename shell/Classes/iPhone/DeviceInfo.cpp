/*
 * Answers questions about the device (identifiers, model, screen, language, network, folders) and
 * stores what the application last received: location, heading, push token and registration error.
 * Most device facts are read on the first request and kept in file-level variables, while the
 * network state and advertising data are read afresh. Generation, density and rendering size build
 * on one another: the model text gives a generation number, which then picks the density or the
 * resolution factor. The decisions sit in functions that take their input as arguments, and thin
 * getters feed them with the device's values.
 */
#include "shell/Classes/iPhone/DeviceInfo.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/xattr.h>

#include "foundation/StringUtils.h"
#include "platform/app/HostBundle.h"
#include "platform/app/HostDevice.h"
#include "platform/app/HostMD5.h"
#include "platform/app/HostView.h"
#include "shell/Classes/ProgramStart.h"
#include "shell/Classes/Quarn/DisplayManager.h"
#include "shell/Classes/QuarnAppController.h"
#include "shell/Classes/iPhone/ScreenManagerIPhone.h"

namespace
{
// An unset optional means "not read yet", which keeps an empty answer distinct from a missing one.
std::optional<std::string> g_UniqueIdentifier;
std::string g_AdvertisingIdentifier;
bool g_TrackingEnabled = false;
std::optional<std::string> g_SystemName;
std::optional<std::string> g_SystemVersion;
std::optional<std::string> g_Model;
// For these three the starting value marks "not computed yet": 0, a negative density and -1.
int g_Generation = 0;
float g_ScreenDPI = -1.0f;
int g_SystemLanguage = -1;
// A plain pointer without ownership, as SetMainWindow received it.
HostWindow* g_MainWindow = nullptr;
LocationFix g_LastLocation;
HeadingFix g_LastHeading;
std::vector<uint8_t> g_DeviceToken;
std::string g_RegistrationError = "unknown error";

// The vendor identifier when the device answers the query.
std::optional<std::string> LoadVendorIdentifier()
{
    HostDevice& device = HostDevice::Current();
    if (!device.RespondsToIdentifierForVendor())
        return std::nullopt;
    return device.IdentifierForVendor();
}

std::string MacAddressIdentifier()
{
    uint8_t mac[6];
    // An empty result tells GetDeviceUniqueIdentifier to try the next source.
    if (!HostDevice::Current().GetLinkLayerAddress("en0", mac))
        return std::string();
    // Six pairs of digits and five colons make 17 characters, plus the terminator. The digest
    // covers the 17 without the terminator.
    char text[18];
    std::snprintf(text, sizeof(text), "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    uint8_t digest[16];
    HostComputeMD5(text, 17, digest);
    char hex[33];
    // Each step writes two digits and a terminator that the next step overwrites; the last
    // terminator lands in hex[32], hence 33 bytes.
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + i * 2, 3, "%02x", digest[i]);
    return std::string(hex, 32);
}
}

const char* GetDeviceUniqueIdentifier()
{
    if (!g_UniqueIdentifier)
    {
        std::string identifier;
        // Sources in order: the hashed link-layer address before system 7.0, then the vendor
        // identifier, then the advertising identifier. The last is tried only when the vendor
        // query gives no value, not when it gives an empty text.
        if (!SystemVersionFlags::atLeast70)
            identifier = MacAddressIdentifier();
        if (identifier.empty())
        {
            if (std::optional<std::string> vendor = LoadVendorIdentifier())
                identifier = *vendor;
            else if (const char* advertising = GetAdvertisingIdentifier())
                identifier = advertising;
        }
        // Kept even when empty, so the sources are not asked again and the returned pointer stays
        // valid.
        g_UniqueIdentifier = identifier;
    }
    return g_UniqueIdentifier->c_str();
}

const char* GetAdvertisingIdentifier()
{
    HostDevice& device = HostDevice::Current();
    if (!device.HasAdvertisingFramework())
        return nullptr;
    // Read anew on each call, which overwrites the text behind a pointer returned earlier; callers
    // that keep the identifier must copy it.
    g_AdvertisingIdentifier = device.AdvertisingIdentifier();
    return g_AdvertisingIdentifier.c_str();
}

bool IsAdvertisingTrackingEnabled()
{
    HostDevice& device = HostDevice::Current();
    // Without the framework the last value stays, which is false at the start.
    if (device.HasAdvertisingFramework())
        g_TrackingEnabled = device.IsAdvertisingTrackingEnabled();
    return g_TrackingEnabled;
}

const char* GetSystemName()
{
    if (!g_SystemName)
        g_SystemName = HostDevice::Current().SystemName();
    return g_SystemName->c_str();
}

const char* GetSystemVersion()
{
    if (!g_SystemVersion)
        g_SystemVersion = HostDevice::Current().SystemVersion();
    return g_SystemVersion->c_str();
}

const char* GetDeviceModel()
{
    if (!g_Model)
        g_Model = HostDevice::Current().Machine();
    return g_Model->c_str();
}

// Maps a model text to a generation number by the first test that matches, so the specific models
// must stay ahead of the bare "iPhone", "iPad" and "iPod" tests at the end.
int DeviceGenerationFromModel(const char* model)
{
    struct Exact
    {
        const char* model;
        int generation;
    };
    // Reads the number after a prefix and stops at the first non-digit. The prefix must have
    // matched already, or the pointer could run past the text.
    auto number = [model](const char* prefix) { return std::atoi(model + std::strlen(prefix)); };

    if (std::strcmp(model, "iPhone2,1") == 0)
        return 3;
    if (BeginsWith(model, "iPhone3,"))
        return 8;
    if (BeginsWith(model, "iPhone4,"))
        return 11;
    if (BeginsWith(model, "iPhone6,"))
        return 18;
    static const Exact kPods[] = {{"iPod1,1", 4}, {"iPod2,1", 5}, {"iPod3,1", 6}, {"iPod4,1", 9}};
    for (const Exact& e : kPods)
        if (std::strcmp(model, e.model) == 0)
            return e.generation;
    if (BeginsWith(model, "iPod5,"))
        return 14;
    if (std::strcmp(model, "iPad1,1") == 0)
        return 7;
    // "iPhone5,2" gives 2, below 3, and so 13; "iPhone5,3" gives 17. The iPad families below are
    // split in the same way.
    if (BeginsWith(model, "iPhone5,"))
        return number("iPhone5,") < 3 ? 13 : 17;
    if (BeginsWith(model, "iPad2,"))
        return number("iPad2,") < 5 ? 10 : 15;
    if (BeginsWith(model, "iPad3,"))
        return number("iPad3,") < 4 ? 12 : 16;
    if (BeginsWith(model, "iPad4,"))
        return number("iPad4,") < 4 ? 19 : 20;
    // Models of a known family without an entry above end here: "iPhone7,1" gives 10001.
    if (BeginsWith(model, "iPhone"))
        return 10001;
    if (BeginsWith(model, "iPad"))
        return 10002;
    if (BeginsWith(model, "iPod"))
        return 10003;
    return 0;
}

int GetDeviceGeneration()
{
    // A model of no known family also gives 0, so it is simply worked out again on the next call.
    if (g_Generation == 0)
        g_Generation = DeviceGenerationFromModel(GetDeviceModel());
    return g_Generation;
}

float ScreenDPIFor(const char* model, int generation, float screenScale)
{
    // The density is a base value times the screen scale: 160 x 2 = 320 for a phone at scale 2,
    // 130 x 2 = 260 for most iPads, 163 x 1 for generation 15 at scale 1.
    float dpi = 160.0f;
    if (BeginsWith(model, "iPad"))
        dpi = generation == 15 ? 163.0f : 130.0f;
    return dpi * screenScale;
}

float GetScreenDPI()
{
    // The host's screens always answer their scale.
    if (g_ScreenDPI < 0.0f)
        g_ScreenDPI = ScreenDPIFor(GetDeviceModel(), GetDeviceGeneration(), HostScreen::MainScreen()->Scale());
    return g_ScreenDPI;
}

void RenderingSizeForTargetResolution(int targetResolution, int generation, HostSize display, int* width, int* height)
{
    // Targets 3 and 4 scale the display by a factor that depends on the generation, 5 to 7 are
    // fixed sizes that ignore the display, and other values keep its full size. Target 4 on
    // generation 7 with 768 x 1024 gives 576 x 768; fractions are cut off.
    float factor = 1.0f;
    switch (targetResolution)
    {
    case 3:
        factor = generation == 8 ? 0.6f : generation == 7 ? 0.5f : 0.75f;
        break;
    case 4:
        factor = generation == 8 ? 0.8f : generation == 7 ? 0.75f : 1.0f;
        break;
    case 5:
        *width = 320;
        *height = 480;
        return;
    case 6:
        *width = 640;
        *height = 960;
        return;
    case 7:
        *width = 768;
        *height = 1024;
        return;
    default:
        break;
    }
    *width = (int)(display.width * factor);
    *height = (int)(display.height * factor);
}

void GetRenderingSizeForTargetResolution(int* width, int* height)
{
    DisplayConnection* main = DisplayManager::Instance()->mainDisplay();
    // Without a main display connection the main screen's preferred mode supplies the size.
    const HostSize display = main != nullptr ? main->screenSize : HostScreen::MainScreen()->PreferredModeSize();
    RenderingSizeForTargetResolution(GetTargetResolution(), GetDeviceGeneration(), display, width, height);
}

// Region and script are ignored: "pt-BR" is cut to "pt" and gives 28, "zh-Hans" gives 6. An empty
// or unlisted code gives 40.
int SystemLanguageFromCode(const std::string& language)
{
    struct Code
    {
        const char* code;
        int number;
    };
    // In the order they are compared.
    static const Code kCodes[] = {
        {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31}, {"cs", 7},
        {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
        {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23},
        {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31},
        {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
    };
    // The first two characters, ignoring case; a shorter text compares as it is.
    std::string prefix = language.substr(0, 2);
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF.
    for (char& c : prefix)
        c = (char)std::tolower((unsigned char)c);
    // Alternative codes share a number ("he" and "iw", "id" and "in", "no" and "nb"), so a number
    // does not lead back to one code.
    for (const Code& code : kCodes)
        if (prefix == code.code)
            return code.number;
    return 40;
}

int GetSystemLanguage()
{
    // The first preferred language counts. The result is kept, so a later change of the
    // preferences is not seen.
    if (g_SystemLanguage == -1)
    {
        const std::vector<std::string>& languages = HostDevice::Current().PreferredLanguages();
        g_SystemLanguage = languages.empty() ? 40 : SystemLanguageFromCode(languages.front());
    }
    return g_SystemLanguage;
}

std::string GetDocumentsFolder()
{
    return HostUserFolder(kHostDocumentDirectory);
}

std::string GetLibraryFolder()
{
    return HostUserFolder(kHostLibraryDirectory);
}

std::string GetCachesFolder()
{
    return HostUserFolder(kHostCachesDirectory);
}

// Results are 0 for unreachable, 1 for cellular and 2 for another connection. A connection that
// must first be established counts as unreachable, except on cellular, where it still gives 1.
int ReachabilityFromFlags(bool flagsRead, uint32_t flags)
{
    if (!flagsRead || (flags & kHostReachabilityReachable) == 0)
        return 0;
    const bool cellular = (flags & kHostReachabilityIsWWAN) != 0;
    if ((flags & kHostReachabilityConnectionRequired) != 0 && !cellular)
        return 0;
    return cellular ? 1 : 2;
}

int GetInternetReachability()
{
    uint32_t flags = 0;
    const bool read = HostDevice::Current().GetReachabilityFlags(flags);
    return ReachabilityFromFlags(read, flags);
}

bool ExcludeFromBackup(const char* path)
{
    // Extended attributes of user data live in the "user." namespace here.
    const uint8_t one = 1;
    // The attribute is one byte of value 1; flags of 0 create it or replace an existing one. The
    // result is false when the call fails, for example on a path that does not exist.
    return setxattr(path, "user.com.apple.MobileBackup", &one, 1, 0) == 0;
}

bool IsIdleTimerEnabled()
{
    return !HostApplication::IsIdleTimerDisabled();
}

void SetIdleTimerEnabled(bool enabled)
{
    HostApplication::SetIdleTimerDisabled(!enabled);
}

int QueryProcessorCount()
{
    return HostDevice::ProcessorCount();
}

// The lower bound belongs to the range and the upper does not: from "6.0" to "7.0", version 6.1 is
// inside and 7.0 is outside.
bool IsSystemVersionInRange(const char* low, const char* high)
{
    const char* version = GetSystemVersion();
    return CompareVersionNumeric(version, low) >= 0 && CompareVersionNumeric(version, high) < 0;
}

void SetScreenManagerSize(int width, int height)
{
    // Does nothing without a screen manager or with one of another type, which the dynamic_cast
    // detects.
    if (ScreenManager* screen = GetScreenManagerPtr())
        if (auto* iphone = dynamic_cast<ScreenManagerIPhone*>(screen))
            iphone->SetNativeSize(width, height);
}

void SetMainWindow(HostWindow* window)
{
    g_MainWindow = window;
}

HostWindow* GetMainWindow()
{
    return g_MainWindow;
}

HostView* FindGLView()
{
    if (g_MainWindow == nullptr)
        return nullptr;
    // Looks at the window's direct subviews, not deeper, and returns the first with an OpenGL
    // layer; null means no main window or no such view.
    for (HostView* view : g_MainWindow->Subviews())
        if (view->Layer()->IsEAGLLayer())
            return view;
    return nullptr;
}

void SetLastLocation(const LocationFix& fix)
{
    g_LastLocation = fix;
}

const LocationFix& GetLastLocation()
{
    return g_LastLocation;
}

void SetLastHeading(const HeadingFix& fix)
{
    g_LastHeading = fix;
}

const HeadingFix& GetLastHeading()
{
    return g_LastHeading;
}

void StoreDeviceToken(const std::vector<uint8_t>& token)
{
    g_DeviceToken = token;
}

const std::vector<uint8_t>& GetDeviceToken()
{
    return g_DeviceToken;
}

void StoreRegistrationError(const HostError& error)
{
    // An error without a description restores the default text instead of leaving that of an
    // earlier error.
    g_RegistrationError = error.localizedDescription ? *error.localizedDescription : "unknown error";
}

const std::string& GetRegistrationError()
{
    return g_RegistrationError;
}

// Splits a push payload: the "aps" entry fills the named fields and other keys go to userInfo
// unchanged. An "aps" with alert "Hi" and badge 3 beside a key "id" gives alertBody "Hi",
// badgeNumber 3 and a userInfo holding "id".
RemoteNotification MakeRemoteNotification(const HostValue& dictionary)
{
    RemoteNotification n;
    for (const auto& [key, value] : dictionary.Dictionary())
    {
        if (key != "aps")
        {
            // Created with the first custom key, so a payload without any leaves userInfo unset.
            if (!n.userInfo)
                n.userInfo = HostDictionary();
            (*n.userInfo)[key] = value;
            continue;
        }
        // The alert may be a plain text or a dictionary with "body" and "show-view"; fields that
        // are absent keep their defaults.
        const HostValue& alert = value["alert"];
        if (alert.IsDictionary())
        {
            if (!alert["body"].IsNil())
                n.alertBody = alert["body"].String();
            if (!alert["show-view"].IsNil())
                n.hasAction = alert["show-view"].BoolValue();
        }
        else if (!alert.IsNil())
            n.alertBody = alert.String();
        if (!value["badge"].IsNil())
            n.badgeNumber = value["badge"].IntValue();
        if (!value["sound"].IsNil())
            n.soundName = value["sound"].String();
    }
    return n;
}

const std::map<int, std::string>& MakeCalendarNumberToIdentifierMap()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const std::map<int, std::string> map = [] {
        std::map<int, std::string> m = {
            {0, "gregorian"}, {1, "buddhist"}, {2, "chinese"}, {3, "hebrew"},
            {4, "islamic"},   {5, "islamic-civil"}, {6, "japanese"},
        };
        // Numbers 7 to 10 exist from system 4.0 on; before that a lookup must expect them to be
        // missing.
        if (CompareVersionNumeric(HostDevice::Current().SystemVersion().c_str(), "4.0") >= 0)
        {
            m[7] = "roc";
            m[8] = "persian";
            m[9] = "indian";
            m[10] = "iso8601";
        }
        return m;
    }();
    return map;
}

const std::map<std::string, int>& MakeCalendarIdentifierToNumberMap()
{
    static const std::map<std::string, int> map = [] {
        std::map<std::string, int> m;
        // Inverts the other map, so both hold the same calendars for the system version; the
        // identifiers differ from one another, and no entry is lost.
        for (const auto& [number, identifier] : MakeCalendarNumberToIdentifierMap())
            m[identifier] = number;
        return m;
    }();
    return map;
}
