/*
 * Follows shader assets from text to pixels and through saving, loading and device changes.
 * Drawing tests render a frame with DrawWith and compare sampled colours, where magenta shows that
 * the error shader was used. Other tests write a shader to memory or to a file, read it back and
 * check the fields, the console output and the record of damaged files. Parsing may happen at
 * once, on reload or only on first use, so the order of load calls, draws and console captures
 * matters. Shaders deleted by a test are first taken out of the fixture's m_Shaders list.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/CacheWriter.h"
#include "core/serialize/PathNamePersistentManager.h"
#include "core/serialize/SerializedFileWriter.h"
#include "foundation/File.h"
#include "foundation/tests/TempDirectory.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/ShaderProgram.h"
#include "gfx/tests/ShaderTestSupport.h"

namespace
{
// A "!!GLES" text whose fragment stage writes `fragment`.
std::string GlesProgramSource(const char* uniforms, const char* fragment)
{
    // The uniforms are placed inside the FRAGMENT section, so the vertex stage does not see them.
    // They have to bring their own line end, and an empty string is fine for a stage that needs
    // none.
    return std::string("!!GLES\n#ifdef VERTEX\nattribute vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n"
                       "#endif\n#ifdef FRAGMENT\n") +
           uniforms + "void main() { gl_FragColor = " + fragment + "; }\n#endif\n";
}

// Four points are sampled, one in the middle and three near corners, and not the whole frame. The
// last argument of PixelNear is a tolerance of 1.
void ExpectEveryPixel(const TestFrame& frame, int r, int g, int b, int a, const char* what)
{
    const int points[][2] = {{1, 1}, {32, 32}, {62, 62}, {5, 58}};
    for (const auto& p : points)
        EXPECT_TRUE(PixelNear(frame.At(p[0], p[1]), r, g, b, a, 1))
            << what << " at (" << p[0] << ", " << p[1] << "): " << PixelText(frame.At(p[0], p[1]));
}
}

TEST_F(ShaderTest, TextThatDoesNotBuildAndNoTextAtAllDrawMagenta)
{
    Shader* broken = NewShader(nullptr);
    {
        // The capture covers only the failed SetScriptText call, so the count of 1 belongs to that
        // call alone.
        ConsoleCapture console;
        EXPECT_FALSE(broken->SetScriptText("Shader \"X\" { SubShader {"));
        EXPECT_EQ(1u, console.Count("Unsupported: X\n"));
    }
    EXPECT_FALSE(broken->IsSupported());
    // The name is read before the text breaks off, so it is available even though nothing was
    // built.
    EXPECT_STREQ("X", broken->GetName());
    ExpectEveryPixel(DrawWith(*broken, nullptr, "shader_broken_text"), 255, 0, 255, 255, "broken text");

    Shader* empty = NewShader(nullptr);
    EXPECT_FALSE(empty->IsSupported());
    ExpectEveryPixel(DrawWith(*empty, nullptr, "shader_never_given_text"), 255, 0, 255, 255, "no text");
    // The default shader draws with the very same runtime shader that broken shaders fall back to.
    EXPECT_EQ(Shader::GetErrorShader(), Shader::GetDefault()->GetShaderLabShader());
}

TEST_F(ShaderTest, FixedFunctionColourComesFromTheSheet)
{
    Shader* shader = NewShader(
        "Shader \"T/Color\" { Properties { _Color (\"C\", Color) = (1,1,1,1) } SubShader { Pass { Color [_Color] } } }");
    ASSERT_TRUE(shader->IsSupported());
    Glimmer::PropertySheet* sheet = shader->MakeProperties();
    ASSERT_NE(nullptr, sheet);
    EXPECT_TRUE(sheet->IsColorProperty(FastPropertyName("_Color")));
    ExpectEveryPixel(DrawWith(*shader, sheet, "shader_ff_default_white"), 255, 255, 255, 255, "default");
    // Only the sheet changes between the two draws, so the green has to come from the sheet and
    // not from the default in the shader text.
    sheet->SetVectorXYZW(FastPropertyName("_Color"), 0, 1, 0, 1);
    ExpectEveryPixel(DrawWith(*shader, sheet, "shader_ff_color_green"), 0, 255, 0, 255, "sheet green");
    sheet->Release();
}

TEST_F(ShaderTest, GlslVariantFollowsTheEnabledKeywords)
{
    // The two variants differ in their keyword and in their output: the plain one always writes
    // blue, and the Q_RED one writes _Color, which is red by default. The colour drawn therefore
    // tells which variant was chosen.
    const std::string text =
        "Shader \"T/Keyed\" { Properties { _Color (\"C\", Color) = (1,0,0,1) } SubShader { Pass { Program \"vp\" { "
        "SubProgram \"gles \" { Keywords { } Bind \"vertex\" Vertex \"" +
        GlesProgramSource("", "vec4(0.0, 0.0, 1.0, 1.0)") +
        "\" } SubProgram \"gles \" { Keywords { \"Q_RED\" } Bind \"vertex\" Vertex \"" +
        GlesProgramSource("uniform lowp vec4 _Color;\n", "_Color") + "\" } } } } }";
    Shader* shader = NewShader(text.c_str());
    ASSERT_TRUE(shader->IsSupported());
    Glimmer::Program* program = shader->GetShaderLabShader()->GetSubShader(0).GetPass(0)->GetState().GetProgram(1);
    ASSERT_NE(nullptr, program);
    ASSERT_EQ(2, program->GetCount());
    Glimmer::PropertySheet* sheet = shader->MakeProperties();

    ExpectEveryPixel(DrawWith(*shader, sheet, "shader_glsl_no_keyword_blue"), 0, 0, 255, 255, "no keyword");
    const int red = GetShaderKeywordIndex("Q_RED");
    // The enabled keywords are global state, so the keyword has to be disabled again below or it
    // would affect later draws.
    GetEnabledShaderKeywords().Enable(red);
    ExpectEveryPixel(DrawWith(*shader, sheet, "shader_glsl_q_red"), 255, 0, 0, 255, "Q_RED from the sheet");
    // The sheet's value reaches the uniform of the chosen variant.
    sheet->SetVectorXYZW(FastPropertyName("_Color"), 1, 1, 0, 1);
    ExpectEveryPixel(DrawWith(*shader, sheet, "shader_glsl_q_red_sheet_yellow"), 255, 255, 0, 255, "sheet yellow");
    GetEnabledShaderKeywords().Disable(red);
    ExpectEveryPixel(DrawWith(*shader, sheet, "shader_glsl_keyword_off_blue"), 0, 0, 255, 255, "keyword off");
    // Asked explicitly, the choice follows the mask given.
    EXPECT_EQ(program->GetSubProgram(1), program->GetMatchingSubProgram(uint64_t(1) << red));
    // With an empty mask the variant without keywords is chosen; in the check above, a mask with
    // only the Q_RED bit selects the other one although the global keyword is off by then.
    EXPECT_EQ(program->GetSubProgram(0), program->GetMatchingSubProgram(0));
    sheet->Release();
}

TEST_F(ShaderTest, WrittenShadersAreBakedAndReadBackWithTheirDependencies)
{
    Shader* used = NewShader("Shader \"Dep\" { SubShader { Pass { } } }");
    Shader* shader = NewShader("Shader \"S\" { SubShader { Pass { } } }");
    shader->GetDependencies().push_back(PPtr<Shader>(used));
    // The flag is cleared on purpose: the byte found as 1 below can then only come from the
    // writing itself.
    shader->SetShaderIsBaked(false);

    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer write(writer, 0);
    shader->SerializeWrite(write);
    write.Complete();
    std::vector<uint8_t> bytes(writer.GetFileLength());
    // Only the writer's first block is copied below, so the data has to fit into a single block.
    ASSERT_LE(bytes.size(), BlockMemoryCacheWriter::kBlockSize);
    memcpy(bytes.data(), writer.GetCacheBlocks()[0], bytes.size());
    // m_Name, m_Script, m_PathName (each length, bytes, alignment), the dependency count and its
    // two IDs, the baked byte and its alignment.
    const size_t script = shader->GetScript().size();
    // The name is written empty, which leaves just its 4-byte length. The script here has 37
    // bytes: 4 + 37 is rounded up to 44, and 4 + 44 + 4 + 4 + 8 + 4 makes 68 bytes in total.
    ASSERT_EQ(4 + ((4 + script + 3) & ~size_t(3)) + 4 + 4 + 8 + 4, bytes.size());
    // Offset 4 follows the empty name and holds the lowest byte of the script's length. Comparing
    // a single byte works only while the script is shorter than 256 bytes.
    EXPECT_EQ(script, (size_t)bytes[4]);
    // Counted from the end, the baked flag with its padding takes 4 bytes and the two IDs take 8,
    // so the 4-byte dependency count starts 16 bytes before the end.
    EXPECT_EQ(1, bytes[bytes.size() - 16]) << "one dependency";
    EXPECT_EQ(1, bytes[bytes.size() - 4]) << "m_ShaderIsBaked is written as true";

    Shader* copy = NewShader(nullptr);
    const size_t size = bytes.size();
    uint8_t* block = bytes.data();
    // The reader takes an array of block pointers; here it has one entry, with the block size
    // equal to the whole length.
    MemoryCacherReadBlocks reader(&block, size, size);
    BinaryReadTransfer read(0);
    read.GetCursor().Init(reader, 0, size);
    copy->SerializeRead(read);
    EXPECT_FALSE(read.GetCursor().HasError());
    read.GetCursor().Finish();
    EXPECT_TRUE(copy->GetShaderIsBaked());
    ASSERT_EQ(1u, copy->GetDependencies().size());
    EXPECT_EQ(used->GetInstanceID(), copy->GetDependencies()[0].GetInstanceID());
    EXPECT_EQ(shader->GetScript(), copy->GetScript());
    // The stored name was empty, so the "S" checked next has to come from the script text, which
    // is parsed after the fields have been read.
    copy->OnAfterLoad(kDidLoadFromDisk);
    EXPECT_STREQ("S", copy->GetName());
    EXPECT_TRUE(copy->IsSupported());
}

TEST_F(ShaderTest, ShadersOutliveTheDeviceAtShutdown)
{
    const std::string text = "Shader \"T/Late\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { "
                             "Bind \"vertex\" Vertex \"" + GlesProgramSource("", "vec4(1.0)") + "\" } } } } }";
    Shader* shader = NewShader(text.c_str());
    ASSERT_TRUE(shader->IsSupported());
    // The test deletes the shader itself, so the fixture's list must not keep a pointer to it.
    m_Shaders.clear();
    // The device is taken away before the shader is deleted, so the shader's destruction has to
    // work with no device set. The fixture's device is put back afterwards.
    SetGfxDevice(nullptr);
    DeleteObject(shader);
    SetGfxDevice(m_Device);
}

TEST_F(ShaderTest, ReloadAndThreadedLoadsBuildAgainOnDemand)
{
    Shader* shader = NewShader(
        "Shader \"T/Color\" { Properties { _Color (\"C\", Color) = (0,1,0,1) } SubShader { Pass { Color [_Color] } } }");
    Shader* broken = NewShader("Shader \"Y\" { SubShader {");
    ASSERT_TRUE(shader->IsSupported());
    ASSERT_NE(nullptr, GetGfxDeviceHooks().reloadAllShaders);
    {
        // The broken shader already reported itself when it was made. The capture starts after
        // that, so the single line counted comes from the reload.
        ConsoleCapture console;
        GetGfxDeviceHooks().reloadAllShaders();
        EXPECT_EQ(1u, console.Count("Unsupported: Y\n")) << "every shader is parsed again";
    }
    EXPECT_TRUE(shader->IsSupported());
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_FALSE(shader->GetNeedsParsing());

    // A shader read on the loading thread still has the error shader: it lets go and is built on
    // first use.
    Shader* loaded = NewShader(nullptr);
    loaded->SetScriptDirect("Shader \"T/Loaded\" { SubShader { Pass { Color (0,0,1,1) } } }");
    // Nothing is built here: the shader drops its runtime shader, which leaves a null pointer, and
    // marks itself as needing parsing.
    loaded->OnAfterLoadThreaded();
    EXPECT_TRUE(loaded->GetNeedsParsing());
    EXPECT_EQ(nullptr, loaded->GetShaderLabShader());
    // The draw comes before IsSupported is asked, so it is the draw that has to trigger the
    // parsing.
    ExpectEveryPixel(DrawWith(*loaded, nullptr, "shader_parsed_on_demand_blue"), 0, 0, 255, 255, "on demand");
    EXPECT_TRUE(loaded->IsSupported());
    EXPECT_STREQ("T/Loaded", loaded->GetName());
}

// A shader read from a data file whose text does not parse is damage of that file: one line
// naming the shader and the file, however often it is parsed, and the file recorded as damaged.
// Text that parses but builds nothing that runs here is only unsupported, as is broken text of a
// shader made from code (above).
TEST_F(ShaderTest, AShaderReadFromAFileWhoseTextDoesNotParseIsDamageOfThatFile)
{
    TempDirectory folder;
    SetBaseDirectory(folder.Path());
    // The ShaderLab text is well formed, but its fragment stage uses an undeclared name, so the
    // parser accepts it and the GLSL compiler does not.
    const std::string unsupported =
        "Shader \"T/Unsupported\" { SubShader { Pass { Program \"vp\" { SubProgram \"gles \" { Keywords { } "
        "Bind \"vertex\" Vertex \"" +
        GlesProgramSource("", "no_such_colour") + "\" } } } } }";
    struct Case
    {
        const char* file;
        std::string text;
        const char* said;  // the one line, "<file>" standing for the file's path
        bool damaged;
    } cases[] = {
        {"cut.assets", "Shader \"T/Cut\" { SubShader { Pass {", "The shader 'T/Cut' in '<file>' is damaged: its text does not parse.", true},
        {"overwritten.assets", "Shader \"T/Overwritten\" { Properties { xxxxxxxxxxxxxxxxxxxx } SubShader { Pass { } } }",
         "The shader 'T/Overwritten' in '<file>' is damaged: its text does not parse.", true},
        {"unsupported.assets", unsupported, "Unsupported: T/Unsupported", false},
    };
    for (const Case& c : cases)
    {
        // Each case gets its own manager, so the list of damaged files starts empty and holds at
        // most this case's file.
        PathNamePersistentManager persistent;
        {
            // Made from code and written; gone before the file is read (a reload would parse it too).
            Shader* made = NewShader(c.text.c_str());
            SerializedFileWriter writer;
            // The shader is stored under file ID 1, the same ID used to look it up below.
            writer.AddObject(*made, 1);
            ASSERT_TRUE(writer.WriteToFile(c.file)) << c.file;
            // NewShader added this shader last, so removing the last entry takes out the one
            // deleted next.
            m_Shaders.pop_back();
            DeleteObject(made);
        }
        const std::string path = std::string(folder.Path().c_str()) + "/" + c.file;
        std::string said = c.said;
        if (said.find("<file>") != std::string::npos)
            said.replace(said.find("<file>"), 6, path);
        // The capture starts after the shader made from code is gone, so its own message does not
        // enter the counts.
        ConsoleCapture console;
        Shader* read = PPtr<Shader>(persistent.GetInstanceIDFromPathAndFileID(c.file, 1)).Dereference();
        ASSERT_NE(read, nullptr) << c.file;
        EXPECT_FALSE(read->IsSupported()) << c.file;
        GetGfxDeviceHooks().reloadAllShaders();
        // The text is parsed twice, once on loading and once on reload. Damage is reported only
        // the first time, giving 1, while an unsupported shader reports itself each time, giving
        // 2.
        EXPECT_EQ(console.CountContaining(said), c.damaged ? 1u : 2u) << c.file << ": " << said;
        // The two kinds of message exclude each other: a damaged shader is not also called
        // unsupported, and an unsupported one is not called damaged.
        EXPECT_EQ(console.CountContaining(c.damaged ? "Unsupported: " : "is damaged"), 0u) << c.file;
        const std::vector<EngineString> damaged = persistent.GetFilesWithDamagedObjects();
        EXPECT_EQ(damaged.size(), c.damaged ? 1u : 0u) << c.file;
        if (!damaged.empty())
        {
            EXPECT_EQ(std::string(damaged[0].c_str()), path);
        }
        // If this shader stayed, the next case's reload would parse it again while that case is
        // capturing the console.
        DeleteObject(read);
    }
    ClearBaseDirectory();
}
