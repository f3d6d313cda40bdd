// Texture units, texture combiners, immediate geometry.

#include <cstdint>
#include <cstring>

#include "foundation/Log.h"
#include "foundation/Memory.h"
#include "gfx/device/TextureBinding.h"
#include "gfx/device/TextureIDMap.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/gles20/VertexAttribsGLES20.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/TexEnv.h"

namespace
{
// Dimensions other than 2D and cube give 0, which callers take as having no bind target, so they
// skip the GL call.
GLenum TextureTarget(int dim)
{
    if (dim == kTexDimCUBE)
        return GL_TEXTURE_CUBE_MAP;
    if (dim == kTexDim2D)
        return GL_TEXTURE_2D;
    return 0;
}

// Indexed directly by the filter setting, so the entries must stay in the order nearest, bilinear,
// trilinear. SetTextureParams forces the filter into that range before it reads the table.
const GLenum kMipFilterGL[3] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};

bool ModeNeedsPosition(int mode)
{
    return mode == kTexGenObject || mode == kTexGenEyeLinear;
}

bool ModeNeedsNormal(int mode)
{
    return mode == kTexGenSphereMap || mode == kTexGenCubeReflect || mode == kTexGenCubeNormal;
}

// Clamps first, because converting an out-of-range float to a byte is undefined. The scaled value
// is truncated, not rounded: 0.5 becomes 127.5 and is stored as 127.
UInt8 PackColorChannel(float v)
{
    if (v < 0.0f)
        return 0;
    if (v > 1.0f)
        return 255;
    return (UInt8)(v * 255.0f);
}

// Vertices after which an immediate block is split (so quads stay within the element buffer).
const int kImmediateSplitThreshold = 2043;
}

// ---------------------------------------------------------------------------------------------
// Texture units

GLuint GfxDeviceGLES20::GetOrCreateNativeTexture(TextureID texture)
{
    GLuint name = (GLuint)TextureIDMapFind(texture);
    if (name)
        return name;
    gGL.GenTextures(1, &name);
    TextureIDMapSet(texture, name);
    return name;
}

// Creates the GL name before calling SetTexture, since SetTexture ignores a texture that has no
// name yet.
GLuint GfxDeviceGLES20::BindTextureOnUnit0(TextureID texture, TextureDimension dim)
{
    const GLuint name = GetOrCreateNativeTexture(texture);
    SetTexture(0, 0, 0, texture, dim, 1.0e30f);
    // SetTexture returns early when unit 0 already holds this texture, and then leaves another
    // unit active. Callers go on to change the texture bound on the active unit, so unit 0 has to
    // be selected here in that case too.
    if (m_State.activeTextureUnit != 0)
    {
        gGL.ActiveTexture(GL_TEXTURE0);
        m_State.activeTextureUnit = 0;
    }
    return name;
}

// Only looks the name up; unlike GetOrCreateNativeTexture it does not generate one for an unknown
// texture.
UInt32 GfxDeviceGLES20::QueryNativeTexture(TextureID texture) const
{
    return TextureIDMapFind(texture);
}

// Mirrors the unit's two texgen flags into device-wide masks with one bit per unit, so unit 2 owns
// the value 4. The argument-free texgen queries read these masks instead of walking the units, so
// this must run after any change to the flags.
void GfxDeviceGLES20::UpdateTexGenMasks(int unit)
{
    const TextureUnitStateGLES20& u = m_State.textures[unit];
    const UInt32 bit = 1u << unit;
    m_State.positionTexGen = u.posForTexGen ? (m_State.positionTexGen | bit) : (m_State.positionTexGen & ~bit);
    m_State.normalTexGen = u.nrmForTexGen ? (m_State.normalTexGen | bit) : (m_State.normalTexGen & ~bit);
}

void GfxDeviceGLES20::SetTexture(int, int unit, int, TextureID texture, TextureDimension dim, float)
{
    if (unit < 0 || unit >= 8)
        return;
    const GLuint name = (GLuint)TextureIDMapFind(texture);
    if (!name)
        return;
    TextureUnitStateGLES20& u = m_State.textures[unit];
    // The cached name counts only for units below textureCount. SetTextureCombinersThreadable can
    // lower that count, and a unit left above it is bound afresh the next time it is set.
    if (unit < m_State.textureCount && u.texID == (int)name)
        return;
    if (m_State.activeTextureUnit != unit)
    {
        gGL.ActiveTexture(GL_TEXTURE0 + unit);
        m_State.activeTextureUnit = unit;
    }
    const GLenum target = TextureTarget(dim);
    if (target)
        gGL.BindTexture(target, name);
    // The count covers the highest unit set so far, not the number of bound units: setting unit 3
    // while the count is 1 raises it to 4.
    if (m_State.textureCount <= unit)
        m_State.textureCount = unit + 1;
    u.texID = (int)name;
    u.texDim = dim;
    // Here -1 stands for a mode that has not been chosen. A mode set earlier by
    // SetTextureTransform is kept.
    if (u.texGen == -1)
        u.texGen = kTexGenNone;
    UpdateTexGenMasks(unit);
}

void GfxDeviceGLES20::SetTextureParams(TextureID texture, TextureDimension texDim, int filter, int wrap,
                                       int anisoLevel, bool hasMipMap, int)
{
    // The parameters go to the texture just bound on unit 0.
    BindTextureOnUnit0(texture, texDim);
    const GLenum target = TextureTarget(texDim);
    if (!target)
        return;
    if (gGraphicsCaps.hasAnisoFilter)
    {
        // The requested level is capped at the hardware maximum, so a request for 16 on a device
        // limited to 8 sends 8.
        const int level = anisoLevel < gGraphicsCaps.maxAnisoLevel ? anisoLevel : gGraphicsCaps.maxAnisoLevel;
        gGL.TexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, (float)level);
    }
    const GLint wrapGL = wrap == kTexWrapClamp ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    gGL.TexParameteri(target, GL_TEXTURE_WRAP_S, wrapGL);
    gGL.TexParameteri(target, GL_TEXTURE_WRAP_T, wrapGL);
    // Trilinear filtering blends between mip levels, so without mipmaps it drops to bilinear.
    if (!hasMipMap && filter == kTexFilterTrilinear)
        filter = kTexFilterBilinear;
    // Keeps the index into kMipFilterGL within its three entries; an unknown filter value is
    // treated as bilinear.
    if (filter < kTexFilterNearest || filter > kTexFilterTrilinear)
        filter = kTexFilterBilinear;
    const GLint mag = filter == kTexFilterNearest ? GL_NEAREST : GL_LINEAR;
    gGL.TexParameteri(target, GL_TEXTURE_MAG_FILTER, mag);
    // Without mipmaps the minification filter has to be a plain one. GL treats a texture with
    // missing mip levels as incomplete when a mipmap filter is set, and does not sample its image.
    gGL.TexParameteri(target, GL_TEXTURE_MIN_FILTER, hasMipMap ? (GLint)kMipFilterGL[filter] : mag);
}

// Stores the unit's texgen mode and matrix for fixed-function drawing. It makes no GL call; the
// values are only recorded in m_State.
void GfxDeviceGLES20::SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                                          const Matrix4x4f& matrix)
{
    if (unit < 0 || unit >= 8)
        return;
    TextureUnitStateGLES20& u = m_State.textures[unit];
    u.texGen = texGen;
    u.posForTexGen = ModeNeedsPosition(texGen);
    u.nrmForTexGen = ModeNeedsNormal(texGen);
    if (identity)
        u.matrix.SetIdentity();
    else
        u.matrix = matrix;
    u.identityMatrix = identity;
    // Elements 3, 7, 11 and 15 form the bottom row of a column-major matrix. While that row is 0,
    // 0, 0, 1 the transformed w of a point stays 1; with anything else w can vary, and the
    // coordinates need a projective divide. Only 2D textures with a non-identity matrix are
    // marked.
    u.projectedTexture = dim == kTexDim2D && !identity &&
                         (matrix[3] != 0.0f || matrix[7] != 0.0f || matrix[11] != 0.0f || matrix[15] != 1.0f);
    UpdateTexGenMasks(unit);
}

// Texgen matters only to fixed-function drawing, so the answer is false while a program is active,
// and also for units at or above textureCount.
bool GfxDeviceGLES20::IsPositionRequiredForTexGen(int unit) const
{
    if (unit < 0 || unit >= m_State.textureCount || m_State.activeProgram)
        return false;
    return ModeNeedsPosition(m_State.textures[unit].texGen);
}

bool GfxDeviceGLES20::IsNormalRequiredForTexGen(int unit) const
{
    if (unit < 0 || unit >= m_State.textureCount || m_State.activeProgram)
        return false;
    return ModeNeedsNormal(m_State.textures[unit].texGen);
}

// Answers for all units at once from the mask. It relies on SetTextureCombinersThreadable clearing
// the bits of units that are no longer used.
bool GfxDeviceGLES20::IsPositionRequiredForTexGen() const
{
    return !m_State.activeProgram && m_State.positionTexGen != 0;
}

bool GfxDeviceGLES20::IsNormalRequiredForTexGen() const
{
    return !m_State.activeProgram && m_State.normalTexGen != 0;
}

void GfxDeviceGLES20::DeleteTexture(TextureID texture)
{
    const GLuint name = (GLuint)TextureIDMapFind(texture);
    if (!name)
        return;
    UnregisterExternalAllocation(reinterpret_cast<void*>((intptr_t)texture.m_ID));
    gGL.DeleteTextures(1, &name);
    // GL may hand a deleted name out again. If a unit still cached the old name, SetTexture would
    // take a new texture with that number for already bound and skip the bind.
    for (TextureUnitStateGLES20& u : m_State.textures)
        if (u.texID == (int)name)
            u.Invalidate();
    TextureIDMapErase(texture);
}

// ---------------------------------------------------------------------------------------------
// Texture combiners

TextureCombinersHandle* GfxDeviceGLES20::CreateTextureCombiners(int count, const Glimmer::TextureBinding* texEnvs,
                                                                const Glimmer::PropertySheet*, bool, bool)
{
    // Attributes 0 to 2 carry position, colour and normal, and texture coordinates start at 3.
    // With 8 attributes a count of 4 passes (7 < 8) and a count of 5 is refused with null.
    if (count + 3 >= gGraphicsCaps.maxVertexAttribs)
        return nullptr;
    TextureCombinersHandle* set = new TextureCombinersHandle();
    set->count = count;
    set->texEnvs = texEnvs;
    return set;
}

// Takes the pointer by reference so that the caller's handle is null afterwards.
void GfxDeviceGLES20::DeleteTextureCombiners(TextureCombinersHandle*& textureCombiners)
{
    delete textureCombiners;
    textureCombiners = nullptr;
}

// Works in two steps: everything that depends on the property sheet is first resolved into plain
// arrays, then SetTextureCombinersThreadable applies those arrays without needing the sheet.
void GfxDeviceGLES20::SetTextureCombiners(TextureCombinersHandle* textureCombiners,
                                          const Glimmer::PropertySheet* props)
{
    if (!textureCombiners)
        return;
    // This limit must match the one in SetTextureCombinersThreadable, which reads one entry of
    // each array per unit; a higher limit there would read entries that were not filled in here.
    int n = textureCombiners->count < gGraphicsCaps.maxTexUnits ? textureCombiners->count : gGraphicsCaps.maxTexUnits;
    if (n > 8)
        n = 8;
    if (n < 0)
        n = 0;
    // At most eight units: both arrays always fit on the stack.
    PreparedTexEnv envs[8];
    Vector4f colors[8];
    for (int i = 0; i < n; ++i)
    {
        const Glimmer::TextureBinding& binding = textureCombiners->texEnvs[i];
        Glimmer::TexEnv* env =
            Glimmer::LookupTexEnv(props, FastPropertyName(binding.texturePropertyID), kTexDimAny);
        env->PrepareBinding(i, binding.matrixPropertyID, props, envs[i]);
        colors[i] = ResolveConstantColor(binding, props);
    }
    SetTextureCombinersThreadable(textureCombiners, envs, colors);
}

Vector4f GfxDeviceGLES20::ResolveConstantColor(const Glimmer::TextureBinding& binding,
                                               const Glimmer::PropertySheet* props)
{
    // A property for the whole colour takes precedence. Otherwise each channel is resolved
    // separately, so one colour can mix a property-driven red with literal values for the rest; -1
    // marks the absence of a property in both cases.
    if (binding.constantColorPropertyID != -1)
        return Glimmer::LookupVector(props, FastPropertyName(binding.constantColorPropertyID));
    Vector4f color;
    for (int c = 0; c < 4; ++c)
    {
        const int property = binding.constantPropertyIDs[c];
        color[c] = property == -1 ? binding.constantValues[c]
                                  : Glimmer::LookupFloat(props, FastPropertyName(property));
    }
    return color;
}

// Unpacks one prepared environment into the unit's state. The low four bits of flags hold the
// texture dimension, the next four the texgen mode, and bit 8 tells whether the matrix is the
// identity. GlslGpuProgramGLES20::ApplyGpuProgramES20 also uses this for the textures of a
// program.
void GfxDeviceGLES20::ApplyTexEnvToUnit(int unit, const PreparedTexEnv& env)
{
    const TextureDimension dim = (TextureDimension)(env.flags & 15u);
    SetTexture(2, unit, unit, env.textureID, dim, env.mipBias);
    if (unit < 8)
    {
        Matrix4x4f matrix;
        std::memcpy(matrix.m_Data, env.matrix, sizeof(matrix.m_Data));
        SetTextureTransform(unit, dim, (TexGenMode)((env.flags >> 4) & 15u), (env.flags & (1u << 8)) != 0, matrix);
    }
}

void GfxDeviceGLES20::SetTextureCombinersThreadable(TextureCombinersHandle* textureCombiners,
                                                    const PreparedTexEnv* texEnvData, const Vector4f* texColors)
{
    if (!textureCombiners)
        return;
    int n = textureCombiners->count < gGraphicsCaps.maxTexUnits ? textureCombiners->count : gGraphicsCaps.maxTexUnits;
    if (n > 8)
        n = 8;
    if (n < 0)
        n = 0;
    for (int i = 0; i < n; ++i)
    {
        ApplyTexEnvToUnit(i, texEnvData[i]);
        TextureUnitStateGLES20& u = m_State.textures[i];
        u.color = texColors[i];
        u.colorCombiner = (int)textureCombiners->texEnvs[i].colorCombiner;
        u.alphaCombiner = (int)textureCombiners->texEnvs[i].alphaCombiner;
    }
    // Keeps the texgen bits of the first n units only: n = 3 gives 7, which is bits 0 to 2. With n
    // = 0 the mask is 0 and both texgen masks are cleared.
    const UInt32 keep = (1u << n) - 1u;
    m_State.positionTexGen &= keep;
    m_State.normalTexGen &= keep;
    // Assigned after the loop because SetTexture only ever raises the count; this is where it can
    // shrink to the units in use.
    m_State.textureCount = n;
    // Combiners and a program exclude each other. With no active program, the texgen queries start
    // to report what the units need.
    m_State.activeProgram = nullptr;
    m_State.activeProgramParams = nullptr;
    if (m_State.activeTextureUnit != 0)
    {
        gGL.ActiveTexture(GL_TEXTURE0);
        m_State.activeTextureUnit = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Immediate geometry

void GfxDeviceGLES20::ImmediateBegin(PrimitiveType type)
{
    m_Imm.mode = type;
    // Only the vertex list is emptied. The current normal, colour and texture coordinates carry
    // over from earlier calls.
    m_Imm.vertices.resize_uninitialized(0);
}

// Adds a copy of the current vertex, so normal, colour and texture coordinates must be set before
// the position they belong to.
void GfxDeviceGLES20::ImmediateVertex(float x, float y, float z)
{
    const int count = (int)m_Imm.vertices.size();
    if (count > kImmediateSplitThreshold)
    {
        // A block may be split only where a primitive is complete. Quads are first split at 2044
        // vertices (2044 = 4 * 511), triangles at 2046, because 2044 and 2045 are not multiples of
        // 3.
        const bool completesPrimitive = m_Imm.mode == kPrimitiveTriangles ? (count % 3) == 0 : (count % 4) == 0;
        if (completesPrimitive)
        {
            const PrimitiveType mode = m_Imm.mode;
            ImmediateEnd();
            ImmediateBegin(mode);
        }
    }
    m_Imm.current.vertex[0] = x;
    m_Imm.current.vertex[1] = y;
    m_Imm.current.vertex[2] = z;
    m_Imm.vertices.push_back(m_Imm.current);
}

void GfxDeviceGLES20::ImmediateNormal(float x, float y, float z)
{
    m_Imm.current.normal[0] = x;
    m_Imm.current.normal[1] = y;
    m_Imm.current.normal[2] = z;
}

void GfxDeviceGLES20::ImmediateColor(float r, float g, float b, float a)
{
    m_Imm.current.color[0] = PackColorChannel(r);
    m_Imm.current.color[1] = PackColorChannel(g);
    m_Imm.current.color[2] = PackColorChannel(b);
    m_Imm.current.color[3] = PackColorChannel(a);
}

// Sets the same coordinate for every unit; a later ImmediateTexCoord call can then override a
// single one.
void GfxDeviceGLES20::ImmediateTexCoordAll(float x, float y, float z)
{
    for (float* uv : m_Imm.current.texCoords)
    {
        uv[0] = x;
        uv[1] = y;
        uv[2] = z;
    }
}

void GfxDeviceGLES20::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (unit < 0 || unit >= 8)
    {
        ErrorString("Invalid unit for texcoord");
        return;
    }
    m_Imm.current.texCoords[unit][0] = x;
    m_Imm.current.texCoords[unit][1] = y;
    m_Imm.current.texCoords[unit][2] = z;
}

void GfxDeviceGLES20::ImmediateEnd()
{
    if (m_Imm.vertices.empty())
        return;
    DrawImmediate();
}


namespace
{
// A vertex attribute's pointer: an offset into the bound buffer when base is null (as a pointer
// value, without arithmetic on a null pointer), else an address in the client-side copy.
const void* At(const UInt8* base, size_t offset)
{
    return reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(base) + offset);
}
}  // namespace

// Draws the collected vertices with the fixed-function state. It first prepares the buffers, then
// points the attributes at them, applies the state and issues the draw. Finally it empties the
// vertex list, so a second ImmediateEnd without new vertices draws nothing.
void GfxDeviceGLES20::DrawImmediate()
{
    static_assert(sizeof(ImmediateVertexGLES20) == 124, "immediate vertices are 124 bytes");
    const int n = (int)m_Imm.vertices.size();
    const GLsizeiptr bytes = (GLsizeiptr)n * (GLsizeiptr)sizeof(ImmediateVertexGLES20);
    const bool quads = m_Imm.mode == kPrimitiveQuads;

    DisableAllVertexAttributes();

    if (quads && !m_Imm.quadElementBuffer)
    {
        gGL.GenBuffers(1, &m_Imm.quadElementBuffer);
        BindElementBufferGLES20(m_Imm.quadElementBuffer);
        // The 12288 bytes hold 6144 16-bit indices, enough for 1024 quads or 4096 vertices. The
        // split in ImmediateVertex keeps a quad block to 2044 vertices, which need 3066 indices.
        // The buffer is filled once and reused by later quad draws.
        gGL.BufferData(GL_ELEMENT_ARRAY_BUFFER, 12288, m_Imm.quadIndices, GL_STATIC_DRAW);
    }

    // On client-array GPUs the vertices are drawn straight from client memory; elsewhere they are
    // streamed into the immediate vertex buffer.
    const UInt8* base = nullptr;
    GLuint arrayBuffer = 0;
    if (gGraphicsCaps.isTileGPUAny)
    {
        m_Imm.clientVertices.resize_uninitialized((size_t)bytes);
        std::memcpy(m_Imm.clientVertices.data(), m_Imm.vertices.data(), (size_t)bytes);
        base = m_Imm.clientVertices.data();
    }
    else
    {
        if (!m_Imm.vertexBuffer)
            gGL.GenBuffers(1, &m_Imm.vertexBuffer);
        arrayBuffer = m_Imm.vertexBuffer;
    }
    // Binding 0 makes GL read the attribute pointers as client addresses; with a real buffer bound
    // they are byte offsets. The binding must therefore be settled before the pointers are set.
    BindArrayBufferGLES20(arrayBuffer);
    if (arrayBuffer)
    {
        // The buffer's storage only grows. A block that fits overwrites the start of the existing
        // storage, and vertexBufferSize remembers the largest size allocated so far.
        if (bytes > m_Imm.vertexBufferSize)
        {
            gGL.BufferData(GL_ARRAY_BUFFER, bytes, m_Imm.vertices.data(), GL_STREAM_DRAW);
            m_Imm.vertexBufferSize = bytes;
        }
        else
        {
            gGL.BufferSubData(GL_ARRAY_BUFFER, 0, bytes, m_Imm.vertices.data());
        }
    }
    BindElementBufferGLES20(quads ? m_Imm.quadElementBuffer : 0);

    const GLsizei stride = (GLsizei)sizeof(ImmediateVertexGLES20);
    // The offsets follow the layout of ImmediateVertexGLES20: position at 0, normal at 12, four
    // colour bytes at 24, and eight coordinate triples from 28. 28 + 8 * 12 gives the 124 bytes
    // asserted above, so a change to the struct must be repeated here.
    gGL.EnableVertexAttribArray(0);
    VertexAttribPointerGLES20(0, 3, GL_FLOAT, GL_FALSE, stride, At(base, 0));
    gGL.EnableVertexAttribArray(2);
    VertexAttribPointerGLES20(2, 3, GL_FLOAT, GL_FALSE, stride, At(base, 12));
    gGL.EnableVertexAttribArray(1);
    VertexAttribPointerGLES20(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, At(base, 24));
    for (int i = 0; i < gGraphicsCaps.maxTexCoords && i < 8; ++i)
    {
        // Texture coordinates occupy attributes 3 and up, so a device with 8 attributes gets units
        // 0 to 4 only.
        if (i + 3 >= gGraphicsCaps.maxVertexAttribs)
            break;
        gGL.EnableVertexAttribArray((GLuint)(i + 3));
        VertexAttribPointerGLES20((GLuint)(i + 3), 3, GL_FLOAT, GL_FALSE, stride, At(base, 28 + 12 * i));
    }

    SetFFPrimitiveType(m_Imm.mode);
    SetFFVertexColorFlag(true);
    ApplyFixedFunctionState(true);

    // Stays -1 for modes that are not drawn, which keeps them out of the statistics.
    int primitives = -1;
    switch (m_Imm.mode)
    {
        case kPrimitiveTriangles:
            gGL.DrawArrays(GL_TRIANGLES, 0, n);
            primitives = n / 3;
            break;
        case kPrimitiveTriangleStrip:
            gGL.DrawArrays(GL_TRIANGLE_STRIP, 0, n);
            primitives = n - 2;
            break;
        case kPrimitiveQuads:
            // Each quad becomes two triangles: 4 vertices give 6 indices and 2 primitives, 8 give
            // 12 and 4. The null pointer is offset 0 in the element buffer bound above.
            gGL.DrawElements(GL_TRIANGLES, 3 * (n / 2), GL_UNSIGNED_SHORT, nullptr);
            primitives = n / 2;
            break;
        case kPrimitiveLines:
            gGL.DrawArrays(GL_LINES, 0, n);
            primitives = n / 2;
            break;
        default:
            // Line strips and points are not drawn.
            break;
    }
    if (primitives >= 0)
        m_Stats.AddDrawCall(primitives, n);

    DisableAllVertexAttributes();
    m_Imm.vertices.resize_uninitialized(0);
}
