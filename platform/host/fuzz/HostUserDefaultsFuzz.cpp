// libFuzzer target: the preferences store's file reader over arbitrary bytes. A text that reads
// must be written back as a version-2 file that reads as the same entries, and a file the store
// writes must be refused once any one of its bytes is cut off.
//
// The same bytes also go through the store's own file path, in a fixture folder made once: written
// as the store file, a store opened over it holds exactly the parsed entries (a first-version file
// leaves its copy ".version1" and is rewritten in the second version), or none with the bytes kept
// aside whole as ".damaged". Then the store is opened over what is not a regular file: a named pipe
// with no writer, a link to /dev/zero and a folder. Each must be refused at once (a blocking open
// or an endless read hangs the run) and kept aside, the store empty.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/host/HostUserDefaults.h"
#include "platform/host/fuzz/FuzzScratchFolder.h"

namespace
{
bool Same(const HostUserDefaults::Value& a, const HostUserDefaults::Value& b)
{
    if (a.kind != b.kind || a.typeCode != b.typeCode)
        return false;
    if (a.kind != HostUserDefaults::Value::kNumber)
        return a.bytes == b.bytes;
    if (a.typeCode == 'f' || a.typeCode == 'd')
        return a.real == b.real || (a.real != a.real && b.real != b.real);
    return a.integer == b.integer;
}

bool SameEntries(const std::map<std::string, HostUserDefaults::Value>& a, const std::map<std::string, HostUserDefaults::Value>& b)
{
    if (a.size() != b.size())
        return false;
    for (const auto& entry : a)
    {
        const auto it = b.find(entry.first);
        if (it == b.end() || !Same(entry.second, it->second))
            return false;
    }
    return true;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string ReadAll(const std::string& path)
{
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "rb"))
    {
        char buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
            text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Quiets standard error while alive: the store says one line for every file it keeps aside, which
// would be most of the run's log. The checks run after it ends, so a failure is still told.
class QuietStandardError
{
public:
    QuietStandardError() : m_Saved(dup(2))
    {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null >= 0)
        {
            dup2(null, 2);
            close(null);
        }
    }
    ~QuietStandardError()
    {
        if (m_Saved >= 0)
        {
            dup2(m_Saved, 2);
            close(m_Saved);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int m_Saved;
};

// The store's entries over `path`, made with standard error quiet.
std::map<std::string, HostUserDefaults::Value> Open(const std::string& path, const std::map<std::string, HostUserDefaults::Value>& keys,
                                                    bool* anyOther)
{
    std::map<std::string, HostUserDefaults::Value> found;
    const QuietStandardError quiet;
    const HostUserDefaults store(path);
    for (const auto& entry : keys)
    {
        HostUserDefaults::Value value;
        if (store.Get(entry.first, &value))
            found[entry.first] = value;
    }
    *anyOther = store.Get("k", nullptr);
    return found;
}

// The fixture folder: made once, emptied before every input.
const FuzzScratchFolder& TheFixture()
{
    static const FuzzScratchFolder fixture("quarn_defaults_fuzz_");
    return fixture;
}

void WriteFile(const std::string& path, const std::string& text)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || std::fwrite(text.data(), 1, text.size(), f) != text.size())
        std::abort();
    std::fclose(f);
}

// A store over `path`, where stands something that is not a regular file: empty, the thing moved
// to "<path>.damaged" unopened.
void ExpectRefused(const std::string& path)
{
    bool any = false;
    Open(path, {}, &any);
    if (any || Exists(path) || !Exists(path + ".damaged"))
        std::abort();
}

void ThroughTheStoreFile(const std::string& text, bool parsed, int version,
                         const std::map<std::string, HostUserDefaults::Value>& entries)
{
    const FuzzScratchFolder& fixture = TheFixture();
    fixture.Clear();
    const std::string path = fixture.Path("quarn.defaults");
    WriteFile(path, text);
    bool any = false;
    const std::map<std::string, HostUserDefaults::Value> found = Open(path, entries, &any);
    if (parsed)
    {
        if (!SameEntries(entries, found))
            std::abort();
        if (version == 1 && ReadAll(path + ".version1") != text)
            std::abort();
    }
    else if (!found.empty() || any || Exists(path) || ReadAll(path + ".damaged") != text)
        std::abort();

    fixture.Clear();
    if (mkfifo(path.c_str(), 0644) != 0)
        std::abort();
    ExpectRefused(path);
    fixture.Clear();
    if (symlink("/dev/zero", path.c_str()) != 0)
        std::abort();
    ExpectRefused(path);
    fixture.Clear();
    if (mkdir(path.c_str(), 0755) != 0)
        std::abort();
    ExpectRefused(path);
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text((const char*)data, size);
    std::map<std::string, HostUserDefaults::Value> entries;
    int version = 0;
    const bool parsed = HostUserDefaults::ParseFileText(text, &entries, &version);
    ThroughTheStoreFile(text, parsed, version, entries);
    if (!parsed)
        return 0;
    const std::string written = HostUserDefaults::FormatFileText(entries);
    std::map<std::string, HostUserDefaults::Value> again;
    if (!HostUserDefaults::ParseFileText(written, &again) || again.size() != entries.size())
        std::abort();
    for (const auto& entry : entries)
    {
        const auto it = again.find(entry.first);
        if (it == again.end() || !Same(entry.second, it->second))
            std::abort();
    }
    std::map<std::string, HostUserDefaults::Value> cut;
    if (HostUserDefaults::ParseFileText(written.substr(0, written.size() - 1), &cut))
        std::abort();
    return 0;
}
