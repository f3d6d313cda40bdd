/*
 * Cuts and joins "/"-separated path texts, creates folders and names the application's standard
 * ones. The text helpers work on characters alone and do not look at the disk.
 * CreateDirectoryRecursive uses them to climb to the nearest existing parent and then creates
 * downwards. The documents and caches getters run it on the host's folder before they return the
 * path, while the data getters only build a text.
 */
#include "foundation/PathUtils.h"

#include "foundation/File.h"
#include "platform/host/HostFolders.h"

EngineString JoinPath(const EngineString& a, const EngineString& b)
{
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    const bool aSlash = a.back() == '/';
    const bool bSlash = b.front() == '/';
    EngineString result;
    // The extra character leaves room for an inserted separator.
    result.reserve(a.size() + b.size() + 1);
    result.append(a);
    if (aSlash && bSlash)
        result.append(b, 1, EngineString::npos);
    else
    {
        if (!aSlash && !bSlash)
            result.push_back('/');
        result.append(b);
    }
    return result;
}

EngineString GetParentPath(const EngineString& path)
{
    // "/a" and "a" both give an empty parent, so the result does not tell the root from a path
    // with no folder part.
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

EngineString GetFileExtension(const EngineString& path)
{
    // Scanning from the end stops where the last component begins, so "a.b/c" gives nothing and
    // "x.tar.gz" gives "gz".
    for (size_t i = path.size(); i-- > 0;)
    {
        if (path[i] == '/')
            break;
        if (path[i] == '.')
            return path.substr(i + 1);
    }
    return EngineString();
}

EngineString DeletePathNameExtension(const EngineString& path)
{
    const EngineString::size_type dot = path.rfind('.');
    if (dot == EngineString::npos)
        return path;
    const EngineString::size_type slash = path.rfind('/');
    if (slash != EngineString::npos && slash > dot)
        return path;
    return path.substr(0, dot);
}

std::vector<EngineString> SplitText(const char* text, size_t length, char separator)
{
    std::vector<EngineString> pieces;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        // The end counts as a separator and is tested first, so text[length] is not read. With ','
        // the text ",a,,b" gives "a" and "b".
        if (i == length || text[i] == separator)
        {
            if (i > start)
                pieces.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    return pieces;
}

EngineString ConvertPathSeparators(const EngineString& path)
{
    return path;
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

    // The parent is made first; the second call then finds it and takes the branch above. A text
    // without "/" ends the climb.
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
    // Nothing is created or checked here; if the host gives no bundle folder, the result is the
    // relative path "Data".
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
