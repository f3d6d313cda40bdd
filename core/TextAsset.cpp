/*
 * Stores an asset's text and, unless forced, reduces content that fails a strict UTF-8 check to
 * 7-bit characters.
 */
#include "core/TextAsset.h"

#include <cstdint>

#include "core/EngineClasses.h"

QUARN_IMPLEMENT_ENGINE_CLASS(TextAsset, nullptr, nullptr, nullptr);

QUARN_IMPLEMENT_SERIALIZE(TextAsset)

bool IsValidUTF8UpToZero(const char* bytes, size_t length)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(bytes);
    size_t i = 0;
    while (i < length && p[i] != 0)
    {
        const uint8_t lead = p[i];
        if (lead < 0x80)
        {
            ++i;
            continue;
        }
        size_t count;
        uint32_t code;
        uint32_t minimum;
        if ((lead & 0xE0) == 0xC0)
        {
            count = 1;
            code = lead & 0x1F;
            minimum = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            count = 2;
            code = lead & 0x0F;
            minimum = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            count = 3;
            code = lead & 0x07;
            minimum = 0x10000;
        }
        else
            return false;
        // The remaining length includes the lead byte: with 3 bytes left, a lead needing 2 more
        // passes and one needing 3 fails.
        if (count >= length - i)
            return false;
        for (size_t k = 1; k <= count; ++k)
        {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            code = (code << 6) | (p[i + k] & 0x3F);
        }
        // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += count + 1;
    }
    return true;
}

bool TextAsset::SetScript(const EngineString& text, bool force)
{
    m_Script = text;
    if (force || IsValidUTF8UpToZero(text.data(), text.size()))
        return true;
    // Not text a managed string can be made of: keep the 7-bit bytes below 127.
    EngineString kept;
    kept.reserve(text.size());
    // Filters the whole text, past any zero byte, so well-formed multi-byte characters are dropped
    // too. The cast matters where char is signed: high bytes would compare as negative and be
    // kept.
    for (char c : text)
        if ((uint8_t)c <= 126)
            kept += c;
    m_Script = kept;
    return true;
}

const EngineString& TextAsset::GetScriptClassName() const
{
    // Never deleted, so the returned reference stays valid even during static destruction.
    static const EngineString* const empty = new EngineString();
    return *empty;
}
