#include "foundation/PathUtils.h"

#include "foundation/File.h"
#include "platform/host/HostFolders.h"

std::string JoinPath(const std::string& a, const std::string& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    std::string::size_type aEnd = a.find_last_not_of('/');
    std::string::size_type bStart = b.find_first_not_of('/');
    std::string result;
    result.reserve(a.size() + b.size() + 1);
    if (aEnd != std::string::npos)
        result.append(a, 0, aEnd + 1);
    result.push_back('/');
    if (bStart != std::string::npos)
        result.append(b, bStart, std::string::npos);
    return result;
}

std::string GetParentPath(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    return path.substr(0, slash);
}

std::string GetFileNameFromPath(const std::string& path)
{
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    return path.substr(slash + 1);
}

std::string AppendPathNameExtension(const std::string& path, const std::string& extension)
{
    if (extension.empty())
        return path;
    std::string result;
    result.reserve(path.size() + 1 + extension.size());
    result.append(path);
    result.push_back('.');
    result.append(extension);
    return result;
}

bool CreateDirectoryRecursive(const std::string& path)
{
    if (IsDirectoryCreated(GetParentPath(path)))
    {
        if (IsDirectoryCreated(path))
            return true;
        if (IsFileCreated(path))
            return false;
        return CreateDirectory(path);
    }

    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    if (!CreateDirectoryRecursive(path.substr(0, slash)))
        return false;
    return CreateDirectoryRecursive(path);
}

namespace
{
std::string EnsuredFolder(HostFolder folder)
{
    std::string path = GetHostFolder(folder);
    if (path.empty())
        return path;
    if (!CreateDirectoryRecursive(path))
        return std::string();
    return path;
}
}

std::string GetAppDataPath()
{
    return JoinPath(GetHostFolder(HostFolder::kBundle), "Data");
}

std::string GetStreamingAssetsPath()
{
    return JoinPath(GetAppDataPath(), "Raw");
}

std::string GetPersistentDataPath()
{
    return EnsuredFolder(HostFolder::kDocuments);
}

std::string GetTemporaryCachePath()
{
    return EnsuredFolder(HostFolder::kCaches);
}
