#pragma once

#include <string>
#include <vector>

// The messages of a shader: errors and warnings with their line numbers (-1 when a message has no
// line), in the order they were added. Program creation adds its refusals here; the shader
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
    };

    void AddShaderError(const std::string& message, int line, bool warning)
    {
        m_Entries.push_back(Entry{message, line, warning});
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
