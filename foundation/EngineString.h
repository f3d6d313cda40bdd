#pragma once

#include <string>

#include "foundation/StlAllocator.h"

// The engine's string: its characters live under label "String" (alignment 16). TempString is
// the same type under "TempAlloc", for short-lived text on the calling thread; it must be freed
// on the thread that made it.
typedef std::basic_string<char, std::char_traits<char>, StlAllocator<char, kMemString, 16>> EngineString;
typedef std::basic_string<char, std::char_traits<char>, StlAllocator<char, kMemTempAlloc, 16>> TempString;
