#include "foundation/StringUtils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/SHA1.h"

namespace
{
inline char FoldAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? (char)(c + ('a' - 'A')) : c;
}

inline int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

inline bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

inline uint32_t DigitMod10(char c)
{
    return (uint32_t)(unsigned char)(c - '0') % 10u;
}

const char kHexDigits[] = "0123456789abcdef";
constexpr int kFormatBufferSize = 10240;
}

bool BeginsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

int CompareStringsNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        char ca = FoldAscii(*a);
        char cb = FoldAscii(*b);
        if (ca != cb)
            return (signed char)ca - (signed char)cb;
        if (ca == 0)
            return 0;
    }
}

int CompareStrings(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        if (*a != *b)
            return (signed char)*a - (signed char)*b;
        if (*a == 0)
            return 0;
    }
}

int StringToInt(const char* text)
{
    return (int)std::strtol(text, nullptr, 10);
}

EngineString IntToString(int value)
{
    return FormatString("%i", value);
}

float StringToFloat(const char* text, int* consumed)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    bool anyDigit = false;
    double value = 0.0;
    while (IsDigit(*p))
    {
        value = value * 10.0 + (*p - '0');
        ++p;
        anyDigit = true;
    }
    if (*p == '.')
    {
        const char* fraction = p + 1;
        double factor = 0.1;
        while (IsDigit(*fraction))
        {
            value += (*fraction - '0') * factor;
            factor *= 0.1;
            ++fraction;
            anyDigit = true;
        }
        if (anyDigit)
            p = fraction;
    }
    if (!anyDigit)
    {
        if (consumed)
            *consumed = 0;
        return 0.0f;
    }
    if (consumed)
        *consumed = (int)(p - text);
    return (float)(negative ? -value : value);
}

EngineString ToLower(const EngineString& text)
{
    EngineString result(text);
    for (char& c : result)
        c = FoldAscii(c);
    return result;
}

EngineString ConcatStrings(const EngineString& a, const EngineString& b)
{
    EngineString result;
    result.reserve(a.size() + b.size());
    result.append(a);
    result.append(b);
    return result;
}

EngineString FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    EngineString result = FormatStringVa(format, args);
    va_end(args);
    return result;
}

EngineString FormatStringVa(const char* format, va_list args)
{
    char buffer[kFormatBufferSize];
    int written = VsnPrintf(buffer, sizeof(buffer), format, args);
    if (written < 0)
        return EngineString();
    size_t length = (size_t)written < sizeof(buffer) ? (size_t)written : sizeof(buffer) - 1;
    return EngineString(buffer, length);
}

int VsnPrintf(char* buffer, size_t size, const char* format, va_list args)
{
    return std::vsnprintf(buffer, size, format, args);
}

void BytesToHex(const uint8_t* bytes, size_t count, char* out)
{
    for (size_t i = 0; i < count; ++i)
    {
        out[2 * i] = kHexDigits[bytes[i] >> 4];
        out[2 * i + 1] = kHexDigits[bytes[i] & 0xF];
    }
}

EngineString BytesToHexString(const void* bytes, size_t count)
{
    EngineString result(2 * count, '\0');
    BytesToHex((const uint8_t*)bytes, count, result.data());
    return result;
}

void HexStringToBytes(const char* text, size_t count, void* out)
{
    uint8_t* bytes = (uint8_t*)out;
    for (size_t i = 0; i < count; ++i)
        bytes[i] = (uint8_t)((HexDigitValue(text[2 * i]) << 4) | HexDigitValue(text[2 * i + 1]));
}

EngineString SHA1Hex(const void* bytes, size_t length)
{
    uint8_t digest[kSHA1DigestSize];
    ComputeSHA1(bytes, length, digest);
    char text[2 * kSHA1DigestSize + 1];
    for (int i = 0; i < kSHA1DigestSize; ++i)
        std::snprintf(text + 2 * i, 3, "%02x", digest[i]);
    return EngineString(text, 2 * kSHA1DigestSize);
}

uint32_t ParseNumericVersion(const EngineString& version)
{
    if (version.empty())
        return 0;
    const char* p = version.c_str();
    const uint32_t kFinal = 4;

    uint32_t majorTens = 0;
    uint32_t majorUnits = DigitMod10(p[0]);
    ++p;
    if (IsDigit(*p))
    {
        majorTens = majorUnits;
        majorUnits = DigitMod10(*p);
        ++p;
    }

    uint32_t minor = 0, patch = 0, type = kFinal, build = 0;
    uint32_t* const parts[2] = {&minor, &patch};
    bool ended = false;
    for (uint32_t* part : parts)
    {
        if (*p == 0)
        {
            ended = true;
            break;
        }
        if (*p == '.')
        {
            ++p;
            if (*p == 0)
            {
                ended = true;
                break;
            }
            *part = DigitMod10(*p);
            ++p;
        }
    }

    if (!ended && *p != 0)
    {
        switch (*p)
        {
            case 'd': case 'D': type = 1; break;
            case 'a': case 'A': type = 2; break;
            case 'b': case 'B': type = 3; break;
            case 'f': case 'F': case 'r': case 'R': type = 4; break;
            default: type = 0; break;
        }
        ++p;
        for (int i = 0; i < 3 && IsDigit(*p); ++i, ++p)
            build = build * 10 + (uint32_t)(*p - '0');
    }

    return (majorTens << 28) | (majorUnits << 24) | (minor << 20) | (patch << 16) | (type << 13) |
           ((build / 100 % 10) << 8) | ((build / 10 % 10) << 4) | (build % 10);
}
