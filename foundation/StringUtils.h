#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "foundation/EngineString.h"

// Small text functions used all over the engine. Texts are engine strings of 8-bit characters;
// every function is free of state and safe to call from any thread.

// True when the first strlen(prefix) characters of text equal prefix; an empty prefix matches.
bool BeginsWith(const char* text, const char* prefix);
inline bool BeginsWith(const EngineString& text, const char* prefix) { return BeginsWith(text.c_str(), prefix); }

// ASCII case-insensitive comparison ('A'-'Z' folded to lower case, nothing else): the difference
// of the first differing folded characters as signed chars, 0 when equal. Stops at the end of a.
int CompareStringsNoCase(const char* a, const char* b);
inline int CompareStringsNoCase(const EngineString& a, const EngineString& b) { return CompareStringsNoCase(a.c_str(), b.c_str()); }
// Byte comparison: a's first differing character minus b's, as signed chars; 0 when equal.
int CompareStrings(const char* a, const char* b);

// Decimal text to number with the C library's conversion (0 when no number starts the text).
int StringToInt(const char* text);
inline int StringToInt(const EngineString& text) { return StringToInt(text.c_str()); }
// "%i".
EngineString IntToString(int value);

// An optional sign, decimal digits, optionally '.' and fraction digits; no exponent, no leading
// spaces. Computed in double precision and rounded to float at the end. When consumed is given it
// receives the number of characters read (0 when no number starts the text).
float StringToFloat(const char* text, int* consumed = nullptr);

// Copy with 'A'-'Z' lowered; other bytes unchanged.
EngineString ToLower(const EngineString& text);
// a followed by b; the storage is reserved once.
EngineString ConcatStrings(const EngineString& a, const EngineString& b);

// printf-style formatting into a string. Output longer than 10239 characters is cut there.
EngineString FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
EngineString FormatStringVa(const char* format, va_list args);
// The C library's bounded formatting, unchanged.
int VsnPrintf(char* buffer, size_t size, const char* format, va_list args);

// Writes 2 × count lower-case hexadecimal digits, high nibble first; no terminating zero.
void BytesToHex(const uint8_t* bytes, size_t count, char* out);
EngineString BytesToHexString(const void* bytes, size_t count);
// Reads count bytes from 2 × count hexadecimal digits (either letter case); any other character
// counts as 0.
void HexStringToBytes(const char* text, size_t count, void* out);

// The SHA-1 digest of the bytes as 40 lower-case hexadecimal digits.
EngineString SHA1Hex(const void* bytes, size_t length);

// Packs a version text such as "4.3.3f1" into a number that orders like the versions:
// bits 31-28 and 27-24 the major's tens and units digit, 23-20 minor, 19-16 patch, 15-13 the
// release type (1 d, 2 a, 3 b, 4 f or r, 0 other; 4 when the text ends before the type),
// 11-8, 7-4, 3-0 the build number's digits. The empty text gives 0.
uint32_t ParseNumericVersion(const EngineString& version);
