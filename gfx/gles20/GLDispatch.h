#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

// The one route of every GL call the engine makes: a table of function pointers, `gGL`.
//
// Core OpenGL ES 2.0 entries point at the linked GL library from program start, so the table is
// usable as soon as a context is current. Extension entries are null until
// `LoadExtensionEntryPoints` resolves them through eglGetProcAddress (the only lookup that finds
// them on Mesa); a null entry means the function is absent and capabilities that need it stay off.
//
// Because every call goes through the table, tests and benchmarks can count or intercept calls by
// swapping entries (see GLCallRecorder and ScopedGLStringOverride in GLDispatchTools.h).
// The table is process-wide and used only on the thread that owns the GL context.

// Entry points missing from the system headers, declared from their extension specifications.
typedef void(GL_APIENTRYP PFNQUARNGLQUERYCOUNTERNVPROC)(GLuint id, GLenum target);
typedef void(GL_APIENTRYP PFNQUARNGLGETQUERYOBJECTUI64VNVPROC)(GLuint id, GLenum pname, GLuint64* params);

// X(Name): glName of the core OpenGL ES 2.0 API.
#define QUARN_GL_CORE_FUNCTIONS(X) \
    X(ActiveTexture) \
    X(AttachShader) \
    X(BindAttribLocation) \
    X(BindBuffer) \
    X(BindFramebuffer) \
    X(BindRenderbuffer) \
    X(BindTexture) \
    X(BlendColor) \
    X(BlendEquation) \
    X(BlendEquationSeparate) \
    X(BlendFunc) \
    X(BlendFuncSeparate) \
    X(BufferData) \
    X(BufferSubData) \
    X(CheckFramebufferStatus) \
    X(Clear) \
    X(ClearColor) \
    X(ClearDepthf) \
    X(ClearStencil) \
    X(ColorMask) \
    X(CompileShader) \
    X(CompressedTexImage2D) \
    X(CompressedTexSubImage2D) \
    X(CopyTexImage2D) \
    X(CopyTexSubImage2D) \
    X(CreateProgram) \
    X(CreateShader) \
    X(CullFace) \
    X(DeleteBuffers) \
    X(DeleteFramebuffers) \
    X(DeleteProgram) \
    X(DeleteRenderbuffers) \
    X(DeleteShader) \
    X(DeleteTextures) \
    X(DepthFunc) \
    X(DepthMask) \
    X(DepthRangef) \
    X(DetachShader) \
    X(Disable) \
    X(DisableVertexAttribArray) \
    X(DrawArrays) \
    X(DrawElements) \
    X(Enable) \
    X(EnableVertexAttribArray) \
    X(Finish) \
    X(Flush) \
    X(FramebufferRenderbuffer) \
    X(FramebufferTexture2D) \
    X(FrontFace) \
    X(GenBuffers) \
    X(GenerateMipmap) \
    X(GenFramebuffers) \
    X(GenRenderbuffers) \
    X(GenTextures) \
    X(GetActiveAttrib) \
    X(GetActiveUniform) \
    X(GetAttachedShaders) \
    X(GetAttribLocation) \
    X(GetBooleanv) \
    X(GetBufferParameteriv) \
    X(GetError) \
    X(GetFloatv) \
    X(GetFramebufferAttachmentParameteriv) \
    X(GetIntegerv) \
    X(GetProgramiv) \
    X(GetProgramInfoLog) \
    X(GetRenderbufferParameteriv) \
    X(GetShaderiv) \
    X(GetShaderInfoLog) \
    X(GetShaderPrecisionFormat) \
    X(GetShaderSource) \
    X(GetString) \
    X(GetTexParameterfv) \
    X(GetTexParameteriv) \
    X(GetUniformfv) \
    X(GetUniformiv) \
    X(GetUniformLocation) \
    X(GetVertexAttribfv) \
    X(GetVertexAttribiv) \
    X(GetVertexAttribPointerv) \
    X(Hint) \
    X(IsBuffer) \
    X(IsEnabled) \
    X(IsFramebuffer) \
    X(IsProgram) \
    X(IsRenderbuffer) \
    X(IsShader) \
    X(IsTexture) \
    X(LineWidth) \
    X(LinkProgram) \
    X(PixelStorei) \
    X(PolygonOffset) \
    X(ReadPixels) \
    X(ReleaseShaderCompiler) \
    X(RenderbufferStorage) \
    X(SampleCoverage) \
    X(Scissor) \
    X(ShaderBinary) \
    X(ShaderSource) \
    X(StencilFunc) \
    X(StencilFuncSeparate) \
    X(StencilMask) \
    X(StencilMaskSeparate) \
    X(StencilOp) \
    X(StencilOpSeparate) \
    X(TexImage2D) \
    X(TexParameterf) \
    X(TexParameterfv) \
    X(TexParameteri) \
    X(TexParameteriv) \
    X(TexSubImage2D) \
    X(Uniform1f) \
    X(Uniform1fv) \
    X(Uniform1i) \
    X(Uniform1iv) \
    X(Uniform2f) \
    X(Uniform2fv) \
    X(Uniform2i) \
    X(Uniform2iv) \
    X(Uniform3f) \
    X(Uniform3fv) \
    X(Uniform3i) \
    X(Uniform3iv) \
    X(Uniform4f) \
    X(Uniform4fv) \
    X(Uniform4i) \
    X(Uniform4iv) \
    X(UniformMatrix2fv) \
    X(UniformMatrix3fv) \
    X(UniformMatrix4fv) \
    X(UseProgram) \
    X(ValidateProgram) \
    X(VertexAttrib1f) \
    X(VertexAttrib1fv) \
    X(VertexAttrib2f) \
    X(VertexAttrib2fv) \
    X(VertexAttrib3f) \
    X(VertexAttrib3fv) \
    X(VertexAttrib4f) \
    X(VertexAttrib4fv) \
    X(VertexAttribPointer) \
    X(Viewport) \

// X(Name, PointerType): the extension entry points, in the order they are resolved.
#define QUARN_GL_EXTENSION_FUNCTIONS(X) \
    X(PushGroupMarkerEXT, PFNGLPUSHGROUPMARKEREXTPROC) \
    X(PopGroupMarkerEXT, PFNGLPOPGROUPMARKEREXTPROC) \
    X(DiscardFramebufferEXT, PFNGLDISCARDFRAMEBUFFEREXTPROC) \
    X(GenQueriesEXT, PFNGLGENQUERIESEXTPROC) \
    X(DeleteQueriesEXT, PFNGLDELETEQUERIESEXTPROC) \
    X(GetQueryObjectuivEXT, PFNGLGETQUERYOBJECTUIVEXTPROC) \
    X(GetProgramBinaryOES, PFNGLGETPROGRAMBINARYOESPROC) \
    X(ProgramBinaryOES, PFNGLPROGRAMBINARYOESPROC) \
    X(MapBufferOES, PFNGLMAPBUFFEROESPROC) \
    X(UnmapBufferOES, PFNGLUNMAPBUFFEROESPROC) \
    X(MapBufferRangeEXT, PFNGLMAPBUFFERRANGEEXTPROC) \
    X(FlushMappedBufferRangeEXT, PFNGLFLUSHMAPPEDBUFFERRANGEEXTPROC) \
    X(RenderbufferStorageMultisampleAPPLE, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEAPPLEPROC) \
    X(ResolveMultisampleFramebufferAPPLE, PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC) \
    X(RenderbufferStorageMultisampleIMG, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEIMGPROC) \
    X(FramebufferTexture2DMultisampleIMG, PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEIMGPROC) \
    X(RenderbufferStorageMultisampleEXT, PFNGLRENDERBUFFERSTORAGEMULTISAMPLEEXTPROC) \
    X(FramebufferTexture2DMultisampleEXT, PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC) \
    X(DrawBuffersNV, PFNGLDRAWBUFFERSNVPROC) \
    X(QueryCounterNV, PFNQUARNGLQUERYCOUNTERNVPROC) \
    X(GetQueryObjectui64vNV, PFNQUARNGLGETQUERYOBJECTUI64VNVPROC) \
    X(AlphaFuncQCOM, PFNGLALPHAFUNCQCOMPROC)

struct GLDispatchTable
{
#define QUARN_GL_CORE_MEMBER(name) decltype(&::gl##name) name;
#define QUARN_GL_EXTENSION_MEMBER(name, type) type name;
    QUARN_GL_CORE_FUNCTIONS(QUARN_GL_CORE_MEMBER)
    QUARN_GL_EXTENSION_FUNCTIONS(QUARN_GL_EXTENSION_MEMBER)
#undef QUARN_GL_CORE_MEMBER
#undef QUARN_GL_EXTENSION_MEMBER
};

// Dense numbering of the table's entries (core first, then extensions), for per-function counts.
enum GLFunctionIndex
{
#define QUARN_GL_CORE_INDEX(name) kGLFn_##name,
#define QUARN_GL_EXTENSION_INDEX(name, type) kGLFn_##name,
    QUARN_GL_CORE_FUNCTIONS(QUARN_GL_CORE_INDEX)
    QUARN_GL_EXTENSION_FUNCTIONS(QUARN_GL_EXTENSION_INDEX)
#undef QUARN_GL_CORE_INDEX
#undef QUARN_GL_EXTENSION_INDEX
    kGLFunctionCount
};

extern GLDispatchTable gGL;

// The GL name of an entry ("glBindTexture"); null outside 0..kGLFunctionCount-1.
const char* GetGLFunctionName(int index);
// The index of a GL name, -1 when the table has no such entry.
int FindGLFunctionIndex(const char* glName);

// Resolves every extension entry by name through eglGetProcAddress; entries that are not found
// stay null. May be called again (for example after a new context was made current).
void LoadExtensionEntryPoints();
