/*
 * Parses rich-text markup into a flat list of tag records and turns those records into the current
 * text style. ParseRichText scans once from left to right, records where a recognised tag sits and
 * what it sets, and clears the whole list if the records do not nest. The characters themselves
 * are left alone, so start and length index the caller's text. StyleStack is then fed the records
 * in order: an opening one pushes a changed copy of the top style, a closing one pops it. The pop
 * does not check which tag is closing, so it relies on the parser's nesting check.
 */
#include "text/layout/RichText.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/StringUtils.h"

namespace
{
// The position in this table is the tag's identity: the parser tests for 2 to 9 directly, so an
// entry cannot move without those tests, kTagBits and kNameCount following.
const char* const kTagNames[] = {"b", "i", "color", "size", "material", "quad", "x", "y", "width", "height"};
const int kTagBits[] = {kTagBold, kTagItalic, kTagColor, kTagSize, kTagMaterial, kTagQuad, 0, 0, 0, 0};
constexpr int kNameCount = 10;

uint16_t Lower(uint16_t c)
{
    return (c >= 'A' && c <= 'Z') ? (uint16_t)(c - 'A' + 'a') : c;
}

// Length of name when text[p..] spells it (ASCII case-insensitive), else 0.
bool Spells(const uint16_t* text, int length, int p, const char* name)
{
    const int n = (int)strlen(name);
    // A name that would run past the end cannot match, so the loop needs no bounds check.
    if (p + n > length)
        return false;
    // Only the text side is lowered, so the names in the table must be lower case.
    for (int k = 0; k < n; ++k)
        if (Lower(text[p + k]) != (uint16_t)name[k])
            return false;
    return true;
}

std::string StripQuotes(std::string value)
{
    // At least three characters are needed, so a value of just two quotes stays as it is. 'red'
    // loses its quotes; a value with unequal ends keeps them.
    if (value.size() >= 3 && (value.front() == '\'' || value.front() == '"') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

// The value after '=' at p, up to the terminator; p is left on the terminator (or the end).
std::string ReadValue(const uint16_t* text, int length, int& p, bool stopAtSpace)
{
    std::string value;
    // With stopAtSpace the value ends at the next space, even inside quotes. Units above 127 lose
    // their upper bits: U+00E9 becomes 0x69.
    while (p < length && text[p] != '>' && !(stopAtSpace && text[p] == ' '))
        value += (char)(text[p++] & 0x7F);
    return StripQuotes(value);
}

// Negative sizes become 0 and 900 becomes 500. 0 is kept because the layout reads it as the font's
// own size.
int ClampSize(int size)
{
    return std::clamp(size, 0, kMaxRichTextSize);
}

// The inverse of TagColor. Opaque white sets every bit, which gives the -1 that RichTextTag starts
// with.
int32_t PackColor(PackedColorRGBA c)
{
    const uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
    int32_t v;
    memcpy(&v, bytes, sizeof(v));
    return v;
}

// Any other character counts as 0, so a malformed "#" value of the right length still yields a
// colour.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// Nesting is strict: bold, italic, closing bold fails, because the top of the stack is 2 and the
// closer is 1. An opener still on the stack at the end fails too.
bool TagsAreBalanced(const std::vector<RichTextTag>& tags)
{
    std::vector<int> stack;
    for (const RichTextTag& tag : tags)
    {
        if (tag.kind & kTagClosing)
        {
            if (stack.empty() || stack.back() != (tag.kind & ~kTagClosing))
                return false;
            stack.pop_back();
        }
        else
            stack.push_back(tag.kind);
    }
    return stack.empty();
}
}

PackedColorRGBA ParseColorValue(const char* text)
{
    std::string value(text);
    PackedColorRGBA color(255, 255, 255, 255);
    if (!value.empty() && value[0] == '#')
    {
        if (value.size() == 4 || value.size() == 5)
        {
            // Doubles each digit of the short forms: "#f80" becomes "#ff8800", and a fourth digit
            // gives the alpha pair.
            std::string expanded = "#";
            for (size_t k = 1; k < value.size(); ++k)
                expanded += std::string(2, value[k]);
            value = expanded;
        }
        if (value.size() == 7 || value.size() == 9)
        {
            // Alpha starts at 255 because the six-digit form fills only three bytes: "#ff8800"
            // gives 255, 136, 0, 255.
            uint8_t bytes[4] = {255, 255, 255, 255};
            for (size_t k = 0; k < (value.size() - 1) / 2; ++k)
                bytes[k] = (uint8_t)(HexDigit(value[1 + 2 * k]) * 16 + HexDigit(value[2 + 2 * k]));
            color = PackedColorRGBA(bytes[0], bytes[1], bytes[2], bytes[3]);
        }
        return color;
    }
    static const struct
    {
        const char* name;
        uint8_t r, g, b;
    } kNames[] = {{"red", 0xff, 0, 0},          {"cyan", 0, 0xff, 0xff},       {"blue", 0, 0, 0xff},
                  {"darkblue", 0, 0, 0xa0},     {"lightblue", 0xad, 0xd8, 0xe6}, {"purple", 0x80, 0, 0x80},
                  {"yellow", 0xff, 0xff, 0},    {"lime", 0, 0xff, 0},          {"fuchsia", 0xff, 0, 0xff},
                  {"white", 0xff, 0xff, 0xff},  {"aqua", 0, 0xff, 0xff},       {"silver", 0xc0, 0xc0, 0xc0},
                  {"grey", 0x80, 0x80, 0x80},   {"black", 0, 0, 0},            {"orange", 0xff, 0xa5, 0},
                  {"brown", 0xa5, 0x2a, 0x2a},  {"maroon", 0x80, 0, 0},        {"green", 0, 0x80, 0},
                  {"olive", 0x80, 0x80, 0},     {"navy", 0, 0, 0x80},          {"teal", 0, 0x80, 0x80},
                  {"magenta", 0xff, 0, 0xff}};
    // The whole name must match, in any letter case. An unknown or empty name falls through to
    // white.
    for (const auto& row : kNames)
        if (strcasecmp(row.name, value.c_str()) == 0)
            return PackedColorRGBA(row.r, row.g, row.b, 255);
    return color;
}

// For a bold tag around "hi" the records are start 0, length 3, kind 1 and start 5, length 4, kind
// 0x8001.
void ParseRichText(const uint16_t* text, int length, std::vector<RichTextTag>& tags)
{
    tags.clear();
    int p = 0;
    while (p < length)
    {
        // A '<' that is the last character cannot start a tag.
        if (text[p] != '<' || p + 1 >= length)
        {
            ++p;
            continue;
        }
        const bool closing = text[p + 1] == '/';
        const int nameAt = p + (closing ? 2 : 1);
        int which = -1;
        for (int k = 0; k < kNameCount && which < 0; ++k)
        {
            if (!Spells(text, length, nameAt, kTagNames[k]))
                continue;
            const int after = nameAt + (int)strlen(kTagNames[k]);
            if (after >= length)
                continue;
            // The character after the name decides, so "big" spells "b" but its 'i' rules the
            // match out. Only opening tags may go on with '=', and only quad with a space.
            const uint16_t next = text[after];
            if (next == '>' || (!closing && next == '=') || (k == 5 && next == ' '))
                which = k;
        }
        if (which < 0)
        {
            ++p;
            continue;
        }
        RichTextTag tag;
        tag.start = p;
        // A name without a bit of its own, such as a lone x, becomes a bare closing record. No
        // opener has kind 0, so the nesting check then fails for the whole text.
        tag.kind = kTagBits[which] == 0 ? kTagClosing : (kTagBits[which] | (closing ? kTagClosing : 0));
        int q = nameAt + (int)strlen(kTagNames[which]);
        if (text[q] == '=')
        {
            const bool valued = which == 2 || which == 3 || which == 4;
            if (!valued && which != 5)
            {
                // "b", "i", "x", "y", "width", "height" with '=': the record ends at the '='.
                tag.length = q - p + 1;
                tags.push_back(tag);
                p = q + 1;
                continue;
            }
            ++q;
            // Spaces belong to the value here. Without a '>' the value takes the rest of the text,
            // and a color, size or material tag is then left unclosed.
            const std::string value = ReadValue(text, length, q, false);
            if (which == 2)
                tag.color = PackColor(ParseColorValue(value.c_str()));
            else if (which == 3)
                tag.size = ClampSize(StringToInt(value.c_str()));
            else if (which == 4)
                tag.material = StringToInt(value.c_str());
        }
        else if (which == 5)
        {
            // Quad attributes up to '>'.
            while (q < length && text[q] != '>')
            {
                int attr = -1;
                for (int k = 0; k < kNameCount && attr < 0; ++k)
                {
                    const int n = (int)strlen(kTagNames[k]);
                    // The '=' must follow the name directly; otherwise the scan steps on by one
                    // character and tries again.
                    if (Spells(text, length, q, kTagNames[k]) && q + n < length && text[q + n] == '=')
                        attr = k;
                }
                if (attr < 0)
                {
                    ++q;
                    continue;
                }
                q += (int)strlen(kTagNames[attr]) + 1;
                const std::string value = ReadValue(text, length, q, true);
                // color, size and material also set their kind bit, so that StyleStack applies
                // them to the style pushed for the quad. Values of b, i and quad are read and
                // dropped.
                switch (attr)
                {
                case 2: tag.color = PackColor(ParseColorValue(value.c_str())); tag.kind |= kTagColor; break;
                case 3: tag.size = ClampSize(StringToInt(value.c_str())); tag.kind |= kTagSize; break;
                case 4: tag.material = StringToInt(value.c_str()); tag.kind |= kTagMaterial; break;
                case 6: tag.quadX = strtof(value.c_str(), nullptr); break;
                case 7: tag.quadY = strtof(value.c_str(), nullptr); break;
                case 8: tag.quadWidth = strtof(value.c_str(), nullptr); break;
                case 9: tag.quadHeight = strtof(value.c_str(), nullptr); break;
                default: break;
                }
            }
        }
        // q is on the '>' (or the end of the text).
        const int end = std::min(q, length - 1);
        // When the text ran out, the tag reaches to the last character. An unterminated quad
        // survives like this because it is closed right below.
        tag.length = end - p + 1;
        tags.push_back(tag);
        if (which == 5)
        {
            // A quad opens and closes itself. Length 0 keeps the closing record from using up
            // characters, and the shared start keeps the list in text order.
            RichTextTag close;
            close.start = p;
            close.length = 0;
            // The closing record carries the attribute bits too, so that a quad with a colour, size
            // or material attribute still nests.
            close.kind = tag.kind | kTagClosing;
            tags.push_back(close);
        }
        p = end + 1;
    }
    // One tag that does not nest drops them all, and the markup then shows as ordinary characters.
    if (!TagsAreBalanced(tags))
        tags.clear();
}

// Must run before ApplyTag or Top, which read the last entry of the stack.
void StyleStack::Init(PackedColorRGBA color, int size, int style)
{
    m_Stack.clear();
    StyleState bottom;
    bottom.color = color;
    bottom.size = size;
    bottom.style = style;
    m_Stack.push_back(bottom);
}

void StyleStack::ApplyTag(const RichTextTag& tag)
{
    if (tag.kind & kTagClosing)
    {
        // The entry from Init is never popped, so Top stays valid.
        if (m_Stack.size() > 1)
            m_Stack.pop_back();
        return;
    }
    // Works on a copy, so attributes the tag does not set carry over from the enclosing style.
    StyleState state = m_Stack.back();
    if (tag.kind & kTagBold)
        state.style |= 1;
    if (tag.kind & kTagItalic)
        state.style |= 2;
    if (tag.kind & kTagColor)
        state.color = TagColor(tag.color);
    if (tag.kind & kTagSize)
        state.size = tag.size;
    if (tag.kind & kTagMaterial)
        state.material = tag.material;
    m_Stack.push_back(state);
}
