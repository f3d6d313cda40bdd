#include "gfx/gles20/VertexAttribsGLES20.h"

#include "gfx/gles20/GraphicsCaps.h"

namespace
{
// Locations 0 (position), 1 (colour), 2 (normal) and 3-10 (texture coordinates).
constexpr int kLocations = 11;
// A binding not known (after an invalidation): the next bind is issued.
constexpr GLuint kUnknownBuffer = ~0u;

struct AttributePointer
{
    bool known;
    GLuint buffer;
    GLint components;
    GLenum type;
    GLboolean normalized;
    GLsizei stride;
    const void* pointer;
};

UInt32 g_EnabledMask = 0;
GLuint g_ArrayBuffer = kUnknownBuffer;
GLuint g_ElementBuffer = kUnknownBuffer;
AttributePointer g_Pointers[kLocations] = {};
}

void DisableAllVertexAttributes()
{
    gGL.DisableVertexAttribArray(0);
    gGL.DisableVertexAttribArray(2);
    gGL.DisableVertexAttribArray(1);
    for (int u = 0; u < gGraphicsCaps.maxTexUnits; ++u)
        if (3 + u < gGraphicsCaps.maxVertexAttribs)
            gGL.DisableVertexAttribArray((GLuint)(3 + u));
    g_EnabledMask = 0;
}

void SetUnfedColorInputWhiteGLES20()
{
    // The colour input's value while its array is disabled (GL starts it at 0, 0, 0, 1): a program
    // reading vertex colours from a mesh without them sees opaque white.
    gGL.VertexAttrib4f(1, 1.0f, 1.0f, 1.0f, 1.0f);
}

UInt32 GetEnabledVertexAttributeMask()
{
    return g_EnabledMask;
}

void SetEnabledVertexAttributeMask(UInt32 mask)
{
    g_EnabledMask = mask;
}

void BindArrayBufferGLES20(GLuint name)
{
    if (g_ArrayBuffer == name)
        return;
    gGL.BindBuffer(GL_ARRAY_BUFFER, name);
    g_ArrayBuffer = name;
}

void BindElementBufferGLES20(GLuint name)
{
    if (g_ElementBuffer == name)
        return;
    gGL.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    g_ElementBuffer = name;
}

void BindBufferGLES20(GLenum target, GLuint name)
{
    if (target == GL_ELEMENT_ARRAY_BUFFER)
        BindElementBufferGLES20(name);
    else
        BindArrayBufferGLES20(name);
}

void VertexAttribPointerGLES20(GLuint location, GLint components, GLenum type, GLboolean normalized, GLsizei stride,
                               const void* pointer)
{
    // The pointer reads from the array buffer bound at the call; with that binding unknown, what
    // it reads from is not known either.
    if (location < (GLuint)kLocations)
    {
        AttributePointer& p = g_Pointers[location];
        if (p.known && p.buffer == g_ArrayBuffer && p.components == components && p.type == type &&
            p.normalized == normalized && p.stride == stride && p.pointer == pointer)
            return;
        p = AttributePointer{g_ArrayBuffer != kUnknownBuffer, g_ArrayBuffer, components, type, normalized, stride,
                             pointer};
    }
    gGL.VertexAttribPointer(location, components, type, normalized, stride, pointer);
}

void DeleteBufferGLES20(GLuint name)
{
    if (name == 0)
        return;
    gGL.DeleteBuffers(1, &name);
    if (g_ArrayBuffer == name)
        g_ArrayBuffer = 0;
    if (g_ElementBuffer == name)
        g_ElementBuffer = 0;
    // A later buffer may get the same name: what pointed into this one is not known any more.
    for (AttributePointer& p : g_Pointers)
        if (p.known && p.buffer == name)
            p.known = false;
}

void InvalidateVertexInputStateGLES20()
{
    g_ArrayBuffer = kUnknownBuffer;
    g_ElementBuffer = kUnknownBuffer;
    for (AttributePointer& p : g_Pointers)
        p.known = false;
}
