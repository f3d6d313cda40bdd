#include "foundation/PathUtils.h"

#include "foundation/File.h"
#include "platform/host/HostFolders.h"

EngineString JoinPath(const EngineString& a, const EngineString& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    EngineString::size_type aEnd = a.find_last_not_of('/');
    EngineString::size_type bStart = b.find_first_not_of('/');
    EngineString result;
    result.reserve(a.size() + b.size() + 1);
    if (aEnd != EngineString::npos)
        result.append(a, 0, aEnd + 1);
    result.push_back('/');
    if (bStart != EngineString::npos)
        result.append(b, bStart, EngineString::npos);
    return result;
}

EngineString GetParentPath(const EngineString& path)
{
    EngineString::size_type slash = path.rfind('/');
    if (slash == EngineString::npos)
        return EngineString();
    return path.substr(0, slash);
}

EngineString GetFileNameFromPath(const EngineString& path)
{
    EngineString::size_type slash = path.rfind('/');
    if (slash == EngineString::npos)
        return path;
    return path.substr(slash + 1);
}

EngineString AppendPathNameExtension(const EngineString& path, const EngineString& extension)
{
    if (extension.empty())
        return path;
    EngineString result;
    result.reserve(path.size() + 1 + extension.size());
    result.append(path);
    result.push_back('.');
    result.append(extension);
    return result;
}

bool CreateDirectoryRecursive(const EngineString& path)
{
    if (IsDirectoryCreated(GetParentPath(path)))
    {
        if (IsDirectoryCreated(path))
            return true;
        if (IsFileCreated(path))
            return false;
        return CreateDirectory(path);
    }

    EngineString::size_type slash = path.rfind('/');
    if (slash == EngineString::npos)
        return false;
    if (!CreateDirectoryRecursive(path.substr(0, slash)))
        return false;
    return CreateDirectoryRecursive(path);
}

namespace
{
EngineString PlatformFolder(HostFolder folder)
{
    std::string path = GetHostFolder(folder);
    return EngineString(path.data(), path.size());
}

EngineString EnsuredFolder(HostFolder folder)
{
    EngineString path = PlatformFolder(folder);
    if (path.empty())
        return path;
    if (!CreateDirectoryRecursive(path))
        return EngineString();
    return path;
}
}

EngineString GetAppDataPath()
{
    return JoinPath(PlatformFolder(HostFolder::kBundle), "Data");
}

EngineString GetStreamingAssetsPath()
{
    return JoinPath(GetAppDataPath(), "Raw");
}

EngineString GetPersistentDataPath()
{
    return EnsuredFolder(HostFolder::kDocuments);
}

EngineString GetTemporaryCachePath()
{
    return EnsuredFolder(HostFolder::kCaches);
}
