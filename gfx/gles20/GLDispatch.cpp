/*
 * Defines the process-wide GL table and the name lookups over it. Core entries hold their
 * functions from the start, while extension entries stay null until LoadExtensionEntryPoints runs.
 * The table and the name array expand the same two macro lists in the same order as
 * GLFunctionIndex, so an index means the same function in all of them.
 */
#include "gfx/gles20/GLDispatch.h"

#include <EGL/egl.h>

#include <cstring>

GLDispatchTable gGL = {
#define QUARN_GL_CORE_INIT(name) &::gl##name,
#define QUARN_GL_EXTENSION_INIT(name, type) nullptr,
    QUARN_GL_CORE_FUNCTIONS(QUARN_GL_CORE_INIT)
    QUARN_GL_EXTENSION_FUNCTIONS(QUARN_GL_EXTENSION_INIT)
#undef QUARN_GL_CORE_INIT
#undef QUARN_GL_EXTENSION_INIT
};

namespace
{
const char* const kGLFunctionNames[kGLFunctionCount] = {
#define QUARN_GL_CORE_NAME(name) "gl" #name,
#define QUARN_GL_EXTENSION_NAME(name, type) "gl" #name,
    QUARN_GL_CORE_FUNCTIONS(QUARN_GL_CORE_NAME)
    QUARN_GL_EXTENSION_FUNCTIONS(QUARN_GL_EXTENSION_NAME)
#undef QUARN_GL_CORE_NAME
#undef QUARN_GL_EXTENSION_NAME
};
}

const char* GetGLFunctionName(int index)
{
    if (index < 0 || index >= kGLFunctionCount)
        return nullptr;
    return kGLFunctionNames[index];
}

int FindGLFunctionIndex(const char* glName)
{
    if (!glName)
        return -1;
    for (int i = 0; i < kGLFunctionCount; ++i)
        if (std::strcmp(kGLFunctionNames[i], glName) == 0)
            return i;
    return -1;
}

void LoadExtensionEntryPoints()
{
// Assigns the entry outright, so a run while counting thunks are installed replaces the extension
// thunks and those calls stop being counted.
#define QUARN_GL_EXTENSION_LOAD(name, type) gGL.name = reinterpret_cast<type>(eglGetProcAddress("gl" #name));
    QUARN_GL_EXTENSION_FUNCTIONS(QUARN_GL_EXTENSION_LOAD)
#undef QUARN_GL_EXTENSION_LOAD
}
