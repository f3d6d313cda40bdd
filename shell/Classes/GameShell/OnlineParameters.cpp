/*
 * Turns online text into flags and version numbers without throwing on bad input: anything
 * malformed falls back to 0 or the version {0}. Versions are parsed into number lists first, then
 * compared.
 */
#include "shell/Classes/GameShell/OnlineParameters.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

int ParseOnlineFlag(const std::optional<std::string>& text)
{
    if (!text || text->empty())
        return 0;
    const std::string& s = *text;
    const size_t digits = s[0] == '-' || s[0] == '+' ? 1 : 0;
    if (digits == s.size() || s.find_first_not_of("0123456789", digits) != std::string::npos)
        return 0;
    // strtol reports overflow only through errno and never clears it, so an old ERANGE would
    // reject a good value. The int limits matter where long is wider.
    errno = 0;
    const long value = std::strtol(s.c_str(), nullptr, 10);
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return 0;
    return (int)value;
}

std::vector<long> ParseDottedVersion(const std::optional<std::string>& text)
{
    std::vector<long> numbers;
    if (!text)
        return {0};
    const std::string& s = *text;
    size_t start = 0;
    while (true)
    {
        const size_t dot = s.find('.', start);
        const std::string part = s.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // Nine digits fit even a 32-bit long. "1..2" and "1." fail here through an empty part.
        if (part.empty() || part.size() > 9 || part.find_first_not_of("0123456789") != std::string::npos)
            return {0};
        numbers.push_back(std::strtol(part.c_str(), nullptr, 10));
        if (dot == std::string::npos)
            return numbers;
        start = dot + 1;
    }
}

int CompareDottedVersions(const std::vector<long>& a, const std::vector<long>& b)
{
    for (size_t i = 0; i < a.size() || i < b.size(); ++i)
    {
        const long x = i < a.size() ? a[i] : 0;
        const long y = i < b.size() ? b[i] : 0;
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}
