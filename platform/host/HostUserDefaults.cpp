#include "platform/host/HostUserDefaults.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/HostFolders.h"
#include "platform/host/HostRegularFile.h"


// File layout: the line "QuarnDefaults 2", then per entry the header line
// "<kind><type code> <key length> <value length>" and the key bytes, the value bytes and a line
// break, then the closing line "end <entry count> <checksum>" (the checksum: 16 lowercase hex
// digits of the 64-bit FNV-1a hash of every byte before the closing line). Kind 'n' is a number
// (value: decimal integer for integral codes, "%.17g" for "f" and "d"), 's' a UTF-8 text, 'x'
// data. Keys and values are stored as raw bytes, so any byte is safe. The closing line makes a
// file cut anywhere, even between two entries, or changed in any byte read as damaged. Files of
// version 1 (the same without the closing line) are still read, kept aside and written anew as
// version 2 when first read (RewriteFirstVersion).

namespace
{
const char kMagic[] = "QuarnDefaults 2\n";
const char kMagicVersion1[] = "QuarnDefaults 1\n";
const char kEndTag[] = "end ";
const char kFileName[] = "quarn.defaults";
const char kIntegralCodes[] = "cCiIsSlLqQ";

std::mutex g_StandardMutex;
HostUserDefaults* g_Standard;
std::string g_Folder;
HostUserDefaults::BeforeRenameHook g_BeforeRename;

bool IsIntegralCode(char c)
{
    return c != 0 && std::strchr(kIntegralCodes, c) != nullptr;
}

bool IsKnownNumberCode(char c)
{
    return IsIntegralCode(c) || c == 'f' || c == 'd';
}

uint64_t Fnv1a64(const char* data, size_t size)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i)
    {
        hash ^= (unsigned char)data[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// Parses a decimal length at `pos` up to `terminator`; false on anything else or on overflow.
bool ParseLength(const std::string& text, size_t* pos, char terminator, size_t* out)
{
    size_t value = 0;
    size_t digits = 0;
    while (*pos < text.size() && text[*pos] >= '0' && text[*pos] <= '9')
    {
        if (value > (SIZE_MAX - 9) / 10)
            return false;
        value = value * 10 + (size_t)(text[*pos] - '0');
        ++*pos;
        ++digits;
    }
    if (digits == 0 || *pos >= text.size() || text[*pos] != terminator)
        return false;
    ++*pos;
    *out = value;
    return true;
}

bool ParseNumber(const std::string& text, HostUserDefaults::Value* value)
{
    if (text.empty() || text.size() > 64)
        return false;
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    if (IsIntegralCode(value->typeCode))
    {
        const long long v = std::strtoll(copy.c_str(), &end, 10);
        if (errno != 0 || end != copy.c_str() + copy.size())
            return false;
        value->integer = v;
    }
    else
    {
        const double v = std::strtod(copy.c_str(), &end);
        if (end != copy.c_str() + copy.size())
            return false;
        value->real = v;
    }
    return true;
}

// The entries of a store file; false (and `out` untouched) when the text is not a complete file.
// The length of the entries of a version 2 file (the text before its closing line) when the
// closing line is there, last, and agrees with them; false otherwise.
bool CheckClosingLine(const std::string& text, size_t* entriesEnd, size_t* count)
{
    if (text.empty() || text.back() != '\n')
        return false;
    const size_t start = text.rfind('\n', text.size() - 2);
    if (start == std::string::npos)
        return false;
    size_t pos = start + 1;
    if (text.compare(pos, sizeof(kEndTag) - 1, kEndTag) != 0)
        return false;
    pos += sizeof(kEndTag) - 1;
    if (!ParseLength(text, &pos, ' ', count))
        return false;
    // 16 hex digits and the line break.
    if (text.size() - pos != 17)
        return false;
    char expected[17];
    std::snprintf(expected, sizeof(expected), "%016llx", (unsigned long long)Fnv1a64(text.data(), start + 1));
    if (text.compare(pos, 16, expected) != 0)
        return false;
    *entriesEnd = start + 1;
    return true;
}

bool ParseStore(const std::string& text, std::map<std::string, HostUserDefaults::Value>* out, int* version = nullptr)
{
    const size_t magicLength = sizeof(kMagic) - 1;
    size_t end = text.size();
    size_t expectedCount = 0;
    const bool closed = text.compare(0, magicLength, kMagic) == 0;
    if (closed)
    {
        if (!CheckClosingLine(text, &end, &expectedCount))
            return false;
    }
    else if (text.compare(0, magicLength, kMagicVersion1) != 0)
        return false;
    std::map<std::string, HostUserDefaults::Value> entries;
    size_t pos = magicLength;
    size_t count = 0;
    while (pos < end)
    {
        ++count;
        if (end - pos < 3)
            return false;
        HostUserDefaults::Value value;
        const char kind = text[pos];
        value.typeCode = text[pos + 1];
        if (text[pos + 2] != ' ')
            return false;
        pos += 3;
        if (kind == 'n')
        {
            if (!IsKnownNumberCode(value.typeCode))
                return false;
            value.kind = HostUserDefaults::Value::kNumber;
        }
        else if (kind == 's' || kind == 'x')
        {
            if (value.typeCode != '-')
                return false;
            value.kind = kind == 's' ? HostUserDefaults::Value::kString : HostUserDefaults::Value::kData;
            value.typeCode = 0;
        }
        else
            return false;
        size_t keyLength, valueLength;
        if (!ParseLength(text, &pos, ' ', &keyLength) || !ParseLength(text, &pos, '\n', &valueLength))
            return false;
        const size_t remaining = end - pos;
        if (keyLength > remaining || valueLength > remaining - keyLength || remaining - keyLength - valueLength < 1)
            return false;
        std::string key = text.substr(pos, keyLength);
        std::string body = text.substr(pos + keyLength, valueLength);
        pos += keyLength + valueLength;
        if (text[pos] != '\n')
            return false;
        ++pos;
        if (value.kind == HostUserDefaults::Value::kNumber)
        {
            if (!ParseNumber(body, &value))
                return false;
        }
        else
        {
            if (value.kind == HostUserDefaults::Value::kString && !HostUserDefaults::IsValidUTF8(body))
                return false;
            value.bytes = std::move(body);
        }
        entries[std::move(key)] = std::move(value);
    }
    if (closed && count != expectedCount)
        return false;
    out->swap(entries);
    if (version != nullptr)
        *version = closed ? 2 : 1;
    return true;
}

std::string FormatStore(const std::map<std::string, HostUserDefaults::Value>& entries)
{
    std::string text(kMagic);
    char header[96];
    for (const auto& entry : entries)
    {
        const HostUserDefaults::Value& value = entry.second;
        std::string body;
        char kind;
        char code;
        if (value.kind == HostUserDefaults::Value::kNumber)
        {
            kind = 'n';
            code = value.typeCode;
            char number[64];
            if (IsIntegralCode(code))
                std::snprintf(number, sizeof(number), "%lld", (long long)value.integer);
            else
                std::snprintf(number, sizeof(number), "%.17g", value.real);
            body = number;
        }
        else
        {
            kind = value.kind == HostUserDefaults::Value::kString ? 's' : 'x';
            code = '-';
            body = value.bytes;
        }
        std::snprintf(header, sizeof(header), "%c%c %zu %zu\n", kind, code, entry.first.size(), body.size());
        text += header;
        text += entry.first;
        text += body;
        text += '\n';
    }
    std::snprintf(header, sizeof(header), "%s%zu %016llx\n", kEndTag, entries.size(),
                  (unsigned long long)Fnv1a64(text.data(), text.size()));
    text += header;
    return text;
}

bool CreateFolders(const std::string& folder)
{
    if (folder.empty())
        return true;
    std::string path;
    size_t start = 0;
    while (start <= folder.size())
    {
        size_t slash = folder.find('/', start);
        if (slash == std::string::npos)
            slash = folder.size();
        path = folder.substr(0, slash);
        if (!path.empty() && mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        start = slash + 1;
    }
    struct stat st;
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size())
    {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += (size_t)n;
    }
    return true;
}

// Writes `text` to a fresh temporary file beside `path`, flushes it and renames it over `path`.
bool WriteFileAtomically(const std::string& path, const std::string& text)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    if (!CreateFolders(folder))
        return false;
    std::string temp = path + ".tmpXXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && g_BeforeRename != nullptr)
        g_BeforeRename(temp);
    if (ok)
        ok = rename(temp.c_str(), path.c_str()) == 0;
    if (!ok)
    {
        const int cause = errno;
        unlink(temp.c_str());
        errno = cause;
        return false;
    }
    // Make the rename itself durable.
    const int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0)
    {
        fsync(dir);
        close(dir);
    }
    return true;
}

std::string DefaultFolderLocked()
{
    if (!g_Folder.empty())
        return g_Folder;
    return GetHostHomeDirectory() + "/Library/Preferences";
}
}

namespace
{
// Holds an exclusive lock on "<store>.lock" while alive, so that two processes synchronizing at
// once do not lose each other's changes between the read and the rename.
class StoreFileLock
{
public:
    explicit StoreFileLock(const std::string& storePath)
    {
        const size_t slash = storePath.rfind('/');
        if (slash != std::string::npos)
            CreateFolders(storePath.substr(0, slash));
        m_Fd = open((storePath + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_Fd >= 0)
            while (flock(m_Fd, LOCK_EX) != 0 && errno == EINTR)
            {
            }
    }
    ~StoreFileLock()
    {
        if (m_Fd >= 0)
            close(m_Fd);  // releases the lock
    }
    StoreFileLock(const StoreFileLock&) = delete;
    StoreFileLock& operator=(const StoreFileLock&) = delete;

private:
    int m_Fd;
};

// A store past this size is refused unread (kept aside as damage): the application's settings
// and scores take a few kilobytes, and reading a huge file would cost memory and time at start.
constexpr size_t kMaxStoreBytes = 4 * 1024 * 1024;

// A store of the first version has no closing line: one cut between two entries reads as a whole
// store with fewer entries. Its entries are taken as they are (they are all there is), but the file
// is kept as "<store>.version1" and the store is written anew in the second version at once, so
// from then on a cut is told. The caller holds the file lock.
void RewriteFirstVersion(const std::string& path, const std::string& text,
                         const std::map<std::string, HostUserDefaults::Value>& entries)
{
    const std::string aside = CopyHostFileAside(path, ".version1", text);
    if (aside.empty())
    {
        std::fprintf(stderr, "HostUserDefaults: %s is of the first version and cannot be kept aside (%s); it is read as it is\n",
                     path.c_str(), std::strerror(errno));
        return;
    }
    if (!WriteFileAtomically(path, FormatStore(entries)))
        std::fprintf(stderr, "HostUserDefaults: %s is of the first version, which cannot tell a file cut between two entries; "
                     "kept as %s, and it cannot be written anew (%s)\n",
                     path.c_str(), aside.c_str(), std::strerror(errno));
    else
        std::fprintf(stderr, "HostUserDefaults: %s is of the first version, which cannot tell a file cut between two entries; "
                     "kept as %s and written anew\n",
                     path.c_str(), aside.c_str());
}

// The entries of the store file; none when it is missing or cannot be read. A file that reads but
// does not parse is damaged (a store is only ever replaced whole, so this is another program, a
// disk fault or a hand edit): it is moved aside to "<store>.damaged" (".damaged.1", ".damaged.2"
// for later ones: an earlier copy is never replaced) for a person to look at, one line on
// standard error says so, and the store starts empty. Without this, the next Synchronize would
// overwrite it and every entry (the best score) would be gone without a trace. What is not a
// regular file (a folder, a named pipe, a link to a device) is refused unopened and kept aside the
// same way; so is a file larger than kMaxStoreBytes, unread.
// `locked`: the caller holds the file lock already (a second lock of this process would block).
void ReadStoreFile(const std::string& path, bool locked, std::map<std::string, HostUserDefaults::Value>* out)
{
    std::string text;
    std::string kind;
    out->clear();
    const HostFileRead read = ReadHostRegularFile(path, kMaxStoreBytes, &text, &kind);
    if (read == HostFileRead::kMissing)
        return;
    int version = 0;
    if (read == HostFileRead::kRead && ParseStore(text, out, &version))
    {
        if (version == 1)
        {
            if (!locked)
            {
                const StoreFileLock fileLock(path);
                ReadStoreFile(path, true, out);
                return;
            }
            RewriteFirstVersion(path, text, *out);
        }
        return;
    }
    if (!locked)
    {
        // Under the file lock, and read once more: another process may have replaced it meanwhile.
        const StoreFileLock fileLock(path);
        ReadStoreFile(path, true, out);
        return;
    }
    std::string what = "is damaged";
    if (read == HostFileRead::kTooLarge)
        what = "is too large";
    else if (read == HostFileRead::kNotRegular)
        what = "is " + kind + ", not a regular file";
    const std::string aside = MoveHostFileAside(path, ".damaged");
    if (!aside.empty())
        std::fprintf(stderr, "HostUserDefaults: %s %s; kept as %s, starting with no entries\n", path.c_str(), what.c_str(),
                     aside.c_str());
    else
        std::fprintf(stderr, "HostUserDefaults: %s %s and cannot be kept aside (%s); starting with no entries\n",
                     path.c_str(), what.c_str(), std::strerror(errno));
}

// Removes the temporary files a Synchronize that never finished (the process killed between
// writing and renaming) left beside the store: "<store name>.tmp" and six more characters. The
// caller holds the file lock, so no Synchronize of another process is writing one meanwhile.
void RemoveStaleTemporaryFiles(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = readdir(dir))
    {
        const std::string name = entry->d_name;
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
            unlink((folder + "/" + name).c_str());
    }
    closedir(dir);
}
}

HostUserDefaults::HostUserDefaults(const std::string& filePath) : m_FilePath(filePath)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    ReloadLocked();
}

void HostUserDefaults::ReloadLocked()
{
    std::map<std::string, Value> entries;
    {
        struct stat st;
        const size_t slash = m_FilePath.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : m_FilePath.substr(0, slash);
        // Only where the folder exists: the lock file would otherwise create it.
        if (stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        {
            const StoreFileLock fileLock(m_FilePath);
            RemoveStaleTemporaryFiles(m_FilePath);
            ReadStoreFile(m_FilePath, true, &entries);
        }
    }
    m_Entries.swap(entries);
    m_Dirty.clear();
}

HostUserDefaults& HostUserDefaults::Standard()
{
    std::lock_guard<std::mutex> lock(g_StandardMutex);
    if (g_Standard == nullptr)
        g_Standard = new HostUserDefaults(DefaultFolderLocked() + "/" + kFileName);
    return *g_Standard;
}

void HostUserDefaults::SetPreferencesFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(g_StandardMutex);
    g_Folder = folder;
    if (g_Standard != nullptr)
    {
        std::lock_guard<std::mutex> storeLock(g_Standard->m_Mutex);
        g_Standard->m_FilePath = DefaultFolderLocked() + "/" + kFileName;
        g_Standard->ReloadLocked();
    }
}

std::string HostUserDefaults::GetPreferencesFolder()
{
    std::lock_guard<std::mutex> lock(g_StandardMutex);
    return DefaultFolderLocked();
}

bool HostUserDefaults::SetValue(const std::string& key, const Value& value)
{
    if (value.kind == Value::kNumber && !IsKnownNumberCode(value.typeCode))
        return false;
    if (value.kind == Value::kString && !IsValidUTF8(value.bytes))
        return false;
    std::lock_guard<std::mutex> lock(m_Mutex);
    Value& stored = m_Entries[key];
    stored = value;
    if (stored.kind != Value::kNumber)
        stored.typeCode = 0;
    m_Dirty.insert(key);
    ++m_ChangeCount;
    return true;
}

void HostUserDefaults::SetInteger(const std::string& key, int64_t value)
{
    Value v;
    v.kind = Value::kNumber;
    v.typeCode = 'i';
    v.integer = value;
    SetValue(key, v);
}

void HostUserDefaults::SetFloat(const std::string& key, float value)
{
    Value v;
    v.kind = Value::kNumber;
    v.typeCode = 'f';
    v.real = value;
    SetValue(key, v);
}

void HostUserDefaults::SetDouble(const std::string& key, double value)
{
    Value v;
    v.kind = Value::kNumber;
    v.typeCode = 'd';
    v.real = value;
    SetValue(key, v);
}

bool HostUserDefaults::SetString(const std::string& key, const std::string& utf8)
{
    Value v;
    v.kind = Value::kString;
    v.bytes = utf8;
    return SetValue(key, v);
}

void HostUserDefaults::SetData(const std::string& key, const std::string& bytes)
{
    Value v;
    v.kind = Value::kData;
    v.bytes = bytes;
    SetValue(key, v);
}

void HostUserDefaults::Remove(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Entries.erase(key);
    m_Dirty.insert(key);
    ++m_ChangeCount;
}

bool HostUserDefaults::Get(const std::string& key, Value* out) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const auto it = m_Entries.find(key);
    if (it == m_Entries.end())
        return false;
    if (out != nullptr)
        *out = it->second;
    return true;
}

bool HostUserDefaults::Synchronize(std::string* error)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    const StoreFileLock fileLock(m_FilePath);
    std::map<std::string, Value> merged;
    ReadStoreFile(m_FilePath, true, &merged);
    for (const std::string& key : m_Dirty)
    {
        const auto it = m_Entries.find(key);
        if (it == m_Entries.end())
            merged.erase(key);
        else
            merged[key] = it->second;
    }
    m_SyncedChangeCount = m_ChangeCount;
    if (!WriteFileAtomically(m_FilePath, FormatStore(merged)))
    {
        if (error != nullptr)
            *error = std::strerror(errno);
        return false;
    }
    m_Entries.swap(merged);
    m_Dirty.clear();
    return true;
}

bool HostUserDefaults::HasChangesSinceLastSynchronize() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_ChangeCount != m_SyncedChangeCount;
}

bool HostUserDefaults::ParseFileText(const std::string& text, std::map<std::string, Value>* out, int* version)
{
    return ParseStore(text, out, version);
}

std::string HostUserDefaults::FormatFileText(const std::map<std::string, Value>& entries)
{
    return FormatStore(entries);
}

void HostUserDefaults::SetBeforeRenameHook(BeforeRenameHook hook)
{
    g_BeforeRename = hook;
}

bool HostUserDefaults::IsValidUTF8(const std::string& bytes)
{
    const unsigned char* s = (const unsigned char*)bytes.data();
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n)
    {
        const unsigned char c = s[i];
        if (c < 0x80)
        {
            ++i;
            continue;
        }
        size_t length;
        uint32_t code;
        if (c >= 0xc2 && c <= 0xdf)
        {
            length = 2;
            code = c & 0x1f;
        }
        else if (c >= 0xe0 && c <= 0xef)
        {
            length = 3;
            code = c & 0x0f;
        }
        else if (c >= 0xf0 && c <= 0xf4)
        {
            length = 4;
            code = c & 0x07;
        }
        else
            return false;
        if (n - i < length)
            return false;
        for (size_t k = 1; k < length; ++k)
        {
            if ((s[i + k] & 0xc0) != 0x80)
                return false;
            code = (code << 6) | (s[i + k] & 0x3f);
        }
        // Overlong forms, surrogates and values beyond the last code point.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10ffff)) ||
            (code >= 0xd800 && code <= 0xdfff))
            return false;
        i += length;
    }
    return true;
}
