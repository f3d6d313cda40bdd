#pragma once

#include <cstdarg>
#include <cstdio>

#include "core/Object.h"
#include "foundation/Log.h"

// Logs a formatted message of the given mode with the object (or none) as its context.
inline void TerrainLog(int mode, const Object* context, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    LogMessage(text, 0, "", 0, mode, context != nullptr ? context->GetInstanceID() : 0, 0);
}
