#pragma once

#include <cstdint>

// Shader keywords: names that select among the program variants of a pass. At run time a keyword
// is a bit number 0..63 and a set of keywords is a 64-bit mask.

enum
{
    kMaxShaderKeywords = 64,
};

// The bit number of a keyword name (exact, case-sensitive). The first call creates the map and
// enters the 19 built-in keywords in their fixed order ("SPOT" 0 ... "HDR_LIGHT_PREPASS_ON" 18); any
// other name takes the next number on its first lookup and keeps it while the map exists. With 64
// names in the map a new name is not entered and the answer is 64, which no mask can hold.
int GetShaderKeywordIndex(const char* name);

// Destroys the map (shader-system shutdown); a later lookup starts again with the built-ins.
void ReleaseShaderKeywordMap();

// A set of keywords. Numbers outside 0..63 are ignored by every operation (a keyword that did not
// fit the map is simply never enabled).
class ShaderKeywordSet
{
public:
    void Enable(int keyword)
    {
        if (keyword >= 0 && keyword < kMaxShaderKeywords)
            m_Mask |= (uint64_t)1 << keyword;
    }
    void Disable(int keyword)
    {
        if (keyword >= 0 && keyword < kMaxShaderKeywords)
            m_Mask &= ~((uint64_t)1 << keyword);
    }
    bool IsEnabled(int keyword) const
    {
        return keyword >= 0 && keyword < kMaxShaderKeywords && (m_Mask >> keyword) & 1u;
    }
    void Reset() { m_Mask = 0; }
    uint64_t GetMask() const { return m_Mask; }
    void SetMask(uint64_t mask) { m_Mask = mask; }
    bool operator==(const ShaderKeywordSet& o) const { return m_Mask == o.m_Mask; }

private:
    uint64_t m_Mask = 0;
};

// The process-wide set of enabled keywords that pass set-up reads; render loops and lights set and
// clear their bits while they draw. Main thread only.
ShaderKeywordSet& GetEnabledShaderKeywords();
