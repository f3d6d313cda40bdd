/*
 * Resolves the sandbox's folders and serves the bundle's information dictionary, which is read
 * from Info.cfg on the first lookup and then kept. The entry points that touch the home or bundle
 * folder run HostProcessInfo::Options() first, so the command line is applied before a path is
 * built.
 */
#include "platform/app/HostBundle.h"

#include "platform/host/HostFolders.h"
#include "platform/app/HostProcess.h"

namespace
{
// Lookups return references, so the nil answer needs an object that outlives the call.
const HostValue kBundleNil;
}

std::string HostHomeFolder()
{
    HostProcessInfo::Options();
    return GetHostHomeDirectory();
}

std::string HostUserFolder(int directory)
{
    HostProcessInfo::Options();
    switch (directory)
    {
    case kHostLibraryDirectory:
        return GetHostHomeDirectory() + "/Library";
    case kHostDocumentDirectory:
        return GetHostFolder(HostFolder::kDocuments);
    case kHostCachesDirectory:
        return GetHostFolder(HostFolder::kCaches);
    default:
        return std::string();
    }
}

HostBundle& HostBundle::Main()
{
    static HostBundle bundle;
    return bundle;
}

HostBundle::HostBundle()
{
    HostProcessInfo::Options();
    m_Path = GetHostFolder(HostFolder::kBundle);
}

const HostDictionary& HostBundle::InfoDictionary()
{
    if (!m_InfoLoaded)
    {
        ReadHostConfigFile(m_Path + "/Info.cfg", m_Info);
        // Set whatever the read returned, so a missing file is not tried again.
        m_InfoLoaded = true;
    }
    return m_Info;
}

const HostValue& HostBundle::ObjectForInfoDictionaryKey(const std::string& key)
{
    const HostDictionary& info = InfoDictionary();
    auto it = info.find(key);
    return it != info.end() ? it->second : kBundleNil;
}

void HostBundle::SetForTesting(const std::string& path, const HostDictionary& info)
{
    m_Path = path;
    m_Info = info;
    m_InfoLoaded = true;
}
