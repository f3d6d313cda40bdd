#pragma once

#include <initializer_list>
#include <utility>

#include "gfx/gles20/GLDispatch.h"

// Helpers of the GL benchmarks: a program linked from two source texts with its attributes bound
// to the given locations (compile errors are not reported: the benchmarks' shaders are fixed).
inline GLuint BuildBenchProgram(const char* vertexText, const char* fragmentText,
                                std::initializer_list<std::pair<GLuint, const char*>> attributes)
{
    const GLuint program = gGL.CreateProgram();
    for (auto [type, text] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vertexText}, {GL_FRAGMENT_SHADER, fragmentText}})
    {
        const GLuint shader = gGL.CreateShader(type);
        gGL.ShaderSource(shader, 1, &text, nullptr);
        gGL.CompileShader(shader);
        gGL.AttachShader(program, shader);
    }
    for (const auto& [location, name] : attributes)
        gGL.BindAttribLocation(program, location, name);
    gGL.LinkProgram(program);
    return program;
}
