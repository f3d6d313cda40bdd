/*
 * Gives typed read access to a variant value and turns "key = value" text into a dictionary of
 * such values. Reading a file goes through ReadHostConfigFileText, which fetches the text, and
 * ParseHostConfigText, which has ParseHostConfigLines split it into trimmed pairs and TypedValue
 * choose a type for each value. The accessors do not fail on a value of another kind: they fall
 * back to shared empty constants, zero or false, so lookups can be chained without checks.
 */
#include "platform/app/HostValue.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "platform/host/HostRegularFile.h"

namespace
{
// What the accessors that return references hand out when the value holds another kind. They have
// static storage, so the reference does not point at a temporary.
const std::string kEmptyString;
const HostDictionary kEmptyDictionary;
const HostArray kEmptyArray;
const HostValue kNil;

std::string Trim(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && std::isspace((unsigned char)text[begin]))
        ++begin;
    while (end > begin && std::isspace((unsigned char)text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// True only when strtod consumes the text to its end and the last character is a digit. The digit
// test keeps "inf" and "nan", which strtod also accepts, as text, and "5." too; "-2.5" and "1e30"
// pass.
bool IsDecimalNumber(const std::string& text)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end != nullptr && *end == '\0' && (std::isdigit((unsigned char)text.back()) != 0);
}

HostValue TypedValue(const std::string& text)
{
    // Quotes are tested first so that a quoted true or 1.10 stays text. The length test matters
    // for a lone quote character, which is both front and back: size() - 2 would wrap around.
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return HostValue(text.substr(1, text.size() - 2));
    if (text == "true")
        return HostValue(true);
    if (text == "false")
        return HostValue(false);
    if (IsDecimalNumber(text))
        return HostValue(std::strtod(text.c_str(), nullptr));
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']')
    {
        // Items are stored as text, without typing: "[1, true,, b]" gives the three strings 1,
        // true and b, since blank items are dropped. Every comma splits, even one inside quotes.
        HostArray items;
        std::stringstream inner(text.substr(1, text.size() - 2));
        std::string item;
        while (std::getline(inner, item, ','))
        {
            item = Trim(item);
            if (!item.empty())
                items.emplace_back(item);
        }
        return HostValue(std::move(items));
    }
    return HostValue(text);
}
}

const std::string& HostValue::String() const
{
    const std::string* s = std::get_if<std::string>(&m_Value);
    return s != nullptr ? *s : kEmptyString;
}

const HostDictionary& HostValue::Dictionary() const
{
    const auto* d = std::get_if<std::shared_ptr<const HostDictionary>>(&m_Value);
    return d != nullptr ? **d : kEmptyDictionary;
}

const HostArray& HostValue::Array() const
{
    const auto* a = std::get_if<std::shared_ptr<const HostArray>>(&m_Value);
    return a != nullptr ? **a : kEmptyArray;
}

int HostValue::IntValue() const
{
    // A configuration file may hold any number ("1e30", a text of forty digits): beyond the
    // integer range the value saturates (converting it as it is would be undefined), NaN gives 0.
    if (const double* n = std::get_if<double>(&m_Value))
    {
        // NaN has to be caught before the range tests: it compares false with both limits and
        // would reach the cast.
        if (std::isnan(*n))
            return 0;
        if (*n >= (double)std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
        if (*n <= (double)std::numeric_limits<int>::min())
            return std::numeric_limits<int>::min();
        // In range, the cast drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
        return (int)*n;
    }
    if (const bool* b = std::get_if<bool>(&m_Value))
        return *b ? 1 : 0;
    if (const std::string* s = std::get_if<std::string>(&m_Value))
    {
        // strtol stops at the first character that does not fit and saturates at the limits of
        // long, so "12px" gives 12 and forty digits give the largest long, which the clamp brings
        // down to the largest int.
        const long value = std::strtol(s->c_str(), nullptr, 10);
        return (int)std::clamp<long>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    }
    return 0;
}

bool HostValue::GetNumber(double* out) const
{
    const double* n = std::get_if<double>(&m_Value);
    if (n == nullptr)
        return false;
    *out = *n;
    return true;
}

bool HostValue::BoolValue() const
{
    if (const double* n = std::get_if<double>(&m_Value))
        return *n != 0.0;
    if (const bool* b = std::get_if<bool>(&m_Value))
        return *b;
    if (const std::string* s = std::get_if<std::string>(&m_Value))
    {
        // One character decides, the first after white space and a single sign: " -5" and "Yes"
        // are true, "no" and "05" are false, the last because its first digit is 0.
        size_t i = 0;
        while (i < s->size() && std::isspace((unsigned char)(*s)[i]))
            ++i;
        if (i < s->size() && ((*s)[i] == '+' || (*s)[i] == '-'))
            ++i;
        if (i >= s->size())
            return false;
        const char c = (*s)[i];
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

// Returns a reference into the shared dictionary or to the constant nil, so value["a"]["b"] works
// even when "a" is absent. The map's own operator[] would insert missing keys and cannot be called
// on a const map, hence find.
const HostValue& HostValue::operator[](const std::string& key) const
{
    const HostDictionary& dictionary = Dictionary();
    auto it = dictionary.find(key);
    return it != dictionary.end() ? it->second : kNil;
}

std::map<std::string, std::string> ParseHostConfigLines(const std::string& text)
{
    std::map<std::string, std::string> result;
    std::stringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
    {
        // Trimming also removes the carriage return that CRLF line ends leave behind, and lets an
        // indented "#" line count as a comment. A "#" later in a line belongs to the value.
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        // The first equals sign splits the line, so "a = b=c" gives key a with value b=c. "a =" is
        // kept with an empty value, while a line without a key is dropped.
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string key = Trim(line.substr(0, equals));
        if (key.empty())
            continue;
        result[key] = Trim(line.substr(equals + 1));
    }
    return result;
}

HostDictionary ParseHostConfigText(const std::string& text)
{
    HostDictionary result;
    for (const auto& [key, value] : ParseHostConfigLines(text))
        result[key] = TypedValue(value);
    return result;
}

bool ReadHostConfigFileText(const std::string& path, std::string& text)
{
    std::string kind;
    // Only the two outcomes below are reported; any other failure, such as a missing file, returns
    // false without a message from here.
    const HostFileRead read = ReadHostRegularFile(path, kMaxHostConfigFileBytes, &text, &kind);
    if (read == HostFileRead::kNotRegular)
        std::fprintf(stderr, "host: %s is %s, not a settings file; it is ignored\n", path.c_str(), kind.c_str());
    else if (read == HostFileRead::kTooLarge)
        std::fprintf(stderr, "host: %s is larger than %zu bytes; it is ignored\n", path.c_str(), kMaxHostConfigFileBytes);
    return read == HostFileRead::kRead;
}

bool ReadHostConfigFile(const std::string& path, HostDictionary& out)
{
    // Cleared before reading, so a failed read leaves no entries from an earlier call. A file that
    // can be read but has no valid lines still returns true.
    out.clear();
    std::string text;
    if (!ReadHostConfigFileText(path, text))
        return false;
    out = ParseHostConfigText(text);
    return true;
}
