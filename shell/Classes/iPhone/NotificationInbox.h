#pragma once

#include <string>
#include <vector>

#include "platform/app/HostApplication.h"
#include "shell/Classes/iPhone/DeviceInfo.h"

// The inbox of notifications received since start (filled by the application controller, read by
// nothing yet), the bundle path for the engine's path functions, and two player hooks with no work
// on this platform. Main thread; everything lives for the process.

// Appends a copy.
void AddLocalNotification(const HostLocalNotification& notification);
// Builds a record from a copy of the dictionary and appends it.
void AddRemoteNotification(const HostValue& userInfo);
void SetRemoteNotificationDeviceToken(const std::vector<uint8_t>& token);
void SetRemoteNotificationError(const HostError& error);
const std::vector<LocalNotificationHolder>& GetLocalNotifications();
const std::vector<RemoteNotification>& GetRemoteNotifications();

// The application bundle's path: asked of the platform on the first call only.
void GetAppBundlePath(std::string& out);
// How often the platform was asked (tests).
int GetAppBundlePathQueryCount();

void BeforeLevelLoadHook();
void PlayerResumeHook();
