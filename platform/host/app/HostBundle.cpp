/*
 * Derives the host's folders from one home path and serves the bundle's info dictionary, which is
 * read from disk at the first lookup and then kept.
 */
#include "platform/host/app/HostBundle.h"

#include <optional>

#include "platform/host/app/HostProcess.h"

namespace
{
std::optional<std::string> g_HomeOverride;
// Returned by reference for a missing key, so it has to outlive the lookup.
const HostValue kNil;
}

const std::string& HostHomeFolder()
{
    if (g_HomeOverride)
        return *g_HomeOverride;
    return HostProcessInfo::Options().home;
}

void SetHostHomeFolderForTesting(const std::string& home)
{
    g_HomeOverride = home;
}

std::string HostUserFolder(int directory)
{
    const std::string& home = HostHomeFolder();
    switch (directory)
    {
    case kHostLibraryDirectory:
        return home + "/Library";
    case kHostDocumentDirectory:
        return home + "/Documents";
    case kHostCachesDirectory:
        return home + "/Library/Caches";
    default:
        return std::string();
    }
}

HostBundle& HostBundle::Main()
{
    static HostBundle bundle;
    return bundle;
}

// Takes the home as it is at the first Main() call; an override set later does not move this path.
HostBundle::HostBundle() : m_Path(HostHomeFolder() + "/Quarn.app")
{
}

const HostDictionary& HostBundle::InfoDictionary()
{
    if (!m_InfoLoaded)
    {
        ReadHostConfigFile(m_Path + "/Info.cfg", m_Info);
        m_InfoLoaded = true;
    }
    return m_Info;
}

const HostValue& HostBundle::ObjectForInfoDictionaryKey(const std::string& key)
{
    const HostDictionary& info = InfoDictionary();
    auto it = info.find(key);
    return it != info.end() ? it->second : kNil;
}

void HostBundle::SetForTesting(const std::string& path, const HostDictionary& info)
{
    m_Path = path;
    m_Info = info;
    // Keeps the next lookup from reading Info.cfg into the dictionary just given.
    m_InfoLoaded = true;
}
