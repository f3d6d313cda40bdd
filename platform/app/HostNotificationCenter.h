#pragma once

#include <any>
#include <functional>
#include <string>
#include <vector>

// Stands for the platform's default notification centre: named notifications with a sender
// object and user information, delivered at once, on the posting thread, to every observer of
// the name in the order the observers were added. Main thread only.
struct HostNotification
{
    std::string name;
    const void* object = nullptr;
    // Whatever the poster passes (a HostValue dictionary, a notification object, ...).
    std::any userInfo;
};

class HostNotificationCenter
{
public:
    using Observer = std::function<void(const HostNotification&)>;

    static HostNotificationCenter& DefaultCenter();

    // Returns a token for RemoveObserver.
    int AddObserver(const std::string& name, Observer observer);
    // An unknown token is ignored.
    void RemoveObserver(int token);
    void PostNotification(const std::string& name, const void* object, std::any userInfo = {});

private:
    struct Entry
    {
        int token;
        std::string name;
        Observer observer;
    };
    std::vector<Entry> m_Entries;
    int m_NextToken = 1;
};
