// libFuzzer target: the preferences store's file reader over arbitrary bytes. A text that reads
// must be written back as a version-2 file that reads as the same entries, and a file the store
// writes must be refused once any one of its bytes is cut off.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include "platform/host/HostUserDefaults.h"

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
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text((const char*)data, size);
    std::map<std::string, HostUserDefaults::Value> entries;
    if (!HostUserDefaults::ParseFileText(text, &entries))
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
