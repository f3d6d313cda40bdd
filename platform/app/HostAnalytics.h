#pragma once

#include <map>
#include <optional>
#include <string>

// Stands for the analytics package: its start with the application key, and its online
// parameters, fetched on request and announced with the notification
// "OnlineConfigDidFinishedNotification" through the host's notification centre.
//
// The parameters come from the local settings file <home>/Library/OnlineConfig.cfg, one
// "key = value" line each, the value kept as raw text (ParseHostConfigLines, HostValue.h). The fetch reads the file at once and posts the
// notification on the next run-loop turn of the running application; without one (tests) it
// waits for FinishOnlineConfigFetch. A missing file gives no parameters, still announced.
// The application key is never logged or kept; only whether one was given is logged. Every call
// is logged (HostServiceLog.h, service "analytics").
// Limitations: no events are sent anywhere; no network. Main thread only.
class HostAnalytics
{
public:
    static constexpr const char* kOnlineConfigDidFinishedNotification = "OnlineConfigDidFinishedNotification";

    static void StartWithAppKey(const std::string& appKey);
    static bool IsStarted();
    static void UpdateOnlineConfig();
    // Posts the notification of a fetch that waits (nothing when none waits).
    static void FinishOnlineConfigFetch();
    // The parameter's text; none before a fetch finished, or when the file has no such key.
    static std::optional<std::string> GetConfigParams(const std::string& key);

    // <home>/Library/OnlineConfig.cfg.
    static std::string OnlineConfigFilePath();
    // Forgets the start, the parameters and a waiting fetch (tests).
    static void ResetForTesting();
};
