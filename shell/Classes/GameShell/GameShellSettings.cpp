/*
 * Holds the shell's fixed identifiers and reads its two variable settings: the analytics key from
 * a file in the user's Library folder, and the services to start from the bundle's information
 * entry. Nothing is cached, so each call reads its source again.
 */
#include "shell/Classes/GameShell/GameShellSettings.h"


#include "platform/app/HostBundle.h"
#include "platform/app/HostValue.h"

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

GameShellServices GameShellServicesSetting()
{
    const HostValue& entry = HostBundle::Main().ObjectForInfoDictionaryKey("QuarnShellServices");
    if (entry.IsNil())
        return GameShellServices();
    GameShellServices services;
    // The defaults are all on, so an existing entry must first clear them; names then switch
    // services on one by one. The list "ads", "other" gives ads alone, and an empty list gives
    // none. Repeated names do no harm.
    services.gameCenter = services.ads = services.analytics = false;
    // One name alone ("QuarnShellServices = ads") reads as a text, not a list.
    HostArray names = entry.Array();
    if (entry.IsString())
        names.push_back(entry);
    for (const HostValue& name : names)
    {
        if (name.String() == "gamecenter")
            services.gameCenter = true;
        else if (name.String() == "ads")
            services.ads = true;
        else if (name.String() == "analytics")
            services.analytics = true;
    }
    return services;
}
