// libFuzzer target over the shader language front end: any byte string goes through ParseShader;
// a successful parse tree is destroyed again. Crashes and leaks are the findings.
#include <cstddef>
#include <cstdint>

#include "gfx/shader/ShaderParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Glimmer::ShaderErrors errors;
    Glimmer::ParserShader* shader = Glimmer::ParseShader(reinterpret_cast<const char*>(data), (unsigned)size,
                                                         Glimmer::kRendererGLES20, errors);
    Glimmer::DestroyParserShader(shader);
    return 0;
}
