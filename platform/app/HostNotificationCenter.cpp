/*
 * Keeps one ordered list of observers and calls the matching ones directly from PostNotification.
 * Tokens count upwards and are not reused, so a token identifies one registration even after
 * others are removed.
 */
#include "platform/app/HostNotificationCenter.h"

#include <algorithm>

HostNotificationCenter& HostNotificationCenter::DefaultCenter()
{
    static HostNotificationCenter center;
    return center;
}

int HostNotificationCenter::AddObserver(const std::string& name, Observer observer)
{
    const int token = m_NextToken++;
    m_Entries.push_back(Entry{token, name, std::move(observer)});
    return token;
}

void HostNotificationCenter::RemoveObserver(int token)
{
    m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(),
                                   [token](const Entry& e) { return e.token == token; }),
                    m_Entries.end());
}

void HostNotificationCenter::PostNotification(const std::string& name, const void* object, std::any userInfo)
{
    const HostNotification notification{name, object, std::move(userInfo)};
    // Observers may add or remove observers while being called: deliver to those listed now.
    std::vector<int> tokens;
    for (const Entry& e : m_Entries)
        if (e.name == name)
            tokens.push_back(e.token);
    for (int token : tokens)
    {
        // Looked up afresh for each token, since a previous observer may have removed this one or
        // moved the entries by adding another.
        auto it = std::find_if(m_Entries.begin(), m_Entries.end(), [token](const Entry& e) { return e.token == token; });
        if (it != m_Entries.end())
        {
            // The copy keeps the function alive if the observer removes itself during its own
            // call.
            Observer observer = it->observer;
            observer(notification);
        }
    }
}
