// The OpenGL ES 2.0 device's draw preparation: built-in values, the program for the draw (the bound
// GLSL program or the generated fixed-function one) and the per-draw matrices.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/Log.h"
#include "gfx/gles20/FixedFunctionGLES20.h"
#include "gfx/gles20/GfxDeviceGLES20.h"
#include "gfx/gles20/GlslGpuProgramGLES20.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/material/RendererPropertyBlock.h"
#include "gfx/shader/GraphicsHelper.h"

namespace
{
// The result is written while the input is still being read, so the two must be different
// matrices; transposing in place would copy already overwritten elements back.
void Transpose(const Matrix4x4f& in, Matrix4x4f& out)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.Get(r, c) = in.Get(c, r);
}

// The upper-left 3x3 multiplied by s (uniform-scale normalisation).
Matrix4x4f ScaleUpper3x3(const Matrix4x4f& in, float s)
{
    Matrix4x4f out = in;
    // The translation column and the bottom row keep their values. With a scale of 2 and s = 0.5,
    // axis columns of length 2 return to length 1 while the position stays where it was.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            out.Get(r, c) *= s;
    return out;
}

// Length of one axis column, ignoring the bottom row: the factor by which the matrix stretches
// that axis. A column of (0, 2, 0) gives 2. Callers pass column 0 and take the x axis as standing
// for the whole scale.
float ColumnLength(const Matrix4x4f& m, int column)
{
    const float x = m.Get(0, column), y = m.Get(1, column), z = m.Get(2, column);
    return std::sqrt(x * x + y * y + z * z);
}

void UploadMatrix(UniformCache& cache, int location, const Matrix4x4f& m)
{
    cache.SetMatrix(location, 4, 4, m.GetPtr());
}
}

int GfxDeviceGLES20::CreateProgramFogVariant(GpuProgram* program, int fogMode, GpuProgramParameters& fogParams,
                                             ChannelAssigns& channels)
{
    // The cast gives null for a null program or one of another class; the result is then 0 and
    // neither fogParams nor channels is touched.
    GlslGpuProgramGLES20* glsl = dynamic_cast<GlslGpuProgramGLES20*>(program);
    return glsl ? glsl->CreateFogVariant(fogMode, fogParams, channels) : 0;
}

void GfxDeviceGLES20::BuildFixedFunctionKey(FixedFunctionStateGLES20& key, int fogMode) const
{
    // Start from defaults, because the branches below leave fields alone when a feature is off.
    // Leftover light types in an unlit key would otherwise make equal states look different and
    // select separate programs.
    key = FixedFunctionStateGLES20();
    if (m_State.lighting)
    {
        // The clamp keeps the index inside lightType[8] and matches the packing below: eight
        // lights at four bits each fill the 32-bit field exactly.
        const int count = m_State.vertexLightCount < 0 ? 0 : (m_State.vertexLightCount > 8 ? 8 : m_State.vertexLightCount);
        key.lightCount = (int8_t)count;
        bool onlyDirectional = true;
        for (int i = 0; i < count; ++i)
        {
            // Light i takes bits 4i to 4i+3, so type 2 on light 1 adds 0x20. The mask keeps a
            // negative value from spilling into the bits of the other lights.
            key.lightType |= ((UInt32)m_State.lightType[i] & 15u) << (4 * i);
            if (m_State.lightType[i] != kLightDirectional)
                onlyDirectional = false;
        }
        // With lighting on but no lights, this stays true, since the loop finds nothing to
        // contradict it.
        key.onlyDirectionalLights = onlyDirectional;
        key.lightingEnabled = true;
        key.specularEnabled = m_State.separateSpecular;
        // An unknown mode is reported but sets neither flag, so the draw goes on with the same key
        // as mode 0.
        switch (m_State.colorMaterial)
        {
            case 0: break;
            case 1: key.useVertexColorAsAmbientAndDiffuse = true; break;
            case 2: key.useVertexColorAsEmission = true; break;
            default: ErrorString("Unsupported color material mode"); break;
        }
    }
    // Both flags come from SetFFVertexColorFlag, which the vertex-buffer code has to call before
    // this runs. It allows the unfed flag only without a vertex colour, so a white key also has
    // the uniform colour set.
    key.useUniformInsteadOfVertexColor = !m_FFVertexColor;
    key.uniformColorIsWhite = m_FFUnfedColor;

    const int units = m_State.textureCount < 0 ? 0 : (m_State.textureCount > 8 ? 8 : m_State.textureCount);
    key.texUnitCount = units;
    for (int i = 0; i < units; ++i)
    {
        const TextureUnitStateGLES20& u = m_State.textures[i];
        key.texUnitCube[i] = u.texDim == kTexDimCUBE;
        key.texUnitColorCombiner[i] = u.colorCombiner;
        key.texUnitAlphaCombiner[i] = u.alphaCombiner;
        key.texUnitGen[i] = u.texGen;
        // Two bits per unit: the even one says the coordinates need a matrix, the odd one that
        // they are projected. Unit 1 with texgen and projection sets bits 2 and 3, adding 0xC. A
        // texgen mode counts even with an identity matrix, since UploadBuiltinMatrices may build
        // the matrix from the world-view transform.
        if (!u.identityMatrix || u.texGen != kTexGenNone)
            key.texUnitMatrix |= 1u << (2 * i);
        if (u.projectedTexture)
            key.texUnitMatrix |= 1u << (2 * i + 1);
    }

    // Negative modes fold into 0, so that fog being off has a single key.
    key.fogMode = (int8_t)(fogMode <= 0 ? 0 : fogMode);

    const int alpha = m_State.alphaFunc;
    // Zero means that the generated program carries no alpha test. This includes contexts with the
    // QCOM alpha test and the -1 held before the first blend state; folding these cases together
    // avoids generating needless program variants.
    key.alphaTest = (gGraphicsCaps.hasQcomAlphaTest || alpha == -1 || alpha == kFuncDisabled || alpha == kFuncNever ||
                     alpha == kFuncAlways)
                        ? 0
                        : (int8_t)alpha;
    // In OpenGL ES 2.0 the vertex shader has to write gl_PointSize for points, or their size is
    // undefined. Points therefore need a program of their own.
    key.setupPointSize = m_FFPrimitiveType == kPrimitivePoints;
}

namespace
{
ColorRGBAf ColorWithPendingProperties(const ColorRGBAf& color, const dynamic_array<UInt8>& pendingEntries,
                                      const dynamic_array<float>& pendingFloats)
{
    // A fixed-function pass has no program uniform for the property its colour names ("Color
    // [_Color]"), so a renderer's block reaches it here: the first pending entry of that name
    // replaces the whole colour (a vector) or one channel (a float). Only while the device's
    // colour is still the one that pass resolved; a colour set since owes nothing to it.
    const GraphicsHelper::ColorSource& source = GraphicsHelper::GetLastColorSource();
    const size_t entryCount = pendingEntries.size() / sizeof(RendererPropertyBlock::Entry);
    if (entryCount == 0 || !source.valid || !(source.resolved == color))
        return color;
    const float* floats = pendingFloats.data();
    const size_t floatCount = pendingFloats.size();
    // Looks up the first entry with this property ID. If that entry has the wrong shape or reaches
    // past the floats, the search ends with null instead of trying later duplicates.
    auto find = [&](int id, int cols) -> const float* {
        if (id == -1)
            return nullptr;
        for (size_t i = 0; i < entryCount; ++i)
        {
            RendererPropertyBlock::Entry entry;
            // The list is a plain byte array, so each entry is copied out rather than read through
            // a cast pointer that might be misaligned.
            std::memcpy(&entry, pendingEntries.data() + i * sizeof(entry), sizeof(entry));
            if (entry.name.index != id)
                continue;
            // The range check covers the whole value: four columns at offset 6 need 10 floats, so
            // a list of 8 is refused. Testing for a negative offset first keeps the conversion to
            // size_t from wrapping.
            if (entry.rows != 1 || entry.cols != cols || entry.offset < 0 || (size_t)entry.offset + cols > floatCount)
                return nullptr;
            return floats + entry.offset;
        }
        return nullptr;
    };
    ColorRGBAf result = color;
    // A whole-colour property excludes the per-channel ones: when the block has no usable entry
    // for it, the colour comes back unchanged and the channels are not consulted.
    if (source.value.wholeColorID != -1)
    {
        if (const float* v = find(source.value.wholeColorID, 4))
            result = ColorRGBAf(v[0], v[1], v[2], v[3]);
        return result;
    }
    float* channels[4] = {&result.r, &result.g, &result.b, &result.a};
    // Each channel is replaced on its own; one without a property, or without a matching entry,
    // keeps the value it had.
    for (int c = 0; c < 4; ++c)
        if (const float* v = find(source.value.channels[c].propertyID, 1))
            *channels[c] = v[0];
    return result;
}
}  // namespace

// Prepares a draw, and the order matters. The world-view product comes first because the matrix
// uploads read it. Colours, fog and alpha reference are stored before the program is chosen, since
// the fixed-function program takes them from the value table when applied. Matrices and property
// blocks follow, because their locations belong to the program just selected.
void GfxDeviceGLES20::ApplyFixedFunctionState(bool)
{
    BuiltinShaderParamValues& values = m_BuiltinParamValues;
    ApplyDepthTestForDraw();

    // 1. World-view.
    if (m_State.dirtyFlags & 3u)
    {
        // The product is rebuilt only when the world bit or the view bit is set. The projection
        // bit is left as it is, as the projection has no part in this product.
        GfxMultiplyMatrices(values.GetMatrixParam(kShaderMatView), m_State.worldMatrix, m_State.worldViewMatrix);
        m_State.dirtyFlags &= ~3u;
    }

    // 2. Material.
    if (m_State.lighting)
    {
        // With lighting off the table keeps the last lit material; it is written again from the
        // shadow state as soon as a lit draw comes.
        auto toVector = [](const ColorRGBAf& c) { return Vector4f(c.r, c.g, c.b, c.a); };
        values.SetVectorParam(kShaderVecFFMatEmission, toVector(m_State.matEmissive));
        values.SetVectorParam(kShaderVecFFMatAmbient, toVector(m_State.matAmbient));
        values.SetVectorParam(kShaderVecFFMatDiffuse, toVector(m_State.matDiffuse));
        values.SetVectorParam(kShaderVecFFMatSpecular, toVector(m_State.matSpecular));
        const float s = m_State.matShininess;
        values.SetVectorParam(kShaderVecFFMatShininess, Vector4f(s, s, s, s));
    }

    // 3. Fog.
    const int fogMode = m_FogParams.mode;
    if (fogMode >= kFogLinear)
    {
        const ColorRGBAf& c = m_FogParams.color;
        values.SetVectorParam(kShaderVecFFFogColor, Vector4f(c.r, c.g, c.b, c.a));
        values.SetVectorParam(kShaderVecFFFogParams, ComputeGLESFogParams(m_FogParams, fogMode));
    }

    // 4. Alpha-test reference.
    const float r = m_State.alphaValue;
    values.SetVectorParam(kShaderVecFFAlphaTestRef, Vector4f(r, r, r, r));

    // 5. Program.
    GlslGpuProgramGLES20* program = dynamic_cast<GlslGpuProgramGLES20*>(m_State.activeProgram);
    int programFogMode = 0;
    UniformCache* uniforms = nullptr;
    // A program without its parameter block counts as none, and the draw takes the fixed-function
    // path.
    if (program && m_State.activeProgramParams)
    {
        // The returned fog mode names the variant in use. It has to select the uniform cache here
        // and the vector uploads below as well, because values cached for one variant say nothing
        // about another.
        programFogMode = program->ApplyGpuProgramES20(*m_State.activeProgramParams, m_ProgramValues.data());
        m_CurrentLocations = &m_State.activeProgramParams->GetBuiltinParams();
        uniforms = &program->GetUniformCache(programFogMode);
    }
    else
    {
        // Opaque white for an unfed colour channel takes precedence over both the device colour
        // and a property block's replacement.
        const ColorRGBAf color = m_FFUnfedColor ? ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)
                                                : ColorWithPendingProperties(m_State.color, m_PendingMaterialProperties,
                                                                             m_PendingMaterialFloats);
        values.SetVectorParam(kShaderVecFFColor, Vector4f(color.r, color.g, color.b, color.a));
        // Adding the unit number relies on the eight texture colour slots being consecutive in the
        // enumeration.
        for (int i = 0; i < m_State.textureCount && i < 8; ++i)
            values.SetVectorParam(kShaderVecFFTextureEnvColor0 + i, m_State.textures[i].color);
        FixedFunctionStateGLES20 key;
        BuildFixedFunctionKey(key, fogMode);
        FixedFunctionProgramGLES20* ff = GetFixedFunctionProgram(key);
        ff->ApplyFixedFunctionProgram(values);
        m_CurrentLocations = &ff->GetParams().GetBuiltinParams();
        uniforms = &ff->GetUniformCache();
    }

    // 6-8. Matrices, instance scale, texture matrices: through the program's cache, so that a draw
    // with the same camera and world matrix as the last one of the program sends none of them.
    UploadBuiltinMatrices(*m_CurrentLocations, *uniforms);

    // 9. Pending material properties (a renderer's property block): vectors and matrices whose
    // program uniform has the same kind; anything else is skipped. Vectors go through the
    // program's uniform cache so that the next draw restores the material's value. Without a GLSL
    // program only the fixed-function colour takes them (above).
    if (program && m_State.activeProgramParams)
    {
        const size_t entryCount = m_PendingMaterialProperties.size() / sizeof(RendererPropertyBlock::Entry);
        const float* floats = m_PendingMaterialFloats.data();
        const size_t floatCount = m_PendingMaterialFloats.size();
        // Entries are applied in list order, so where a name occurs twice with usable values, the
        // later one is what the draw sees.
        for (size_t i = 0; i < entryCount; ++i)
        {
            RendererPropertyBlock::Entry entry;
            std::memcpy(&entry, m_PendingMaterialProperties.data() + i * sizeof(entry), sizeof(entry));
            const GpuProgramParameters::ValueParameter* param =
                m_State.activeProgramParams->FindValueParam(entry.name);
            // A 4x4 entry at offset 8 needs 16 floats, so the list must hold at least 24; a
            // shorter list makes the entry be skipped rather than read past the end.
            const size_t needed = (size_t)entry.rows * entry.cols;
            if (param == nullptr || entry.offset < 0 || (size_t)entry.offset + needed > floatCount)
                continue;
            const float* v = floats + entry.offset;
            if (entry.rows == 1 && param->rowCount == 1)
            {
                // Missing components become zero: a two-column entry is sent as (x, y, 0, 0).
                // Copying at most four floats keeps a wider entry from overrunning the array.
                float vector[4] = {0.0f, 0.0f, 0.0f, 0.0f};
                std::memcpy(vector, v, (size_t)(entry.cols < 4 ? entry.cols : 4) * sizeof(float));
                program->SetVectorUniform(programFogMode, param->index, param->colCount, vector);
            }
            else if (entry.rows == 4 && entry.cols == 4 && param->rowCount == 4 && param->colCount == 4)
                uniforms->SetMatrix(param->index, 4, 4, v);
        }
    }
    // The pending list never outlives the draw.
    m_PendingMaterialProperties.resize_uninitialized(0);
    // Both lists are emptied together, because the entries hold offsets into the floats.
    m_PendingMaterialFloats.resize_uninitialized(0);
}

// Reads the world-view product and the bound program's locations, so it runs after both are
// settled. Matrices that need a multiplication, transpose or inversion are computed only if the
// program has a location for them; world-view and world exist already and go straight to the
// cache.
void GfxDeviceGLES20::UploadBuiltinMatrices(const BuiltinShaderParamIndices& locations, UniformCache& cache)
{
    const BuiltinShaderParamValues& values = m_BuiltinParamValues;
    const Matrix4x4f& worldView = m_State.worldViewMatrix;
    const Matrix4x4f& world = m_State.worldMatrix;
    const bool uniformScale = m_State.normalization == 1;
    const float invScale = m_InstanceScale.w;
    auto location = [&](int slot) { return locations.mat[slot].gpuIndex; };

    if (location(kShaderInstanceMatMVP) >= 0)
    {
        Matrix4x4f mvp;
        GfxMultiplyMatrices(values.GetMatrixParam(kShaderMatProj), worldView, mvp);
        UploadMatrix(cache, location(kShaderInstanceMatMVP), mvp);
    }
    UploadMatrix(cache, location(kShaderInstanceMatMV), worldView);
    if (location(kShaderInstanceMatTransMV) >= 0)
    {
        Matrix4x4f t;
        Transpose(worldView, t);
        UploadMatrix(cache, location(kShaderInstanceMatTransMV), t);
    }
    if (location(kShaderInstanceMatInvTransMV) >= 0)
    {
        Matrix4x4f inverse, t;
        // The scale is taken out before inverting; afterwards the inverse would carry its
        // reciprocal. The inverse transpose keeps normals perpendicular under uneven scale:
        // stretching x by 2 turns into a factor of 0.5 on a normal's x.
        InvertMatrix4x4Full(uniformScale ? ScaleUpper3x3(worldView, invScale) : worldView, inverse);
        Transpose(inverse, t);
        UploadMatrix(cache, location(kShaderInstanceMatInvTransMV), t);
    }
    UploadMatrix(cache, location(kShaderInstanceMatM), world);
    if (location(kShaderInstanceMatInvM) >= 0)
    {
        Matrix4x4f inverse;
        InvertMatrix4x4Full(uniformScale ? ScaleUpper3x3(world, invScale) : world, inverse);
        UploadMatrix(cache, location(kShaderInstanceMatInvM), inverse);
    }
    if (location(kShaderInstanceMatNormalMatrix) >= 0)
    {
        // No inversion here: once a uniform scale is divided out, a rotation is its own inverse
        // transpose, so the world-view matrix itself serves for normals.
        const Matrix4x4f n = uniformScale ? ScaleUpper3x3(worldView, invScale) : worldView;
        cache.SetMatrix(location(kShaderInstanceMatNormalMatrix), 3, 3, n.GetPtr());
    }

    // 7. Instance scale.
    const BuiltinShaderParamIndices::VectorParamData& scale = locations.vec[kShaderInstanceVecScale];
    // A recorded size outside 1 to 4 is taken as 4, which keeps the read within the vector's four
    // floats.
    if (scale.gpuIndex >= 0)
        cache.Set(scale.gpuIndex, scale.dim < 1 || scale.dim > 4 ? 4 : scale.dim, 0, &m_InstanceScale.x);

    // 8. Texture matrices.
    for (int k = 0; k < 8; ++k)
    {
        const int loc = location(kShaderInstanceMatTexture0 + k);
        if (loc < 0)
            continue;
        // A unit past the bound textures still gets an identity matrix if the program has a slot
        // for it, so that no matrix from an earlier draw remains in effect.
        Matrix4x4f m;
        m.SetIdentity();
        if (k < m_State.textureCount)
        {
            const TextureUnitStateGLES20& u = m_State.textures[k];
            switch (u.texGen)
            {
                case kTexGenNone:
                case kTexGenObject:
                    if (!u.identityMatrix)
                        m = u.matrix;
                    break;
                case kTexGenSphereMap:
                {
                    Matrix4x4f rotation = worldView;
                    // Sphere mapping depends on direction only, so the translation is dropped.
                    rotation.Get(0, 3) = rotation.Get(1, 3) = rotation.Get(2, 3) = 0.0f;
                    const float length = ColumnLength(worldView, 0);
                    // Maps the -1 to 1 range onto 0 to 1 and removes the scale in one step. With a
                    // scale of 2, s is 0.25: a normal x of 1 becomes 2 after rotation, then 2 *
                    // 0.25 + 0.5 = 1, and -1 becomes 0. A collapsed axis gives s = 0, hence 0.5
                    // everywhere, instead of a division by zero.
                    const float s = length > 0.0f ? 0.5f / length : 0.0f;
                    Matrix4x4f t;
                    t.SetIdentity();
                    t.Get(0, 0) = s;
                    t.Get(1, 1) = s;
                    t.Get(2, 2) = 0.0f;
                    t.Get(0, 3) = 0.5f;
                    t.Get(1, 3) = 0.5f;
                    Matrix4x4f tr;
                    GfxMultiplyMatrices(t, rotation, tr);
                    // The unit's own matrix is applied last, to coordinates already in the 0 to 1
                    // range.
                    GfxMultiplyMatrices(u.matrix, tr, m);
                    break;
                }
                // The position goes to eye space first and through the unit's matrix second;
                // swapping the operands would apply that matrix in object space.
                case kTexGenEyeLinear: GfxMultiplyMatrices(u.matrix, worldView, m); break;
                case kTexGenCubeReflect:
                case kTexGenCubeNormal:
                {
                    m = worldView;
                    // The length is taken from the world matrix, so the object's scale is removed
                    // while any scale in the view matrix remains. The unit's own matrix plays no
                    // part in the cube modes.
                    const float length = ColumnLength(world, 0);
                    const float s = length > 0.0f ? 1.0f / length : 0.0f;
                    for (int c = 0; c < 3; ++c)
                        for (int r = 0; r < 4; ++r)
                            m.Get(r, c) *= s;
                    // Cube lookups take a direction, so moving the object or the camera must not
                    // shift it.
                    m.Get(0, 3) = m.Get(1, 3) = m.Get(2, 3) = 0.0f;
                    break;
                }
                // An unknown mode is reported on every such draw, and the unit falls back to the
                // identity matrix set above.
                default:
                {
                    char message[64];
                    std::snprintf(message, sizeof(message), "Unknown TexGen mode %d", u.texGen);
                    ErrorString(message);
                    break;
                }
            }
        }
        UploadMatrix(cache, loc, m);
    }
}
