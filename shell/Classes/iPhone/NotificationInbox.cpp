/*
 * Keeps the local and remote notifications in two lists that grow in arrival order, passes the
 * device token and registration error on to the device information's store, and caches the
 * application bundle's path.
 */
#include "shell/Classes/iPhone/NotificationInbox.h"

#include "platform/app/HostBundle.h"

namespace
{
std::vector<LocalNotificationHolder> g_LocalNotifications;
std::vector<RemoteNotification> g_RemoteNotifications;
std::string g_BundlePath;
int g_BundlePathQueries = 0;
}

void AddLocalNotification(const HostLocalNotification& notification)
{
    g_LocalNotifications.push_back(LocalNotificationHolder{notification});
}

void AddRemoteNotification(const HostValue& userInfo)
{
    const HostValue copy = userInfo;
    g_RemoteNotifications.push_back(MakeRemoteNotification(copy));
}

void SetRemoteNotificationDeviceToken(const std::vector<uint8_t>& token)
{
    StoreDeviceToken(token);
}

void SetRemoteNotificationError(const HostError& error)
{
    StoreRegistrationError(error);
}

const std::vector<LocalNotificationHolder>& GetLocalNotifications()
{
    return g_LocalNotifications;
}

const std::vector<RemoteNotification>& GetRemoteNotifications()
{
    return g_RemoteNotifications;
}

void GetAppBundlePath(std::string& out)
{
    // The empty string doubles as the mark for "not asked yet", so if the platform answers with an
    // empty path, the next call asks again and the count rises once more.
    if (g_BundlePath.empty())
    {
        ++g_BundlePathQueries;
        g_BundlePath = HostBundle::Main().BundlePath();
    }
    out = g_BundlePath;
}

int GetAppBundlePathQueryCount()
{
    return g_BundlePathQueries;
}

void BeforeLevelLoadHook()
{
}

void PlayerResumeHook()
{
}
