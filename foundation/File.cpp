/*
 * Wraps stdio streams and POSIX file calls behind paths that may be relative to one process-wide
 * base directory. MakeAbsolutePath resolves a path just before it reaches the system, so changing
 * the base directory affects later calls but not open streams. File remembers where its stream
 * stands in m_Position and seeks only when an access starts elsewhere; -1 marks an unknown
 * position. The whole-file helpers open and close a stream of their own on each call.
 */
#include "foundation/File.h"

#include <dirent.h>
#include <errno.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstring>

#include "foundation/Log.h"
#include "foundation/PathUtils.h"
#include "foundation/StringUtils.h"
#include "foundation/Thread.h"
#include "foundation/detail/FileRetry.h"

namespace
{
EngineString g_BaseDirectory;

void DefaultRetrySleep(double seconds)
{
    Thread::Sleep(seconds);
}

FileRetrySleepFunction g_RetrySleep = DefaultRetrySleep;

const int kOpenRetries = 4;
const double kOpenRetryDelay = 0.2;

// Indexed by the open mode, so the order must match the mode constants. "wb" empties an existing
// file, while "r+b" needs the file to exist.
const char* const kModeTexts[] = {"rb", "wb", "r+b", "ab"};

// Linux keeps user attributes in the "user." namespace.
const char kExcludeFromBackupAttribute[] = "user.com.apple.MobileBackup";

// Leaves the stream at its end, so a caller that wants to read must seek back first. Returns -1 on
// failure.
int64_t StreamLength(FILE* stream)
{
    if (fseeko(stream, 0, SEEK_END) != 0)
        return -1;
    return (int64_t)ftello(stream);
}

bool StatPath(const EngineString& path, struct stat& info)
{
    return stat(MakeAbsolutePath(path).c_str(), &info) == 0;
}

// Deletes depth first, since rmdir takes only empty directories. The first failure stops the work,
// and what was deleted before it stays deleted.
bool DeleteAbsolute(const EngineString& path)
{
    struct stat info;
    // lstat does not follow links: a symbolic link to a directory is unlinked itself and the
    // directory behind it keeps its contents.
    if (lstat(path.c_str(), &info) != 0)
        return false;
    if (!S_ISDIR(info.st_mode))
        return unlink(path.c_str()) == 0;

    DIR* dir = opendir(path.c_str());
    if (dir == nullptr)
        return false;
    bool ok = true;
    while (dirent* entry = readdir(dir))
    {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        if (!DeleteAbsolute(JoinPath(path, entry->d_name)))
        {
            ok = false;
            break;
        }
    }
    closedir(dir);
    return ok && rmdir(path.c_str()) == 0;
}
}

// Null restores the default, so g_RetrySleep can be called without a check.
void SetFileRetrySleepFunction(FileRetrySleepFunction function)
{
    g_RetrySleep = function ? function : DefaultRetrySleep;
}

EngineString MakeAbsolutePath(const EngineString& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    return JoinPath(g_BaseDirectory, path);
}

void SetBaseDirectory(const EngineString& path)
{
    g_BaseDirectory = path;
}

void ClearBaseDirectory()
{
    g_BaseDirectory.clear();
}

const EngineString& GetBaseDirectory()
{
    return g_BaseDirectory;
}

FILE* OpenFileStream(const EngineString& path, int mode)
{
    // Guards the index into kModeTexts.
    if (mode < kReadPermission || mode > kAppendPermission)
        return nullptr;
    return fopen(MakeAbsolutePath(path).c_str(), kModeTexts[mode]);
}

File::File() : m_Position(0), m_Stream(nullptr)
{
}

bool File::Open(const EngineString& path, int mode, int flags)
{
    Close();
    m_Path = path;
    m_Stream = OpenFileStream(path, mode);
    if ((flags & kFileFlagRetryOnOpenFail) != 0)
    {
        // Up to four retries follow the first attempt, each after a 0.2 second sleep, so a file
        // that stays unavailable holds the caller for about 0.8 seconds with the default sleep.
        for (int attempt = 0; m_Stream == nullptr && attempt < kOpenRetries; ++attempt)
        {
            g_RetrySleep(kOpenRetryDelay);
            m_Stream = OpenFileStream(path, mode);
        }
    }
    if (m_Stream == nullptr)
    {
        if ((flags & kFileFlagSilentReturnOnOpenFail) == 0)
            LogMessage(("Failed to open file at path: " + path).c_str(), 0, "", 293, kLogModeError, 0, 0);
        return false;
    }
    m_Position = 0;
    // Appended data goes to the end of the file, so the tracked position starts at its length, not
    // at 0.
    if (mode == kAppendPermission)
        m_Position = StreamLength(m_Stream);
    return true;
}

bool File::Close()
{
    if (m_Stream != nullptr && fclose(m_Stream) != 0)
        LogMessage(("Closing file " + m_Path).c_str(), 0, "", 312, kLogModeError, 0, 0);
    // fclose gives up the stream even when it reports an error, so the pointer must be dropped in
    // both cases. Closing a file that is not open does nothing but clear the path.
    m_Stream = nullptr;
    m_Path.clear();
    return true;
}

// Skips the seek when the stream already stands at the offset, as in sequential access. After a
// failure m_Position is -1, which no offset from 0 up equals, so the next positioned access really
// seeks.
bool File::SeekTo(int64_t offset)
{
    if (offset == m_Position)
        return true;
    if (fseeko(m_Stream, (off_t)offset, SEEK_SET) != 0)
    {
        m_Position = -1;
        return false;
    }
    m_Position = offset;
    return true;
}

size_t File::Read(int64_t offset, void* buffer, size_t length)
{
    QUARN_FAIL_RETURN_IF(m_Stream == nullptr, "Reading failed because the file was not opened", 390, 0);
    if (!SeekTo(offset))
        return 0;
    size_t count = fread(buffer, 1, length, m_Stream);
    // A short count without an error is the end of the file, and the bytes read are returned:
    // asking for 100 bytes where 30 remain gives 30. An error gives 0, even if some bytes had
    // arrived.
    if (count < length && ferror(m_Stream))
    {
        // The error is not sticky: the next access seeks again from a known state.
        clearerr(m_Stream);
        m_Position = -1;
        return 0;
    }
    m_Position += (int64_t)count;
    return count;
}

bool File::Write(int64_t offset, const void* data, size_t length)
{
    QUARN_FAIL_RETURN_IF(m_Stream == nullptr, "Writing failed because the file was not opened", 464, false);
    if (!SeekTo(offset))
        return false;
    // Nothing to write may come with no buffer at all: fwrite must not be handed a null pointer.
    if (length != 0 && fwrite(data, 1, length, m_Stream) != length)
    {
        // Part of the data may have been written by now, so the position is unknown.
        clearerr(m_Stream);
        m_Position = -1;
        return false;
    }
    m_Position += (int64_t)length;
    return true;
}

// Writes where the stream stands, without a seek; only append mode ties that to the end of the
// file.
bool File::Append(const void* data, size_t length)
{
    QUARN_FAIL_RETURN_IF(m_Stream == nullptr, "Writing failed because the file was not opened", 422, false);
    if (length != 0 && fwrite(data, 1, length, m_Stream) != length)
    {
        // Where the stream stands is unknown now; the next positioned access must seek.
        clearerr(m_Stream);
        m_Position = -1;
        return false;
    }
    m_Position += (int64_t)length;
    return true;
}

bool ReadFileToString(EngineString& out, const EngineString& path)
{
    FILE* stream = OpenFileStream(path, kReadPermission);
    if (stream == nullptr)
        return false;
    int64_t length = StreamLength(stream);
    if (length < 0 || fseeko(stream, 0, SEEK_SET) != 0)
    {
        fclose(stream);
        return false;
    }
    // Until here a failure leaves out as it was; a short read further down empties it.
    out.resize((size_t)length);
    size_t count = length > 0 ? fread(out.data(), 1, (size_t)length, stream) : 0;
    fclose(stream);
    if (count != (size_t)length)
    {
        out.clear();
        return false;
    }
    return true;
}

// Reads the first length bytes. A longer file is fine, a shorter one fails before the buffer is
// touched.
bool ReadFileBytes(const EngineString& path, void* buffer, size_t length)
{
    FILE* stream = OpenFileStream(path, kReadPermission);
    if (stream == nullptr)
        return false;
    int64_t fileLength = StreamLength(stream);
    // The test for a negative length must come first: cast to unsigned, -1 would pass as a huge
    // file.
    bool ok = fileLength >= 0 && (uint64_t)fileLength >= length && fseeko(stream, 0, SEEK_SET) == 0 &&
              (length == 0 || fread(buffer, 1, length, stream) == length);
    fclose(stream);
    return ok;
}

bool WriteBytesToFile(const void* data, size_t length, const EngineString& path)
{
    File file;
    if (!file.Open(path, kWritePermission, 0))
        return false;
    bool ok = file.Append(data, length);
    file.Close();
    return ok;
}

// Returns 0 for a file that cannot be opened as well as for an empty one.
int64_t GetFileLength(const EngineString& path)
{
    FILE* stream = OpenFileStream(path, kReadPermission);
    if (stream == nullptr)
        return 0;
    int64_t length = StreamLength(stream);
    fclose(stream);
    return length < 0 ? 0 : length;
}

bool IsFileCreated(const EngineString& path)
{
    struct stat info;
    return StatPath(path, info) && S_ISREG(info.st_mode);
}

bool IsDirectoryCreated(const EngineString& path)
{
    struct stat info;
    return StatPath(path, info) && S_ISDIR(info.st_mode);
}

// An existing directory counts as success. mkdir creates one level only, so the parent must exist.
bool CreateDirectory(const EngineString& path)
{
    if (IsFileCreated(path))
        return false;
    if (IsDirectoryCreated(path))
        return true;
    return mkdir(MakeAbsolutePath(path).c_str(), 0755) == 0;
}

bool DeleteFileOrDirectory(const EngineString& path)
{
    return DeleteAbsolute(MakeAbsolutePath(path));
}

bool GetDirectoryEntries(const EngineString& path, std::set<EngineString>& entries)
{
    DIR* dir = opendir(MakeAbsolutePath(path).c_str());
    if (dir == nullptr)
        return false;
    while (dirent* entry = readdir(dir))
    {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        if (IsIgnoredFileName(name, std::strlen(name)))
            continue;
        // Entries keep the prefix the caller gave: a relative path yields relative entries, which
        // can be passed back to the functions here. The set is added to, not cleared.
        entries.insert(JoinPath(path, name));
    }
    closedir(dir);
    return true;
}

// Ignores hidden names, "cvs" in any case, and names ending in "~" or ".tmp", such as ".git",
// "CVS", "a.txt~" or "b.TMP". The test for an empty name comes first because the later ones index
// into it.
bool IsIgnoredFileName(const char* name, size_t length)
{
    if (length == 0 || name[0] == '.')
        return true;
    if (length == 3 && CompareStringsNoCase(EngineString(name, 3).c_str(), "cvs") == 0)
        return true;
    if (name[length - 1] == '~')
        return true;
    if (length >= 4 && CompareStringsNoCase(EngineString(name + length - 4, 4).c_str(), ".tmp") == 0)
        return true;
    return false;
}

// A directory is in use when any file below it is, apart from names GetDirectoryEntries ignores. A
// missing path is not in use, but a file that cannot be opened counts as in use.
bool IsFileInUse(const EngineString& path)
{
    if (IsDirectoryCreated(path))
    {
        std::set<EngineString> entries;
        GetDirectoryEntries(path, entries);
        for (const EngineString& entry : entries)
        {
            if (IsFileInUse(entry))
                return true;
        }
        return false;
    }
    if (!IsFileCreated(path))
        return false;

    File file;
    if (!file.Open(path, kReadPermission, 0))
        return true;
    int fd = fileno(file.m_Stream);
    // flock locks are advisory, so this detects only holders that use flock too. LOCK_NB makes the
    // call return at once instead of waiting for the holder.
    bool inUse = flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (!inUse)
        flock(fd, LOCK_UN);
    file.Close();
    return inUse;
}

// rename replaces an existing target file and fails when the two paths lie on different file
// systems.
bool MoveFileOrDirectory(const EngineString& from, const EngineString& to)
{
    return rename(MakeAbsolutePath(from).c_str(), MakeAbsolutePath(to).c_str()) == 0;
}

void SetExcludedFromBackup(const EngineString& path)
{
    const unsigned char value = 1;
    // The flags value 0 creates the attribute or replaces it. The result is not reported, so on a
    // file system without user attributes the path simply stays unmarked.
    setxattr(MakeAbsolutePath(path).c_str(), kExcludeFromBackupAttribute, &value, 1, 0);
}
