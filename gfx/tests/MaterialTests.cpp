/*
 * Runs materials, renderer property blocks and the shader name map through drawing, serialization
 * and lookup. The draw tests go through DrawMaterial, which clears the target, sets up pass 0,
 * draws one quad over it and reads the frame back for ExpectFramePixel to compare. The storage
 * tests turn objects into bytes with WriteObject and fill fresh ones with ReadObject; the Put
 * helpers forge streams no object would write. Colour space, keyword map and manager table are
 * shared by the whole process, so whoever changes one restores or releases it before the next
 * test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/CacheWriter.h"
#include "core/GameManager.h"
#include "foundation/tests/ConsoleCapture.h"
#include "gfx/material/ColorSpace.h"
#include "gfx/material/Material.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/material/RendererPropertyBlock.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/tests/ShaderTestSupport.h"

namespace
{
// The pass outputs just _Color, white by default, so a drawn pixel shows directly which colour
// value reached the device.
const char kColorShader[] =
    "Shader \"T/Color\" { Properties { _Color (\"C\", Color) = (1,1,1,1) } SubShader { Pass { Color [_Color] } } }";

// A "!!GLES" program text whose fragment stage writes `fragment`.
std::string GlesProgram(const char* uniforms, const char* fragment)
{
    // Both stages share one text and are told apart by the VERTEX and FRAGMENT defines; `uniforms`
    // goes into the fragment half. The vertex stage passes positions through without a matrix, so
    // corners at -1 and 1 land on the target's edges.
    return std::string("!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n"
                       "#endif\n#ifdef FRAGMENT\n") +
           uniforms + "void main() { gl_FragColor = " + fragment + "; }\n#endif\n";
}

// Returns the object's stored form as one run of bytes.
std::vector<uint8_t> WriteObject(Object& object)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer write(writer, 0);
    object.SerializeWrite(write);
    write.Complete();
    std::vector<uint8_t> bytes(writer.GetFileLength());
    // The copy starts at block 0 and runs for the whole length, so this holds for objects whose
    // data fits in the writer's first block.
    std::memcpy(bytes.data(), writer.GetCacheBlocks()[0], bytes.size());
    return bytes;
}

// Fills `object` from `bytes` and tells whether the cursor got through without an error. The
// vector is taken by value because the reader wants a pointer to writable bytes.
bool ReadObject(Object& object, std::vector<uint8_t> bytes)
{
    const size_t size = bytes.size();
    uint8_t* block = bytes.data();
    // The whole stream is offered as a single block: block size and total size are the same
    // number.
    MemoryCacherReadBlocks reader(&block, size, size);
    BinaryReadTransfer read(0);
    read.GetCursor().Init(reader, 0, size);
    object.SerializeRead(read);
    // The error state is fetched before Finish() ends the cursor's work on the reader.
    const bool ok = !read.GetCursor().HasError();
    read.GetCursor().Finish();
    return ok;
}

// Appends the four bytes in the machine's own order, the same way memory holds them.
void PutInt(std::vector<uint8_t>& bytes, int32_t v)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + 4);
}
void PutFloat(std::vector<uint8_t>& bytes, float v)
{
    // Copies the bit pattern, so 4.0f is stored as its IEEE bits and not rounded to the integer 4.
    int32_t i;
    std::memcpy(&i, &v, 4);
    PutInt(bytes, i);
}
// Writes the length, the characters without a terminator, then zeros up to a multiple of four.
// "_MainTex" takes 4 + 8 = 12 bytes and needs no padding; a five-letter name would take 4 + 5 + 3.
// The padding is counted from the start of `bytes`, so what is already there must be part of the
// same aligned stream.
void PutString(std::vector<uint8_t>& bytes, const std::string& s)
{
    PutInt(bytes, (int32_t)s.size());
    bytes.insert(bytes.end(), s.begin(), s.end());
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
}

// The answer TestColorSpace gives. It lives outside the fixture because the query is a plain
// function with no fixture to look into.
int s_ColorSpace = kGammaColorSpace;
int TestColorSpace()
{
    return s_ColorSpace;
}

// Looks at the centre and at a pixel close to a corner of the 64 × 64 frame, so a quad that covers
// just part of the target fails too.
void ExpectFramePixel(const TestFrame& frame, int r, int g, int b, int a, const char* what)
{
    EXPECT_TRUE(PixelNear(frame.At(32, 32), r, g, b, a, 1)) << what << ": " << PixelText(frame.At(32, 32));
    EXPECT_TRUE(PixelNear(frame.At(3, 60), r, g, b, a, 1)) << what << ": " << PixelText(frame.At(3, 60));
}
}

// Adds to the shader fixture a list of objects to delete and the draw-and-read-back step that the
// pixel tests share.
class MaterialTest : public ShaderTest
{
protected:
    // The objects are deleted before the base fixture is torn down, while what it holds is still
    // in place for them.
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObject(object);
        m_Objects.clear();
        SetActiveColorSpaceQuery(nullptr);
        s_ColorSpace = kGammaColorSpace;
        ShaderTest::TearDown();
        // Keyword numbers are handed out once per map: later tests in this process count from
        // the built-ins again.
        ReleaseShaderKeywordMap();
    }

    // Makes a material and hands it to the fixture for deletion. `shader` may be null, as for the
    // targets of ReadObject.
    Material* NewMaterial(Shader* shader)
    {
        Material* material = Material::CreateMaterial(shader, 0);
        m_Objects.push_back(material);
        return material;
    }

    // Sets the material's pass 0 up and draws a quad over the whole target, with `block` (may be
    // null) as the renderer's properties; the frame is read back and written as <name>.png.
    TestFrame DrawMaterial(Material& material, const RendererPropertyBlock* block, const std::string& name)
    {
        // Opaque black is none of the colours the pixel checks expect, so a draw that does nothing
        // cannot pass.
        m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
        material.SetPass(0, 0);
        // The block follows SetPass so that its values land on top of the ones the material has
        // just set.
        if (block != nullptr)
            m_Device->SetMaterialProperties(*block);
        m_Device->ImmediateBegin(kPrimitiveQuads);
        // All four corners get the same coordinate, so a textured pass samples a single point and
        // the quad has one even colour.
        m_Device->ImmediateTexCoordAll(0.5f, 0.5f, 0.0f);
        m_Device->ImmediateVertex(-1, -1, 0);
        m_Device->ImmediateVertex(-1, 1, 0);
        m_Device->ImmediateVertex(1, 1, 0);
        m_Device->ImmediateVertex(1, -1, 0);
        m_Device->ImmediateEnd();
        TestFrame frame = ReadTestFrame(64, 64);
        WriteTestFrame(frame, name);
        return frame;
    }

    // Objects TearDown deletes. Each belongs here once; an object made without NewMaterial has to
    // be added by hand.
    std::vector<Object*> m_Objects;
};

TEST_F(MaterialTest, FixedFunctionPassDrawsTheMaterialColour)
{
    Material* material = NewMaterial(NewShader(kColorShader));
    EXPECT_STREQ("T/Color", material->GetName());
    ExpectFramePixel(DrawMaterial(*material, nullptr, "material_ff_default_white"), 255, 255, 255, 255, "default");
    // The same material is drawn again after the change, so values prepared for the first draw
    // must not survive into the second.
    material->SetColor(FastPropertyName("_Color"), ColorRGBAf(0, 1, 0, 1));
    ExpectFramePixel(DrawMaterial(*material, nullptr, "material_ff_green"), 0, 255, 0, 255, "material green");
    // The saved value changed with it: the shader declared the property.
    const ColorRGBAf saved = material->GetSavedProperties().m_Colors.at(FastPropertyName("_Color"));
    EXPECT_EQ(ColorRGBAf(0, 1, 0, 1), saved);
}

// The variant without keywords writes a constant blue, while the Q_RED variant reads _Color, whose
// default is red. The pixel therefore names the variant that was picked: blue before the keyword
// is set, red after.
TEST_F(MaterialTest, MaterialKeywordsChooseTheGlslVariantForItsDrawsOnly)
{
    const std::string text =
        "Shader \"T/Keyed\" { Properties { _Color (\"C\", Color) = (1,0,0,1) } SubShader { Pass { Program \"vp\" { "
        "SubProgram \"gles \" { Bind \"vertex\" Vertex \"" +
        GlesProgram("", "vec4(0.0, 0.0, 1.0, 1.0)") +
        "\" } SubProgram \"gles \" { Keywords { \"Q_RED\" } Bind \"vertex\" Vertex \"" +
        GlesProgram("uniform lowp vec4 _Color;\n", "_Color") + "\" } } } } }";
    Material* material = NewMaterial(NewShader(text.c_str()));
    ExpectFramePixel(DrawMaterial(*material, nullptr, "material_glsl_no_keyword_blue"), 0, 0, 255, 255, "no keyword");
    material->SetShaderKeywords({"Q_RED"});
    ExpectFramePixel(DrawMaterial(*material, nullptr, "material_glsl_q_red"), 255, 0, 0, 255, "Q_RED");
    EXPECT_EQ(0u, GetEnabledShaderKeywords().GetMask()) << "the keywords are enabled for the set-up only";
}

// One material is drawn three times: without a block, with one, and without again. The last draw
// matters most, since a uniform keeps its value in a GL program until it is written again; yellow
// there would mean the block's colour had leaked.
TEST_F(MaterialTest, PropertyBlockColourReachesTheGlslUniformForOneDraw)
{
    const std::string text = "Shader \"T/Uniform\" { Properties { _Color (\"C\", Color) = (0,0,1,1) } SubShader { "
                             "Pass { Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex \"" +
                             GlesProgram("uniform lowp vec4 _Color;\n", "_Color") + "\" } } } } }";
    Material* material = NewMaterial(NewShader(text.c_str()));
    ExpectFramePixel(DrawMaterial(*material, nullptr, "material_block_before_blue"), 0, 0, 255, 255, "material");
    RendererPropertyBlock block;
    block.AddColor(FastPropertyName("_Color"), ColorRGBAf(1, 1, 0, 1));
    ExpectFramePixel(DrawMaterial(*material, &block, "material_block_yellow"), 255, 255, 0, 255, "block");
    ExpectFramePixel(DrawMaterial(*material, nullptr, "material_block_after_blue"), 0, 0, 255, 255, "next draw");
}

TEST_F(MaterialTest, LinearSpaceConvertsOnTheWayToTheSheetOnly)
{
    // The query is installed before the material exists, so its first property values are built in
    // linear space as well.
    s_ColorSpace = kLinearColorSpace;
    SetActiveColorSpaceQuery(&TestColorSpace);
    Material* material = NewMaterial(NewShader(kColorShader));
    const FastPropertyName color("_Color");
    material->SetColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    // The saved value stays as given, 0.5; conversion happens on the sheet's side.
    EXPECT_EQ(ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f), material->GetSavedProperties().m_Colors.at(color));
    const Vector4f* inSheet = material->GetProperties()->FindVector(color);
    ASSERT_NE(nullptr, inSheet);
    // The sRGB curve takes 0.5 to ((0.5 + 0.055) / 1.055)^2.4, about 0.214. Alpha is no light
    // value and stays 0.5.
    EXPECT_NEAR(0.214f, inSheet->x, 0.001f);
    EXPECT_NEAR(0.214f, inSheet->z, 0.001f);
    EXPECT_FLOAT_EQ(0.5f, inSheet->w);
    // GetColor converts back, so a caller sees the 0.5 it set; the small tolerance covers the two
    // power functions.
    const ColorRGBAf back = material->GetColor(color);
    EXPECT_NEAR(0.5f, back.r, 1e-4f);
    EXPECT_NEAR(0.5f, back.b, 1e-4f);
    EXPECT_FLOAT_EQ(0.5f, back.a);
    // Above 1 the plain power applies; names the shader does not declare as colours are untouched.
    EXPECT_FLOAT_EQ(std::pow(2.0f, 2.4f), GammaToLinearSpace(2.0f));
    // kColorShader declares just _Color, so this name counts as a plain vector and 0.5 arrives in
    // the sheet unconverted.
    material->SetColor(FastPropertyName("_NotAColor"), ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_FLOAT_EQ(0.5f, material->GetProperties()->FindVector(FastPropertyName("_NotAColor"))->x);
}

TEST_F(MaterialTest, ColourComponentOutsideZeroToThreeIsRefused)
{
    Material* material = NewMaterial(NewShader(kColorShader));
    const FastPropertyName color("_Color");
    // Starts from the default white and changes green alone, giving (1, 0.25, 1, 1). The refused
    // indices -1 and 4 must leave exactly that in both the sheet and the saved values.
    material->SetColorComponent(color, 1, 0.25f);
    for (int bad : {-1, 4})
    {
        // A new capture for each index, so the count of one belongs to this call alone.
        ConsoleCapture console;
        material->SetColorComponent(color, bad, 0.0f);
        EXPECT_EQ(1u, console.CountContaining("out of range")) << bad;
    }
    EXPECT_EQ(ColorRGBAf(1, 0.25f, 1, 1), material->GetColor(color));
    EXPECT_EQ(ColorRGBAf(1, 0.25f, 1, 1), material->GetSavedProperties().m_Colors.at(color));
}

// The first request for a shared material makes a copy tied to the renderer. A request that passes
// that copy with the same renderer gets it back, which is why the name does not grow a second "
// (Instance)".
TEST_F(MaterialTest, RendererInstanceIsMadeOnceWithTheSourcesValues)
{
    Material* shared = NewMaterial(NewShader(kColorShader));
    shared->SetColor(FastPropertyName("_Color"), ColorRGBAf(0, 0, 1, 1));
    shared->SetCustomRenderQueue(0);
    Material* renderer = NewMaterial(nullptr);  // any object stands for the renderer here
    Material* instance = Material::GetInstantiatedMaterial(shared, *renderer, true);
    // The instance was made by the call and not by NewMaterial, so it is listed here to be
    // deleted.
    m_Objects.push_back(instance);
    ASSERT_NE(shared, instance);
    EXPECT_STREQ("T/Color (Instance)", instance->GetName());
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 1), instance->GetColor(FastPropertyName("_Color")));
    EXPECT_EQ(0, instance->GetRenderQueue()) << "a custom queue of 0 wins over the shader's";
    EXPECT_EQ(instance, Material::GetInstantiatedMaterial(instance, *renderer, true));
    EXPECT_STREQ("T/Color (Instance)", instance->GetName());
    // Writing to the instance must leave the source blue: the two share no property storage.
    instance->SetColor(FastPropertyName("_Color"), ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 1), shared->GetColor(FastPropertyName("_Color")));
    // -1 takes the custom queue away and the shader's own, 2000, answers again. That is why 0 has
    // to count as a real queue and not as "none".
    shared->SetCustomRenderQueue(-1);
    EXPECT_EQ(2000, shared->GetRenderQueue());
}

TEST_F(MaterialTest, BinaryRoundTripAndFirstOfTwoEqualNamesKept)
{
    Shader* shader = NewShader(kColorShader);
    Material* material = NewMaterial(shader);
    material->SetColor(FastPropertyName("_Color"), ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    // Goes straight into the saved properties because the shader declares neither name; the stored
    // form has to keep such values too.
    material->GetWritableSavedProperties().m_Floats[FastPropertyName("_Shininess")] = 0.5f;
    material->GetWritableSavedProperties().m_TexEnvs[FastPropertyName("_MainTex")].m_Scale = Vector2f(2, 3);
    material->SetShaderKeywords({"Q_ONE", "Q_TWO"});
    material->SetCustomRenderQueue(2500);
    const std::vector<uint8_t> bytes = WriteObject(*material);
    ASSERT_EQ(0u, bytes.size() % 4);

    Material* copy = NewMaterial(nullptr);
    ASSERT_TRUE(ReadObject(*copy, bytes));
    copy->OnAfterLoad(kDidLoadFromDisk);
    // The shader is stored as a reference, so the copy points at the same object.
    EXPECT_EQ(shader, copy->GetShader());
    EXPECT_EQ(2500, copy->GetRenderQueue());
    EXPECT_EQ(material->GetShaderKeywords(), copy->GetShaderKeywords());
    EXPECT_EQ(material->GetKeywordMask(), copy->GetKeywordMask());
    EXPECT_EQ(ColorRGBAf(0.25f, 0.5f, 0.75f, 1), copy->GetColor(FastPropertyName("_Color")));
    EXPECT_EQ(0.5f, copy->GetSavedProperties().m_Floats.at(FastPropertyName("_Shininess")));
    EXPECT_EQ(3.0f, copy->GetSavedProperties().m_TexEnvs.at(FastPropertyName("_MainTex")).m_Scale.y);
    // Comparing the whole stream also catches fields that no check above names.
    EXPECT_EQ(bytes, WriteObject(*copy));

    // A stream naming "_MainTex" twice: the material without properties, then two texture entries.
    Material* empty = NewMaterial(nullptr);
    // An empty sheet leaves its three tables with a count of zero at the end of the stream, which
    // the cut below relies on.
    empty->GetWritableSavedProperties() = QuarnPropertySheet();
    std::vector<uint8_t> twice = WriteObject(*empty);
    // Drops those three four-byte counts, 3 × 4 = 12. The texture count is then written as 2 with
    // its entries, and the other two tables follow as zeros.
    twice.resize(twice.size() - 12);
    PutInt(twice, 2);
    for (float scale : {4.0f, 9.0f})
    {
        // One entry is the name (12 bytes), two zero integers, then scale and offset as four
        // floats (16 bytes): 36 bytes in all, so the stream stays aligned.
        PutString(twice, "_MainTex");
        PutInt(twice, 0);
        PutInt(twice, 0);
        for (float v : {scale, scale, 0.0f, 0.0f})
            PutFloat(twice, v);
    }
    PutInt(twice, 0);
    PutInt(twice, 0);
    Material* read = NewMaterial(nullptr);
    ASSERT_TRUE(ReadObject(*read, twice));
    // The second entry, with scale 9, is read to its end but does not replace the first.
    ASSERT_EQ(1u, read->GetSavedProperties().m_TexEnvs.size());
    EXPECT_EQ(4.0f, read->GetSavedProperties().m_TexEnvs.begin()->second.m_Scale.x);
}

TEST_F(MaterialTest, NameMapPrefersOthersOverEngineObjectsAndKnowsFormerNames)
{
    ScriptMapper* mapper =
        static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(mapper);
    Shader* specular = NewShader("Shader \"Specular\" { SubShader { Pass { } } }");
    Shader* first = NewShader("Shader \"Same\" { SubShader { Pass { } } }");
    Shader* hidden = NewShader("Shader \"Same\" { SubShader { Pass { } } }");
    // The flagged shader is added after its namesake, so a map in which the latest entry wins
    // would fail the "Same" lookup.
    hidden->SetHideFlags(13);
    mapper->AddShader(specular, "Specular");
    mapper->AddShader(first, "Same");
    mapper->AddShader(hidden, "Same");
    // The former name begins with a space and leads to the shader registered as "Specular"; the
    // same word without the space is unknown.
    EXPECT_EQ(specular, mapper->FindShader(" Glossy"));
    EXPECT_EQ(nullptr, mapper->FindShader("Glossy"));
    EXPECT_EQ(first, mapper->FindShader("Same"));

    // The stored form keeps every pair and rebuilds the name index when read.
    ScriptMapper* copy =
        static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(copy);
    ASSERT_TRUE(ReadObject(*copy, WriteObject(*mapper)));
    // The pairs are held per object, so two shaders with one name remain two of the three entries.
    EXPECT_EQ(3u, copy->GetShaders().m_ObjectToName.size());
    EXPECT_EQ(first, copy->FindShader("Same"));
    EXPECT_EQ(specular, copy->FindShader(" Glossy"));
}

// Every shader the game ships builds on this device without a refused program, and draws. They
// build in name order into a name map, so a shader naming another (the terrain's first pass names
// its add pass) finds it, as the data builder's name map does.
TEST_F(MaterialTest, EveryShippedShaderBuilds)
{
    ScriptMapper* mapper =
        static_cast<ScriptMapper*>(CreateObjectOfClass(ScriptMapper::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(mapper);
    GameManager* savedMapper = GetManagerPtrAt(kScriptMapperManager);
    SetManagerAt(kScriptMapperManager, mapper);
    // Puts the former manager back when the test body is left, by an early exit as well. This
    // comes before TearDown deletes `mapper`, so the manager table never keeps a pointer to a
    // deleted object.
    struct RestoreMapper
    {
        GameManager* saved;
        ~RestoreMapper() { SetManagerAt(kScriptMapperManager, saved); }
    } restore{savedMapper};
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(QUARN_DATA_SHADER_DIR))
        files.push_back(entry.path());
    // A directory iterator gives no fixed order; sorting makes the build order the same on each
    // machine.
    std::sort(files.begin(), files.end());
    int count = 0;
    for (const std::filesystem::path& path : files)
    {
        const std::filesystem::directory_entry file(path);
        if (file.path().extension() != ".shader")
            continue;
        std::ifstream in(file.path(), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        // Created by hand so that the result of SetScriptText itself can be checked.
        Shader* shader =
            static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        m_Shaders.push_back(shader);
        // Covers build and draw of this one shader, so a message is blamed on the right file.
        ConsoleCapture console;
        EXPECT_TRUE(shader->SetScriptText(text.str().c_str())) << file.path();
        EXPECT_EQ(0u, console.CountContaining("Unsupported:")) << file.path();
        EXPECT_EQ(0u, console.CountContaining("GLSL error")) << file.path();
        Material* material = NewMaterial(shader);
        DrawMaterial(*material, nullptr, "shipped_shader_" + file.path().stem().string());
        // The text after << is evaluated just when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(console.Texts().empty()) << file.path() << ": " << console.Texts().front();
        // Registered after its own build, ready for shaders later in the order that refer to it by
        // name.
        mapper->AddShader(shader, shader->GetName());
        ++count;
    }
    // Keeps the test from passing on a folder without shaders, where the loop would check nothing.
    EXPECT_GE(count, 2);
}

TEST(RendererPropertyBlock, ComponentsShapesAndRepeatedNames)
{
    RendererPropertyBlock block;
    const FastPropertyName tint("_BlockTint"), scale("_BlockScale");
    // Writes component 1 of a four-component property that does not exist yet; the other three
    // start at 0.
    block.SetComponent(tint, 0.5f, 4, 1);
    EXPECT_EQ(Vector4f(0, 0.5f, 0, 0), block.GetVector(tint));
    {
        ConsoleCapture console;
        // A property keeps the shape it was made with: one float does not fit four components.
        // This call and the two bad indices log one message each, three in total, and leave the
        // value alone.
        block.SetFloat(tint, 3.0f);
        EXPECT_EQ(1u, console.CountContaining("The material property is different from already stored property."));
        block.SetComponent(tint, 3.0f, 4, 4);
        block.SetComponent(tint, 3.0f, 4, -1);
        EXPECT_EQ(3, console.MessageCount());
    }
    EXPECT_EQ(Vector4f(0, 0.5f, 0, 0), block.GetVector(tint));
    EXPECT_EQ(1u, block.GetEntries().size());

    // AddFloat appends without looking for the name, so the entries become tint, scale, scale.
    // SetFloat and GetFloat use the first match: entry 1 goes from 1 to 5 while entry 2 keeps its
    // 2.
    block.AddFloat(scale, 1.0f);
    block.AddFloat(scale, 2.0f);
    block.SetFloat(scale, 5.0f);
    EXPECT_EQ(5.0f, block.GetFloat(scale));
    EXPECT_EQ(2.0f, block.GetValues()[block.GetEntries()[2].offset]);
    // A lookup must match the shape as well as the name, so a single float is not handed out as a
    // four-component value.
    EXPECT_EQ(nullptr, block.FindProperty(scale, 1, 4));
    ColorRGBAf c;
    EXPECT_FALSE(block.GetColor(scale, c));

    // Colours are kept linear in linear space and read back as given.
    SetActiveColorSpaceQuery([] { return (int)kLinearColorSpace; });
    const FastPropertyName color("_BlockColor");
    block.AddColor(color, ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f));
    EXPECT_NEAR(0.214f, block.FindProperty(color, 1, 4)[0], 0.001f);
    EXPECT_FLOAT_EQ(0.5f, block.FindProperty(color, 1, 4)[3]);
    ASSERT_TRUE(block.GetColor(color, c));
    EXPECT_NEAR(0.5f, c.r, 1e-4f);
    // This test has no fixture to clean up after it, so it removes the query itself.
    SetActiveColorSpaceQuery(nullptr);
}
