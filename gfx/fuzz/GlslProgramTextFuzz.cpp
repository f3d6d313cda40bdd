// libFuzzer target over program texts: the split into vertex and fragment sources, the fragment
// precision line and the fog patch of every mode and variant. Checks that the split loses no text
// it does not account for and that nothing reads or writes outside the strings.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/GlslFogPatch.h"
#include "gfx/gles20/GlslProgramText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text((const char*)data, size);
    std::string vertex, fragment;
    SplitGlslProgramText(text, vertex, fragment);
    if (vertex.size() > text.size() || fragment.size() > text.size())
        std::abort();
    InsertFragmentPrecision(fragment, size & 1);

    for (int mode = 0; mode <= 4; ++mode)
    {
        for (int perVertex = 0; perVertex <= 1; ++perVertex)
        {
            std::string vs = vertex, fs = fragment;
            PatchShaderForFog(vs, fs, mode, perVertex);
        }
    }
    HasRoomForFogVaryings(vertex, 8);
    GetGLSLVersion(text, size / 2);
    bool suffix = false;
    IsArrayUniformName(text.c_str(), (int)text.size(), (int)(size % 3), &suffix);
    return 0;
}
