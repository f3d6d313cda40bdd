#include "platform/ios/Classes/GameShell/GameShellSettings.h"


#include "platform/host/app/HostBundle.h"
#include "platform/host/app/HostValue.h"

const char* const kLeaderboardIdentifier = "com.quarn.purrlo2048.bestscore";
const char* const kAdPublisherIdentifier = "qp0000000000042";
const long kStoreApplicationIdentifier = 900000042;
const char* const kStoreHost = "store.example";

std::string StorePageAddress()
{
    return std::string("http://") + kStoreHost + "/app/id" + std::to_string(kStoreApplicationIdentifier);
}

std::string AnalyticsAppKeySetting()
{
    std::string text;
    if (!ReadHostConfigFileText(HostUserFolder(kHostLibraryDirectory) + "/Secrets.cfg", text))
        return std::string();
    const auto lines = ParseHostConfigLines(text);
    auto it = lines.find("AnalyticsAppKey");
    return it != lines.end() ? it->second : std::string();
}
