/*
 * Checks how a property sheet stores values, how texture environments follow the textures bound to
 * them, and how lookups choose a source. Binding a texture to a name also maintains two companion
 * vectors, <name>_ST for placement and <name>_TexelSize for size, and enters the environment in
 * the texture's user list; FakeTexture makes that list visible. Lookups go from the sheet to the
 * built-in or global values and end at a default, reporting which one answered. The default
 * texture hook and the global sheet are process-wide and are reset by the tests that set them. The
 * last tests need a device because built-in values live there.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/BindableTexture.h"
#include "gfx/shader/PropertyLookup.h"
#include "gfx/shader/TexEnv.h"
#include "gfx/tests/GfxTestSupport.h"

using Glimmer::PropertySheet;
using Glimmer::TexEnv;

namespace
{
// A texture as environments see it, with the user list a real texture keeps.
class FakeTexture : public Glimmer::BindableTexture
{
public:
    // No pixels are involved: the ID, dimension and size given here are all that environments get
    // to see.
    FakeTexture(int id, int dimension, int width, int height) : m_ID(id), m_Dimension(dimension), m_W(width), m_H(height) {}
    TextureID GetTextureID() const override { return TextureID(m_ID); }
    int GetDimension() const override { return m_Dimension; }
    float GetUVScaleX() const override { return uvScale[0]; }
    float GetUVScaleY() const override { return uvScale[1]; }
    float GetTexelSizeX() const override { return 1.0f / (float)m_W; }
    float GetTexelSizeY() const override { return 1.0f / (float)m_H; }
    int GetGLWidth() const override { return m_W; }
    int GetGLHeight() const override { return m_H; }
    UInt32 GetUploadHandle() const override { return uploadHandle; }
    // Environments call this pair when they bind and let go. `index` is the environment's place in
    // the list, which the environment has to remember.
    void AttachTexEnv(TexEnv* env) override { users.Attach(this, env); }
    void DetachTexEnv(TexEnv* env, int index) override { users.Detach(this, env, index); }

    // Public so that a test can set it before binding; a later change reaches an environment when
    // it is told.
    float uvScale[2] = {1.0f, 1.0f};
    UInt32 uploadHandle = 0;
    // Its size tells how many environments are bound to this texture at the moment.
    Glimmer::TexEnvUserList users;

private:
    int m_ID, m_Dimension, m_W, m_H;
};

FastPropertyName Name(const char* text)
{
    return FastPropertyName(text);
}

// A missing vector becomes (-9, -9, -9, -9), which no test expects, so the check fails with
// readable numbers and not on a null pointer.
Vector4f Vector(const PropertySheet& sheet, const char* name)
{
    const Vector4f* v = sheet.FindVector(Name(name));
    return v ? *v : Vector4f(-9, -9, -9, -9);
}

// A macro and not a function, so a failure is reported at the test's own line. The locals make
// each argument run once, and do/while lets it stand as one statement.
#define EXPECT_VEC4(expected, actual)                                                              \
    do                                                                                             \
    {                                                                                              \
        const Vector4f e_ = (expected), a_ = (actual);                                             \
        EXPECT_TRUE(e_ == a_) << "(" << a_.x << ", " << a_.y << ", " << a_.z << ", " << a_.w << ")"; \
    } while (0)

TEST(PropertySheet, PlacementVectorFollowsTilingAndUVScale)
{
    PropertySheet sheet;
    FakeTexture texture(5, kTexDim2D, 64, 32);
    texture.uvScale[0] = 0.5f;
    sheet.SetTextureWithPlacement(Name("_MainTex"), &texture, 2.0f, 3.0f, 0.25f, 0.0f);
    // The texture's UV scale multiplies the tiling and leaves the offset alone: (2 × 0.5, 3 × 1,
    // 0.25, 0).
    EXPECT_VEC4(Vector4f(1.0f, 3.0f, 0.25f, 0.0f), Vector(sheet, "_MainTex_ST"));
    EXPECT_VEC4(Vector4f(1.0f / 64, 1.0f / 32, 64, 32), Vector(sheet, "_MainTex_TexelSize"));

    sheet.SetTextureScale(Name("_MainTex"), 4.0f, 1.0f);
    sheet.SetTextureOffset(Name("_MainTex"), 0.5f, 0.75f);
    // New tiling 4 × 0.5 = 2. Scale and offset can be set apart without disturbing each other.
    EXPECT_VEC4(Vector4f(2.0f, 1.0f, 0.5f, 0.75f), Vector(sheet, "_MainTex_ST"));
    // Components 0 and 1 are tiling, 2 and 3 offset. The 6 is given before UV scaling and shows up
    // as 6 × 0.5 = 3.
    sheet.SetTexturePlacementComponent(Name("_MainTex"), 0, 6.0f);
    sheet.SetTexturePlacementComponent(Name("_MainTex"), 3, 0.125f);
    EXPECT_VEC4(Vector4f(3.0f, 1.0f, 0.5f, 0.125f), Vector(sheet, "_MainTex_ST"));

    // A UV-scale change pushed by the texture rewrites the vector and marks the sheet.
    sheet.ClearChanged();
    sheet.GetTexEnv(Name("_MainTex"))->SetUVScale(1.0f, 0.5f);
    // The tiling is kept unscaled as 6 and 1, so new factors can be applied afresh: 6 × 1 = 6 and
    // 1 × 0.5 = 0.5. Scaling the previous result of 3 would give a wrong x.
    EXPECT_VEC4(Vector4f(6.0f, 0.5f, 0.5f, 0.125f), Vector(sheet, "_MainTex_ST"));
    EXPECT_TRUE(sheet.IsChanged());
}

TEST(PropertySheet, ComponentIndicesOutsideZeroToThreeAreLoggedAndWriteNothing)
{
    PropertySheet sheet;
    // Binding null still creates the environment, with tiling 1 and offset 0.
    sheet.SetTexture(Name("_MainTex"), nullptr);
    TexEnv& env = *sheet.GetTexEnv(Name("_MainTex"));
    ConsoleCapture console;
    for (int index : {-1, 4, 100})
    {
        sheet.SetVectorComponent(Name("_Absent"), index, 7.0f);
        sheet.SetTexturePlacementComponent(Name("_MainTex"), index, 7.0f);
        env.SetPlacementComponent(index, 7.0f);
    }
    // Three indices times three calls. The sheet's placement call logs once per index, not a
    // second time through the environment it belongs to.
    EXPECT_EQ(9, (int)console.size());
    EXPECT_EQ(3, console.CountContaining("Vector component"));
    EXPECT_EQ(6, console.CountContaining("placement component"));
    // The index is checked before the vector is created, so a refused write does not leave an
    // empty property behind.
    EXPECT_FALSE(sheet.HasProperty(Name("_Absent")));
    EXPECT_VEC4(Vector4f(1, 1, 0, 0), Vector(sheet, "_MainTex_ST"));
    EXPECT_TRUE(env.IsIdentityMatrix());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(i < 2 ? 1.0f : 0.0f, env.GetPlacement()[i]);

    // In range: component 2 of an absent vector.
    sheet.SetVectorComponent(Name("_Absent"), 2, 7.0f);
    // A valid index on a missing name creates the vector, with zeros in the other components.
    EXPECT_VEC4(Vector4f(0, 0, 7, 0), Vector(sheet, "_Absent"));
}

TEST(PropertySheet, ArraysKeepTheirPlaceUntilTheyGrow)
{
    PropertySheet sheet;
    std::vector<float> values(20);
    for (int i = 0; i < 20; ++i)
        values[i] = (float)i;
    sheet.SetArray(Name("_Other"), 3, values.data());
    sheet.SetArray(Name("_Matrix"), 16, values.data());
    const float* first = nullptr;
    int count = 0;
    first = sheet.GetArray(Name("_Matrix"), &count);
    EXPECT_EQ(16, count);
    // Positions are compared as offsets because the store may move in memory when it grows;
    // `first` must not be used after the next SetArray.
    const int offset = (int)(first - sheet.GetFloatStore().data());
    EXPECT_EQ(3, offset);

    // Four floats fit in the space of sixteen, so the array stays at offset 3 and only its count
    // shrinks.
    sheet.SetArray(Name("_Matrix"), 4, values.data() + 10);
    const float* smaller = sheet.GetArray(Name("_Matrix"), &count);
    EXPECT_EQ(4, count);
    EXPECT_EQ(offset, (int)(smaller - sheet.GetFloatStore().data()));
    EXPECT_EQ(10.0f, smaller[0]);

    sheet.SetArray(Name("_Matrix"), 20, values.data());
    const float* moved = sheet.GetArray(Name("_Matrix"), &count);
    EXPECT_EQ(20, count);
    // Twenty floats do not fit, so the array moves to the end: 3 + 16 = 19, and the store grows to
    // 39. The old sixteen floats stay behind as a gap, so offsets of other arrays remain valid.
    EXPECT_EQ(19, (int)(moved - sheet.GetFloatStore().data()));
    EXPECT_EQ(39u, sheet.GetFloatStore().size());
    EXPECT_EQ(19.0f, moved[19]);
    EXPECT_EQ(nullptr, sheet.GetArray(Name("_NoArray"), &count));
}

TEST(PropertySheet, TextureOnAnUndeclaredNameCreatesItsCompanions)
{
    PropertySheet sheet;
    // A companion set before keeps its value until the binding writes it.
    sheet.SetVector(Name("_Decal_TexelSize"), Vector4f(5, 5, 5, 5));
    {
        Glimmer::TexEnvEntry& entry = sheet.GetOrCreateTexEnv(Name("_Decal"));
        // The missing _ST is created with neutral placement, while the texel size set earlier is
        // adopted with its value.
        EXPECT_VEC4(Vector4f(1, 1, 0, 0), *entry.placement);
        EXPECT_VEC4(Vector4f(5, 5, 5, 5), *entry.texelSize);
        // Entry and environment must point at the same vector, since the environment writes its
        // placement through that pointer.
        EXPECT_EQ(entry.placement, entry.texEnv->GetPlacementVector());
    }
    sheet.SetTexture(Name("_Decal"), nullptr);
    EXPECT_VEC4(Vector4f(1, 1, 0, 0), Vector(sheet, "_Decal_ST"));
    // Binding null counts as a write too: the fives give way to ones.
    EXPECT_VEC4(Vector4f(1, 1, 1, 1), Vector(sheet, "_Decal_TexelSize"));
    EXPECT_TRUE(sheet.HasProperty(Name("_Decal")));
    // Plain lookups answer null for an unknown name and do not create it.
    EXPECT_EQ(nullptr, sheet.GetTexEnv(Name("_NotThere")));
    EXPECT_EQ(nullptr, sheet.FindTexture(Name("_NotThere")));
}

TEST(PropertySheet, CopyHasNoOwnerAndSharesTheTextures)
{
    PropertySheet* source = new PropertySheet();
    // Any address that is not null serves as owner here; the test just needs the source to have
    // one that the copy must not take over.
    source->SetOwner(reinterpret_cast<Material*>(source));
    source->SetFloat(Name("_Shininess"), 0.5f);
    source->AddColorProperty(Name("_Color"));
    source->SetVector(Name("_Color"), Vector4f(1, 0, 0, 1));
    FakeTexture texture(9, kTexDim2D, 16, 16);
    source->SetTextureWithPlacement(Name("_MainTex"), &texture, 2, 2, 0, 0);
    EXPECT_EQ(1, texture.users.Size());

    PropertySheet* copy = new PropertySheet(*source);
    EXPECT_EQ(nullptr, copy->GetOwner());
    EXPECT_TRUE(copy->IsColorProperty(Name("_Color")));
    EXPECT_EQ(0.5f, *copy->FindFloat(Name("_Shininess")));
    TexEnv* env = copy->GetTexEnv(Name("_MainTex"));
    ASSERT_NE(nullptr, env);
    EXPECT_NE(source->GetTexEnv(Name("_MainTex")), env);
    EXPECT_EQ(&texture, env->GetTexture());
    // The copy has an environment of its own bound to the same texture, so the texture now counts
    // two users.
    EXPECT_EQ(2, texture.users.Size());
    EXPECT_EQ(copy, env->GetOwner());
    const Glimmer::TexEnvEntry* entry = copy->FindTexture(Name("_MainTex"));
    // The copied entry must point into the copy's own vectors. A pointer carried over from the
    // source would dangle once the source is released below.
    EXPECT_EQ(copy->FindVector(Name("_MainTex_ST")), entry->placement);
    EXPECT_VEC4(Vector4f(2, 2, 0, 0), *entry->placement);

    // Destroying the source detaches its environment; the copy's stays registered and learns its
    // new place in the texture's list.
    EXPECT_EQ(1, source->GetRefCount());
    // Drops the last reference, which destroys the source. Its environment held place 0 in the
    // user list, so the remaining one moves from 1 to 0 and must be told, because it hands this
    // index back when detaching.
    source->Release();
    ASSERT_EQ(1, texture.users.Size());
    EXPECT_EQ(env, texture.users.At(0));
    EXPECT_EQ(0, env->GetTextureIndex());

    texture.uploadHandle = 77;
    copy->ClearChanged();
    // A new ID from the texture makes the environment take over the upload handle and mark the
    // sheet as changed.
    env->SetTextureID(77);
    EXPECT_EQ(77u, env->GetUploadHandle());
    EXPECT_TRUE(copy->IsChanged());
    // Goes from one reference to two and back; the sheet has to survive until the release that
    // reaches zero.
    copy->AddRef();
    copy->Release();
    EXPECT_EQ(1, copy->GetRefCount());
    copy->Release();
    EXPECT_EQ(0, texture.users.Size());
}

TEST(PropertySheet, CubeTextureOnA2DPropertyIsReportedAndStaysBound)
{
    PropertySheet sheet;
    Glimmer::TexEnvDeclaration declaration;
    declaration.dimension = kTexDim2D;
    sheet.AddTexEnv(Name("_MainTex"), declaration);
    FakeTexture cube(12, kTexDimCUBE, 32, 32);
    ConsoleCapture console;
    TexEnv* env = sheet.SetTexture(Name("_MainTex"), &cube);
    EXPECT_EQ(1, (int)console.size());
    EXPECT_EQ(1, console.CountContaining("Error assigning cubemap texture to 2D texture property '_MainTex': Dimensions must match"));
    // The mismatch is reported, yet the cube map is bound all the same, and the environment takes
    // on its actual dimension.
    EXPECT_EQ(12, env->GetBoundTextureID().m_ID);
    EXPECT_EQ(kTexDimCUBE, env->GetDimension());
    EXPECT_EQ(&cube, env->GetTexture());

    // The environment's own check (no property name) answers 0.
    console.clear();
    EXPECT_EQ(0, env->SetTexture(cube.GetTextureID(), kTexDimCUBE, &cube, nullptr));
    EXPECT_EQ(1, console.CountContaining("Error assigning cubemap texture to 2D texture property: Dimensions must match"));
    FakeTexture flat(13, kTexDim2D, 8, 8);
    // The declared dimension is still 2D, so a flat texture is accepted and its dimension
    // returned. Binding it also takes the environment out of the cube map's user list.
    EXPECT_EQ(kTexDim2D, env->SetTexture(flat.GetTextureID(), kTexDim2D, &flat, nullptr));
    EXPECT_EQ(0, cube.users.Size());
    EXPECT_EQ(1, flat.users.Size());
}

TEST(PropertySheet, MemorySizeCountsEveryTable)
{
    PropertySheet sheet;
    const size_t empty = sheet.GetMemorySize();
    sheet.SetFloat(Name("_F"), 1);
    sheet.SetVector(Name("_V"), Vector4f());
    const float four[4] = {};
    sheet.SetArray(Name("_A"), 4, four);
    sheet.AddColorProperty(Name("_V"));
    // In call order: 8 for the float, 20 for the vector, 12 + 16 for the array's entry and its
    // four floats, and 8 for the colour mark. "_V" exists already, so marking it adds no second
    // vector.
    EXPECT_EQ(empty + 8 + 20 + 12 + 16 + 8, sheet.GetMemorySize());
}

TEST(TexEnv, ScaleAndOffsetNearTheirNeutralValuesKeepTheIdentity)
{
    TexEnv env;
    // A difference this small is snapped to exactly 1, as the == below shows, and the matrix can
    // still be skipped as identity.
    env.SetScale(1.0000001f, 1.0f);
    EXPECT_TRUE(env.IsIdentityMatrix());
    EXPECT_EQ(1.0f, env.GetPlacement()[0]);
    env.SetOffset(0.0000001f, 0.0f);
    EXPECT_TRUE(env.IsIdentityMatrix());
    env.SetScale(2.0f, 1.0f);
    EXPECT_FALSE(env.IsIdentityMatrix());
    env.SetOffset(0.5f, 0.25f);
    EXPECT_EQ(2.0f, env.GetMatrix()[0]);
    // Elements 12 and 13 hold the translation of the column-major matrix; 0 and 5 hold the scale.
    EXPECT_EQ(0.5f, env.GetMatrix()[12]);
    EXPECT_EQ(0.25f, env.GetMatrix()[13]);

    // A scale change touches only the scale terms of a matrix set as a whole.
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix[12] = 9.0f;
    env.SetMatrix(matrix);
    // The 9 in element 12 has to survive, so SetScale may not rebuild the matrix from placement
    // values.
    env.SetScale(3.0f, 3.0f);
    EXPECT_EQ(3.0f, env.GetMatrix()[0]);
    EXPECT_EQ(9.0f, env.GetMatrix()[12]);
}

TEST(TexEnv, PrepareBindingFillsTheDeviceRecord)
{
    TexEnv env;
    FakeTexture texture(21, kTexDim2D, 4, 4);
    texture.uvScale[0] = 0.5f;
    texture.uvScale[1] = 0.25f;
    texture.uploadHandle = 99;
    env.SetTexture(texture.GetTextureID(), kTexDim2D, &texture, nullptr);
    env.SetMipBias(-0.5f);
    env.SetTexGen(kTexGenSphereMap);
    PreparedTexEnv record;
    // The -1 says that no matrix property is named, so the environment's own matrix is used.
    env.PrepareBinding(3, -1, nullptr, record);
    EXPECT_EQ(21, record.textureID.m_ID);
    EXPECT_EQ(3, record.value);
    EXPECT_EQ(-0.5f, record.mipBias);
    // The UV scale makes the matrix non-identity.
    EXPECT_EQ((UInt32)kTexDim2D | (kTexGenSphereMap << 4), record.flags);
    EXPECT_EQ(0.5f, record.matrix[0]);
    EXPECT_EQ(0.25f, record.matrix[5]);
    EXPECT_EQ(1.0f, record.matrix[10]);
    EXPECT_EQ(99u, env.GetUploadHandle());

    // A matrix property given by the caller comes from the sheet and clears the identity bit.
    PropertySheet sheet;
    float m[16] = {0};
    m[0] = 3.0f;
    sheet.SetArray(Name("_TexMatrix"), 16, m);
    TexEnv plain;
    // Bound by ID alone; with no texture object there is no UV scale, so the environment's own
    // matrix stays the identity.
    plain.SetTexture(TextureID(4), kTexDim2D, nullptr, nullptr);
    plain.PrepareBinding(0, Name("_TexMatrix").index, &sheet, record);
    EXPECT_EQ(3.0f, record.matrix[0]);
    // Element 5 is 0 and not 1: the sheet's matrix is taken whole, not laid over an identity.
    EXPECT_EQ(0.0f, record.matrix[5]);
    EXPECT_EQ(0u, record.flags & (1u << 8));
    plain.PrepareBinding(0, -1, &sheet, record);
    EXPECT_EQ((UInt32)kTexDim2D | (1u << 8), record.flags);
}

TEST(TexEnv, UnboundEnvironmentTakesTheDefaultTextureOfItsDimension)
{
    // Gives cube maps 40 and other dimensions 20, so the ID in the record shows which dimension
    // was asked for.
    Glimmer::SetDefaultTextureIDHook([](int dimension) { return TextureID(dimension == kTexDimCUBE ? 40 : 20); });
    PreparedTexEnv record;
    TexEnv any;
    any.PrepareBinding(0, -1, nullptr, record);
    // An environment that declares no dimension is treated as 2D here.
    EXPECT_EQ(20, record.textureID.m_ID);
    EXPECT_EQ((UInt32)kTexDim2D | (1u << 8), record.flags);
    Glimmer::TexEnvDeclaration cubeDeclaration;
    cubeDeclaration.dimension = kTexDimCUBE;
    TexEnv cube(cubeDeclaration);
    cube.PrepareBinding(0, -1, nullptr, record);
    EXPECT_EQ(40, record.textureID.m_ID);
    EXPECT_EQ((UInt32)kTexDimCUBE | (1u << 8), record.flags);
    // Clears the process-wide hook and at the same time sets up the last case: without a hook the
    // ID is 0.
    Glimmer::SetDefaultTextureIDHook(nullptr);
    TexEnv none;
    none.PrepareBinding(0, -1, nullptr, record);
    EXPECT_EQ(0, record.textureID.m_ID);
}

TEST(PropertyLookup, MatrixCountsAndSources)
{
    PropertySheet sheet;
    PropertySheet global;
    // The global sheet is a local object, so the pointer has to be cleared again before this test
    // returns.
    Glimmer::SetGlobalPropertySheet(&global);
    float values[20] = {};
    values[0] = 7.0f;
    sheet.SetArray(Name("_Sheet16"), 16, values);
    sheet.SetArray(Name("_Sheet4"), 4, values);
    global.SetArray(Name("_Global4"), 4, values);
    // `wanted` is the number of floats asked for, `count` and `source` are what the lookup should
    // report, and `first` tells the stored 7 from the identity's 1.
    struct Case
    {
        const char* name;
        int wanted, count, source;
        float first;
    };
    // In these rows 20 accepts the stored length, 16 or 4. A smaller number must be covered: 9 of
    // 16 floats is fine, but 16 or 12 from a stored 4 falls back to the identity and reports the
    // wanted count.
    const Case cases[] = {
        {"_UnsetMatrix", 20, 16, Glimmer::kLookupDefault, 1.0f},
        {"_Sheet16", 20, 16, Glimmer::kLookupFromSheet, 7.0f},
        {"_Sheet16", 9, 9, Glimmer::kLookupFromSheet, 7.0f},
        {"_Sheet4", 16, 16, Glimmer::kLookupDefault, 1.0f},
        {"_Global4", 4, 4, Glimmer::kLookupFromGlobalSheet, 7.0f},
        {"_Global4", 12, 12, Glimmer::kLookupDefault, 1.0f},
        {"_Global4", 20, 4, Glimmer::kLookupFromGlobalSheet, 7.0f},
    };
    for (const Case& c : cases)
    {
        int count = -1, source = -1;
        const float* m = Glimmer::LookupMatrix(&sheet, Name(c.name), c.wanted, &count, &source);
        EXPECT_EQ(c.count, count) << c.name << " " << c.wanted;
        EXPECT_EQ(c.source, source) << c.name << " " << c.wanted;
        EXPECT_EQ(c.first, m[0]) << c.name << " " << c.wanted;
    }
    int count = -1, source = -1;
    // An unset name is reported apart from an unknown one, yet still yields a usable identity
    // matrix.
    const float* m = Glimmer::LookupMatrix(&sheet, FastPropertyName(-1), 20, &count, &source);
    EXPECT_EQ(16, count);
    EXPECT_EQ(Glimmer::kLookupUninitialized, source);
    EXPECT_EQ(1.0f, m[15]);

    sheet.SetFloat(Name("_F"), 2.0f);
    global.SetFloat(Name("_G"), 3.0f);
    EXPECT_EQ(2.0f, Glimmer::LookupFloat(&sheet, Name("_F"), &source));
    EXPECT_EQ(Glimmer::kLookupFromSheet, source);
    EXPECT_EQ(3.0f, Glimmer::LookupFloat(&sheet, Name("_G"), &source));
    EXPECT_EQ(Glimmer::kLookupFromGlobalSheet, source);
    EXPECT_EQ(0.0f, Glimmer::LookupFloat(&sheet, Name("_H"), &source));
    EXPECT_EQ(Glimmer::kLookupDefault, source);
    // "_F" exists as a float, but a handle lookup searches textures, so it reports the default
    // source and 0.
    EXPECT_EQ(0u, Glimmer::LookupHandle(&sheet, Name("_F"), &source));
    EXPECT_EQ(Glimmer::kLookupDefault, source);
    Glimmer::SetGlobalPropertySheet(nullptr);
}

// Built-in environments and companions live in the device.
class PropertySheetOnDevice : public GLES20DeviceTest
{
};

TEST_F(PropertySheetOnDevice, DeclaredDefaultRedirectsToTheBuiltinTexture)
{
    PropertySheet sheet;
    Glimmer::TexEnvDeclaration declaration;
    declaration.dimension = kTexDim2D;
    declaration.defaultTextureName = "bump";
    sheet.AddTexEnv(Name("_Bump"), declaration);

    int source = -1;
    TexEnv* found = Glimmer::LookupTexEnv(&sheet, Name("_Bump"), kTexDim2D, &source);
    EXPECT_EQ(Glimmer::kLookupDefault, source);
    // The built-in "bump" has no texture yet, so the redirect leads nowhere and the shared default
    // for 2D answers.
    EXPECT_EQ(&Glimmer::GetDefaultTexEnv(kTexDim2D), found);

    BuiltinShaderParamValues& builtins = m_Device->GetBuiltinParamValues();
    const int bump = Name("bump").BuiltinIndex();
    for (TexEnv* env : builtins.texEnvs)
    {
        ASSERT_NE(nullptr, env);
        // Built-ins accept any dimension, so binding a texture to one raises no mismatch.
        EXPECT_EQ(kTexDimAny, env->GetDeclaredDimension());
    }
    FakeTexture flatNormal(30, kTexDim2D, 4, 4);
    Vector4f texel;
    // Binds the texture and writes its texel size twice: to `texel` and to the device vector whose
    // number is passed.
    builtins.texEnvs[bump]->SetFromTexture(&flatNormal, &texel, kShaderVecWhiteTexelSize + 7);
    EXPECT_VEC4(Vector4f(0.25f, 0.25f, 4, 4), texel);
    EXPECT_VEC4(texel, builtins.GetVectorParam(kShaderVecWhiteTexelSize + 7));

    found = Glimmer::LookupTexEnv(&sheet, Name("_Bump"), kTexDim2D, &source);
    EXPECT_EQ(Glimmer::kLookupFromBuiltin, source);
    EXPECT_EQ(builtins.texEnvs[bump], found);

    // A cube map on the 2D property does not match a 2D lookup: the redirect answers.
    FakeTexture cube(32, kTexDimCUBE, 4, 4);
    {
        // Swallows the mismatch report, which is expected here and is checked in a test of its
        // own.
        ConsoleCapture quiet;
        sheet.SetTexture(Name("_Bump"), &cube);
    }
    EXPECT_EQ(builtins.texEnvs[bump], Glimmer::LookupTexEnv(&sheet, Name("_Bump"), kTexDim2D, &source));
    EXPECT_EQ(Glimmer::kLookupFromBuiltin, source);
    // Asked for a cube map, the sheet's own environment fits and wins over the redirect.
    EXPECT_EQ(sheet.GetTexEnv(Name("_Bump")), Glimmer::LookupTexEnv(&sheet, Name("_Bump"), kTexDimCUBE, &source));
    EXPECT_EQ(Glimmer::kLookupFromSheet, source);

    // Binding nothing takes the drawing handle from the redirect.
    TexEnv* own = sheet.SetTexture(Name("_Bump"), nullptr);
    // Two IDs are kept apart: the one used for drawing comes from the redirect (30), while the
    // property's own stays 0 for nothing bound.
    EXPECT_EQ(30, own->GetBoundTextureID().m_ID);
    EXPECT_EQ(0, own->GetTextureID().m_ID);
    // The built-in environment belongs to the device and outlives this local texture, so it is
    // unbound before the texture goes away.
    builtins.texEnvs[bump]->SetFromTexture(nullptr, nullptr, -1);
    EXPECT_EQ(0, flatNormal.users.Size());
}

TEST_F(PropertySheetOnDevice, BuiltinValuesComeFromTheDevice)
{
    BuiltinShaderParamValues& builtins = m_Device->GetBuiltinParamValues();
    builtins.SetVectorParam(kShaderVecTime, Vector4f(1, 2, 3, 4));
    builtins.GetWritableMatrixParam(kShaderMatWorldToShadow)[0] = 5.0f;
    int source = -1, count = -1;
    // Reading a vector as a float gives its x component. The sheet may be null, in which case the
    // device values still answer.
    EXPECT_EQ(1.0f, Glimmer::LookupFloat(nullptr, Name("_Time"), &source));
    EXPECT_EQ(Glimmer::kLookupFromBuiltin, source);
    EXPECT_TRUE(Glimmer::LookupVector(nullptr, Name("_Time")) == Vector4f(1, 2, 3, 4));
    // The name is an alias of the matrix slot written above, so the 5 must come back through it.
    EXPECT_EQ(5.0f, Glimmer::LookupMatrix(nullptr, Name("quarn_World2Shadow0"), 16, &count, &source)[0]);
    EXPECT_EQ(Glimmer::kLookupFromBuiltin, source);
    // A vector ID has no matrix slot (index 63 is past the 15 matrices): the identity answers.
    const float* m = Glimmer::LookupMatrix(nullptr, Name("_Time"), 16, &count, &source);
    EXPECT_EQ(Glimmer::kLookupDefault, source);
    EXPECT_EQ(1.0f, m[0]);
    EXPECT_EQ(16, count);
}

TEST_F(PropertySheetOnDevice, CompanionsOfBuiltinNamesAreTheDeviceSlots)
{
    PropertySheet sheet;
    FakeTexture texture(31, kTexDim2D, 8, 2);
    sheet.SetTexture(Name("white"), &texture);
    const Glimmer::TexEnvEntry* entry = sheet.FindTexture(Name("white"));
    BuiltinShaderParamValues& builtins = m_Device->GetBuiltinParamValues();
    // For a built-in texture the entry points straight at the device's vector, so binding updates
    // the value shaders read: (1/8, 1/2, 8, 2).
    EXPECT_EQ(&builtins.GetWritableVectorParam(kShaderVecWhiteTexelSize), entry->texelSize);
    EXPECT_VEC4(Vector4f(0.125f, 0.5f, 8, 2), builtins.GetVectorParam(kShaderVecWhiteTexelSize));
    // The sheet holds no vector of its own for the texel size, but it does hold the placement.
    EXPECT_EQ(nullptr, sheet.FindVector(Name("white_TexelSize")));
    EXPECT_NE(nullptr, sheet.FindVector(Name("white_ST")));
}
}
