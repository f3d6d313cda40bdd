#include "platform/host/HostUserDefaults.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/HostFolders.h"


// File layout: the line "QuarnDefaults 1", then per entry the header line
// "<kind><type code> <key length> <value length>" and the key bytes, the value bytes and a line
// break. Kind 'n' is a number (value: decimal integer for integral codes, "%.17g" for "f" and
// "d"), 's' a UTF-8 text, 'x' data. Keys and values are stored as raw bytes, so any byte is safe.

namespace
{
const char kMagic[] = "QuarnDefaults 1\n";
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

bool ReadWholeFile(const std::string& path, std::string* out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr)
        return false;
    out->clear();
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
        out->append(buffer, n);
    const bool ok = std::ferror(f) == 0;
    std::fclose(f);
    return ok;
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
bool ParseStore(const std::string& text, std::map<std::string, HostUserDefaults::Value>* out)
{
    const size_t magicLength = sizeof(kMagic) - 1;
    if (text.compare(0, magicLength, kMagic) != 0)
        return false;
    std::map<std::string, HostUserDefaults::Value> entries;
    size_t pos = magicLength;
    while (pos < text.size())
    {
        if (text.size() - pos < 3)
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
        const size_t remaining = text.size() - pos;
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
    out->swap(entries);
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
        unlink(temp.c_str());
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

// The entries of the store file; none when it is missing or cannot be read. A file that reads but
// does not parse is damaged (a store is only ever replaced whole, so this is another program, a
// disk fault or a hand edit): it is moved aside to "<store>.damaged" for a person to look at, one
// line on standard error says so, and the store starts empty. Without this, the next Synchronize
// would overwrite it and every entry (the best score) would be gone without a trace.
// `locked`: the caller holds the file lock already (a second lock of this process would block).
void ReadStoreFile(const std::string& path, bool locked, std::map<std::string, HostUserDefaults::Value>* out)
{
    std::string text;
    out->clear();
    if (!ReadWholeFile(path, &text) || ParseStore(text, out))
        return;
    if (!locked)
    {
        // Under the file lock, and read once more: another process may have replaced it meanwhile.
        const StoreFileLock fileLock(path);
        ReadStoreFile(path, true, out);
        return;
    }
    const std::string aside = path + ".damaged";
    if (rename(path.c_str(), aside.c_str()) == 0)
        std::fprintf(stderr, "HostUserDefaults: %s is damaged; kept as %s, starting with no entries\n", path.c_str(),
                     aside.c_str());
    else
        std::fprintf(stderr, "HostUserDefaults: %s is damaged and cannot be kept aside (%s); starting with no entries\n",
                     path.c_str(), std::strerror(errno));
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
    ReadStoreFile(m_FilePath, false, &entries);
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

bool HostUserDefaults::Synchronize()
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
    if (!WriteFileAtomically(m_FilePath, FormatStore(merged)))
        return false;
    m_Entries.swap(merged);
    m_Dirty.clear();
    return true;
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
