#pragma once

#include <string>
#include <vector>

// The messages of a shader: errors and warnings with their line numbers (-1 when a message has no
// line). AddShaderError keeps the order of adding; AddError keeps the set sorted and unique. Program creation adds its refusals here; the shader
// language adds its parse and build messages.
namespace Glimmer
{
class ShaderErrors
{
public:
    struct Entry
    {
        std::string message;
        int line;
        bool warning;
        bool persistent;
    };

    // Adds a message in line order (then by text); a message with the same line and text as a
    // stored one is not added again.
    void AddError(const std::string& message, int line, bool warning, bool persistent)
    {
        auto at = m_Entries.begin();
        for (; at != m_Entries.end(); ++at)
        {
            if (at->line == line && at->message == message)
                return;
            if (at->line > line || (at->line == line && at->message > message))
                break;
        }
        m_Entries.insert(at, Entry{message, line, warning, persistent});
    }
    void RemoveNonPersistent()
    {
        std::vector<Entry> kept;
        for (const Entry& e : m_Entries)
            if (e.persistent)
                kept.push_back(e);
        m_Entries.swap(kept);
    }

    void AddShaderError(const std::string& message, int line, bool warning)
    {
        m_Entries.push_back(Entry{message, line, warning, false});
    }
    const std::vector<Entry>& GetEntries() const { return m_Entries; }
    bool HasErrors() const
    {
        for (const Entry& e : m_Entries)
            if (!e.warning)
                return true;
        return false;
    }
    void Clear() { m_Entries.clear(); }

private:
    std::vector<Entry> m_Entries;
};
}
