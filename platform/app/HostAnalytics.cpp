/*
 * Serves text parameters from a local file in two steps over file-scope state. UpdateOnlineConfig
 * parses the file into g_Fetching and marks a fetch as waiting; FinishOnlineConfigFetch copies
 * that into g_Parameters and posts the notification. GetConfigParams looks in g_Parameters alone,
 * so earlier values stay readable until a new fetch finishes.
 */
#include "platform/app/HostAnalytics.h"


#include "platform/app/HostApplication.h"
#include "platform/app/HostBundle.h"
#include "platform/app/HostNotificationCenter.h"
#include "platform/app/HostServiceLog.h"
#include "platform/app/HostValue.h"

namespace
{
bool g_Started = false;
bool g_Fetched = false;
bool g_FetchWaiting = false;
std::map<std::string, std::string> g_Fetching;
std::map<std::string, std::string> g_Parameters;
}

void HostAnalytics::StartWithAppKey(const std::string& appKey)
{
    g_Started = true;
    HostServiceLog("analytics", "started %s", appKey.empty() ? "without an application key" : "with the application key");
}

bool HostAnalytics::IsStarted()
{
    return g_Started;
}

std::string HostAnalytics::OnlineConfigFilePath()
{
    return HostUserFolder(kHostLibraryDirectory) + "/OnlineConfig.cfg";
}

void HostAnalytics::UpdateOnlineConfig()
{
    const std::string path = OnlineConfigFilePath();
    std::string text;
    const bool read = ReadHostConfigFileText(path, text);
    g_Fetching = ParseHostConfigLines(text);
    // A second request before the finish replaces the first one's values, and the two share one
    // notification: the first finish clears this flag and the next returns early.
    g_FetchWaiting = true;
    HostServiceLog("analytics", "online parameters requested (%zu in %s)", g_Fetching.size(),
                   read ? "the settings file" : "no settings file");
    // Even with no delay the perform waits for a later turn, so the notification is not posted
    // inside this call.
    if (HostApplication* application = HostApplication::Shared())
        application->PerformAfterDelay(0.0, [] { FinishOnlineConfigFetch(); });
}

void HostAnalytics::FinishOnlineConfigFetch()
{
    if (!g_FetchWaiting)
        return;
    // Cleared before posting, so an observer that requests another fetch keeps its new flag.
    g_FetchWaiting = false;
    g_Parameters = g_Fetching;
    g_Fetched = true;
    HostServiceLog("analytics", "online parameters fetched: posting %s", kOnlineConfigDidFinishedNotification);
    HostNotificationCenter::DefaultCenter().PostNotification(kOnlineConfigDidFinishedNotification, nullptr);
}

std::optional<std::string> HostAnalytics::GetConfigParams(const std::string& key)
{
    auto it = g_Parameters.find(key);
    const bool found = g_Fetched && it != g_Parameters.end();
    HostServiceLog("analytics", "online parameter %s %s", key.c_str(), found ? "read" : "absent");
    if (!found)
        return std::nullopt;
    return it->second;
}

void HostAnalytics::ResetForTesting()
{
    g_Started = false;
    g_Fetched = false;
    g_FetchWaiting = false;
    g_Fetching.clear();
    g_Parameters.clear();
}
