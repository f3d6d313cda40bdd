#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/serialize/tests/SerializeTestSupport.h"
#include "gfx/material/Material.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
#include "text/fonts/Font.h"
#include "tools/databuild/BuiltinFont.h"
#include "tools/databuild/DataBuilder.h"

namespace
{
class ShaderSourceTest : public SerializeTest
{
protected:
    std::string Source(const std::string& name, const std::string& text)
    {
        const std::string path = DataPath(name.c_str()).c_str();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
        return path;
    }
    static std::string Contents(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

const char kBase[] = "Shader \"Base\" { SubShader { Pass { Name \"P\" } } }";
const char kUser[] = "Shader \"User\" { SubShader { UsePass \"Base/P\" } Fallback \"Base\" }";
}

// Shaders are stored with their text and the shaders they name, baked, in the extra resources
// file; a later file's ScriptMapper lists every shader by its parsed name.
TEST_F(ShaderSourceTest, ShadersKeepTheirTextAndDependenciesAndFillTheNameMap)
{
    Source("shaders/Base.shader", kBase);
    Source("shaders/User.shader", kUser);
    Source("extra.yaml", "objects:\n  - shader: Base.shader\n  - shader: User.shader\n");
    Source("main.yaml", "objects:\n  - {class: ScriptMapper}\n");
    const std::string manifest =
        Source("build.yaml", "files:\n  - {source: extra.yaml, output: Resources/quarn_builtin_extra}\n"
                             "  - {source: main.yaml, output: mainData}\n");
    DataBuilder builder;
    ASSERT_TRUE(builder.BuildAll(manifest, DataPath("Data").c_str())) << builder.GetError();
    EXPECT_TRUE(IsFileCreated(DataPath("Data/Resources/quarn_builtin_extra")));

    Shader* base = static_cast<Shader*>(builder.FindBuiltObject("Resources/quarn_builtin_extra", "Base"));
    Shader* user = static_cast<Shader*>(builder.FindBuiltObject("Resources/quarn_builtin_extra", "User"));
    ASSERT_NE(nullptr, base);
    ASSERT_NE(nullptr, user);
    EXPECT_EQ(kUser, std::string(user->GetScript().c_str()));
    EXPECT_TRUE(user->GetShaderIsBaked());
    ASSERT_EQ(1u, user->GetDependencies().size()) << "the fallback and the UsePass name one shader";
    EXPECT_EQ(base->GetInstanceID(), user->GetDependencies()[0].GetInstanceID());

    const ScriptMapper* mapper = static_cast<ScriptMapper*>(builder.FindBuiltObject("mainData", "ScriptMapper"));
    ASSERT_NE(nullptr, mapper);
    EXPECT_EQ(base, mapper->FindShader("Base"));
    EXPECT_EQ(user, mapper->FindShader("User"));
}

// A shader text that does not parse stops the build at its own file and line; the data folder
// keeps the previous build.
TEST_F(ShaderSourceTest, ABrokenShaderStopsTheBuildAndLeavesTheDataAsItWas)
{
    Source("shaders/Base.shader", kBase);
    Source("extra.yaml", "objects:\n  - shader: Base.shader\n");
    Source("main.yaml", "objects:\n  - {class: ScriptMapper}\n");
    const std::string manifest =
        Source("build.yaml", "files:\n  - {source: extra.yaml, output: Resources/quarn_builtin_extra}\n"
                             "  - {source: main.yaml, output: mainData}\n");
    const std::string data = DataPath("Data").c_str();
    {
        DataBuilder builder;
        ASSERT_TRUE(builder.BuildAll(manifest, data)) << builder.GetError();
    }
    const std::string before = Contents(data + "/Resources/quarn_builtin_extra");

    const std::string broken = Source("shaders/Base.shader", "Shader \"Base\" {\n  SubShader {\n    Pass { } } } }\n");
    DataBuilder builder;
    EXPECT_FALSE(builder.BuildAll(manifest, data));
    EXPECT_EQ(broken + ":3: Parse error: syntax error", builder.GetError());
    EXPECT_EQ(before, Contents(data + "/Resources/quarn_builtin_extra"));
    EXPECT_TRUE(IsFileCreated(DataPath("Data/mainData")));

    // A name the text gives that no shader above declares stops the build too.
    Source("shaders/Base.shader", "Shader \"Base\" { SubShader { Pass { } } Fallback \"Missing\" }");
    DataBuilder missing;
    EXPECT_FALSE(missing.BuildAll(manifest, data));
    EXPECT_NE(std::string::npos, missing.GetError().find("names \"Missing\"")) << missing.GetError();
}

// A shader is built once: declared again, in a later file or further down the same one, the build
// stops at the second declaration; a later file is told which source built it into which file and
// the two ways to name it instead, and naming it by its bare name from the later file builds.
TEST_F(ShaderSourceTest, AShaderDeclaredAgainSaysWhereItIsBuiltAndWhatToWrite)
{
    Source("shaders/Base.shader", kBase);
    const std::string first = Source("First.yaml", "objects:\n  - shader: Base.shader\n");
    const struct
    {
        const char* second;
        std::string error;   // after "<Second.yaml>:"; empty: builds
    } cases[] = {
        {"objects:\n  - {class: ScriptMapper}\n  - shader: Base.shader\n",
         "3: a shader named \"Base\" is built already, by First.yaml into mainData: declare it in that scene only, and "
         "name it from this one as Base or {file: mainData, id: Base}"},
        {"objects:\n  - {class: Material, id: M, fields: {m_Shader: Base}}\n", ""},
        {"objects:\n  - {class: Material, id: M, fields: {m_Shader: {file: mainData, id: Base}}}\n", ""},
    };
    for (const auto& c : cases)
    {
        DataBuilder builder;
        ASSERT_TRUE(builder.BuildFile(first, "mainData", DataPath("mainData").c_str())) << builder.GetError();
        const std::string second = Source("Second.yaml", c.second);
        const bool built = builder.BuildFile(second, "level0", DataPath("level0").c_str());
        if (c.error.empty())
        {
            EXPECT_TRUE(built) << builder.GetError();
            const Material* material = dynamic_cast<Material*>(builder.FindBuiltObject("level0", "M"));
            ASSERT_NE(nullptr, material) << c.second;
            EXPECT_EQ(builder.FindBuiltObject("mainData", "Base"), (Object*)material->GetShader()) << c.second;
        }
        else
        {
            EXPECT_FALSE(built) << c.second;
            EXPECT_EQ(second + ":" + c.error, builder.GetError());
        }
    }
    DataBuilder builder;
    const std::string twice = Source("Twice.yaml", "objects:\n  - shader: Base.shader\n  - shader: Base.shader\n");
    EXPECT_FALSE(builder.BuildFile(twice, "mainData", DataPath("mainData").c_str()));
    EXPECT_EQ(twice + ":3: a shader named \"Base\" is built already, by an entry above in this file", builder.GetError());
}

// The soft shadows' blur shaders are written into the built-in resources at their fixed local
// IDs, and a later file's ScriptMapper finds them by the names their texts declare.
TEST_F(ShaderSourceTest, TheShadowBlursSitAtTheirBuiltInIDsAndTheMapperFindsThemByName)
{
    DataBuilder builder;
    ASSERT_TRUE(builder.BuildDefaultResources(DataPath("defaults").c_str(), true))
        << builder.GetError();
    Shader* blur =
        static_cast<Shader*>(builder.FindBuiltObject(DataBuilder::kDefaultResourcesName, "Shadow-ScreenBlur.shader:60"));
    Shader* rotated = static_cast<Shader*>(
        builder.FindBuiltObject(DataBuilder::kDefaultResourcesName, "Shadow-ScreenBlurRotated.shader:67"));
    ASSERT_NE(nullptr, blur);
    ASSERT_NE(nullptr, rotated);
    EXPECT_TRUE(blur->GetShaderIsBaked());

    const std::string main = Source("main.yaml", "objects:\n  - {class: ScriptMapper}\n");
    ASSERT_TRUE(builder.BuildFile(main, "mainData", DataPath("mainData").c_str(), "", "")) << builder.GetError();
    const ScriptMapper* mapper = static_cast<ScriptMapper*>(builder.FindBuiltObject("mainData", "ScriptMapper"));
    ASSERT_NE(nullptr, mapper);
    EXPECT_EQ(blur, mapper->FindShader("Hidden/Shadow-ScreenBlur"));
    EXPECT_EQ(rotated, mapper->FindShader("Hidden/Shadow-ScreenBlurRotated"));
}

// Every game folder's built-in resources hold the engine's font, GUI shaders and default
// materials, each shader read from the engine's builtin/shaders unless the folder has a file of the
// same name under its own shaders/, which is used in its place. The folder's own file may declare
// the engine's shader name and be listed by its scenes too without a clash: the built-in copies are
// not listed by name.
TEST_F(ShaderSourceTest, AGameFolderGetsTheEnginesBuiltinsAndItsOwnFileOfTheSameNameWins)
{
    const std::string engine = QUARN_PROJECT_SOURCE_DIR "/builtin/shaders/";
    const std::string ownSprite = "// the folder's own\nShader \"Quarn/Sprite\" { SubShader { Pass { } } }\n";
    const std::string ownFont = "// the folder's own\nShader \"GUI/Text Shader\" { SubShader { Pass { } } }\n";
    struct Case
    {
        const char* what;
        bool ownShaders;
    };
    const Case cases[] = {{"a folder without shaders of its own", false},
                          {"a folder with its own Sprite.shader and Font.shader", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string folder = std::string(c.ownShaders ? "own" : "plain");
        if (c.ownShaders)
        {
            Source(folder + "/shaders/Sprite.shader", ownSprite);
            Source(folder + "/shaders/Font.shader", ownFont);
        }
        Source(folder + "/main.yaml", c.ownShaders ? "objects:\n  - {class: ScriptMapper}\n  - shader: Sprite.shader\n"
                                                   : "objects:\n  - {class: ScriptMapper}\n");
        const std::string manifest =
            Source(folder + "/build.yaml", "defaultResources: true\nfiles:\n  - {source: main.yaml, output: mainData}\n");
        DataBuilder builder;
        ASSERT_TRUE(builder.BuildAll(manifest, DataPath((folder + "/Data").c_str()).c_str())) << builder.GetError();

        const auto shaderText = [&builder](const char* id) {
            const Shader* shader = static_cast<Shader*>(builder.FindBuiltObject(DataBuilder::kDefaultResourcesName, id));
            return shader != nullptr ? std::string(shader->GetScript().c_str()) : std::string("(none)");
        };
        // Each built-in shader: the folder's text where it has the file, else the engine's.
        EXPECT_EQ(c.ownShaders ? ownSprite : Contents(engine + "Sprite.shader"), shaderText("Sprites-Default.shader"));
        EXPECT_EQ(c.ownShaders ? ownFont : Contents(engine + "Font.shader"), shaderText("Font.shader"));
        EXPECT_EQ(Contents(engine + "Particle.shader"), shaderText("Default-Particle.shader"));
        EXPECT_EQ(Contents(engine + "Unlit.shader"), shaderText("Default-Unlit.shader"));
        EXPECT_EQ(Contents(engine + "Internal-GUITexture.shader"), shaderText("Internal-GUITexture.shader"));

        // The default materials, by their plain names, each over its own shader with the soft
        // white texture; the font by its name and local ID.
        for (const char* name : {"Sprites-Default", "Default-Particle", "Default-Unlit"})
        {
            SCOPED_TRACE(name);
            Material* material = static_cast<Material*>(
                builder.FindBuiltObject(DataBuilder::kDefaultResourcesName, std::string(name) + ".mat"));
            ASSERT_NE(nullptr, material);
            ASSERT_EQ(Material::kClassID, material->GetClassID());
            EXPECT_EQ(builder.FindBuiltObject(DataBuilder::kDefaultResourcesName, std::string(name) + ".shader"),
                      material->GetShader());
            EXPECT_EQ(builder.FindBuiltObject(DataBuilder::kDefaultResourcesName, "Default-Particle.png"),
                      material->GetTexture(FastPropertyName("_MainTex")));
        }
        Object* font = builder.FindBuiltObject(DataBuilder::kDefaultResourcesName, "Arial.ttf:10102");
        ASSERT_NE(nullptr, font);
        EXPECT_EQ(Font::kClassID, font->GetClassID());
        // A name three objects share is known only with its local ID.
        EXPECT_EQ(nullptr, builder.FindBuiltObject(DataBuilder::kDefaultResourcesName, "Arial.ttf"));

        // The scene's own shader of the engine's name is the one the script mapper lists.
        if (c.ownShaders)
        {
            const ScriptMapper* mapper = static_cast<ScriptMapper*>(builder.FindBuiltObject("mainData", "ScriptMapper"));
            ASSERT_NE(nullptr, mapper);
            EXPECT_EQ(builder.FindBuiltObject("mainData", "Quarn/Sprite"), mapper->FindShader("Quarn/Sprite"));
            EXPECT_NE(nullptr, mapper->FindShader("Quarn/Sprite"));
        }
    }
}

// Where each built-in source is read: the game folder's own file when it has one (a plain file:
// a folder of that name does not count), else the engine's; without a game folder always the
// engine's.
TEST_F(ShaderSourceTest, BuiltinSourcesPreferTheGameFoldersOwnFile)
{
    Source("game/shaders/Font.shader", "x");
    Source("game/guiskin.yaml", "x");
    std::filesystem::create_directories(DataPath("game/shaders/Sprite.shader").c_str());
    Source("bare/build.yaml", "x");
    const std::string game = DataPath("game").c_str();
    const std::string bare = DataPath("bare").c_str();
    const BuiltinSources withOwn{game, "/engine"};
    const BuiltinSources withoutOwn{bare, "/engine"};
    const BuiltinSources engineOnly{"", "/engine"};
    struct Case
    {
        const BuiltinSources& sources;
        const char* file;  // null: the skin
        std::string want;
    };
    const Case cases[] = {
        {withOwn, "Font.shader", game + "/shaders/Font.shader"},
        {withOwn, "Particle.shader", "/engine/shaders/Particle.shader"},
        {withOwn, "Sprite.shader", "/engine/shaders/Sprite.shader"},
        {withOwn, nullptr, game + "/guiskin.yaml"},
        {withoutOwn, "Font.shader", "/engine/shaders/Font.shader"},
        {withoutOwn, nullptr, "/engine/guiskin.yaml"},
        {engineOnly, "Font.shader", "/engine/shaders/Font.shader"},
        {engineOnly, nullptr, "/engine/guiskin.yaml"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, c.file != nullptr ? c.sources.ShaderPath(c.file) : c.sources.SkinPath())
            << c.sources.gameFolder << " " << (c.file != nullptr ? c.file : "guiskin.yaml");
}

// A manifest naming the sprite or the UI kit gets the built-in extra resources (the kits' shaders,
// the engine's) before its own files, so the main data's ScriptMapper finds them by name; the
// tweens need none, and a manifest writing that file itself keeps its own.
TEST_F(ShaderSourceTest, TheSpriteAndUIKitsBringTheirShaders)
{
    Source("shaders/Base.shader", kBase);
    Source("extra.yaml", "objects:\n  - shader: Base.shader\n");
    Source("main.yaml", "objects:\n  - {class: ScriptMapper}\n");
    struct Case
    {
        const char* kits;
        bool extra;         // the engine's extra resources are built
        bool ownExtra;      // the manifest writes that file from extra.yaml
    };
    const Case cases[] = {
        {"kits: [sprites]\n", true, false},
        {"kits: [ui, tweens]\n", true, false},
        {"kits:\n  - tweens\n", false, false},
        {"kits: []\n", false, false},
        {"", false, false},
        {"kits: [sprites, ui]\n", false, true},
    };
    for (const Case& c : cases)
    {
        std::filesystem::remove_all(DataPath("Data").c_str());
        const std::string manifest =
            Source("build.yaml", std::string(c.kits) + "files:\n" +
                                     (c.ownExtra ? "  - {source: extra.yaml, output: Resources/quarn_builtin_extra}\n" : "") +
                                     "  - {source: main.yaml, output: mainData}\n");
        DataBuilder builder;
        ASSERT_TRUE(builder.BuildAll(manifest, DataPath("Data").c_str())) << c.kits << builder.GetError();
        EXPECT_EQ(c.extra || c.ownExtra, IsFileCreated(DataPath("Data/Resources/quarn_builtin_extra"))) << c.kits;
        const ScriptMapper* mapper = static_cast<ScriptMapper*>(builder.FindBuiltObject("mainData", "ScriptMapper"));
        ASSERT_NE(nullptr, mapper);
        EXPECT_EQ(c.extra, mapper->FindShader("Quarn/Sprite") != nullptr) << c.kits;
        EXPECT_EQ(c.extra, mapper->FindShader("Quarn/UI") != nullptr) << c.kits;
        EXPECT_EQ(c.ownExtra, mapper->FindShader("Base") != nullptr) << c.kits;
    }
}

// A name that is not a kit, a kit named twice or a list that is not one stops the build at its line.
TEST_F(ShaderSourceTest, AKitListNamesOnlyKits)
{
    Source("main.yaml", "objects:\n  - {class: ScriptMapper}\n");
    struct Case
    {
        const char* kits;
        const char* error;   // after "<manifest>:"
    };
    const Case cases[] = {
        {"kits: [sprites, tween]\n", "1: \"tween\" is not a kit: the kits are sprites, ui and tweens"},
        {"kits:\n  - ui\n  - UI\n", "3: \"UI\" is not a kit: the kits are sprites, ui and tweens"},
        {"kits: [ui, sprites, ui]\n", "1: the kit \"ui\" is named twice"},
        {"kits: sprites\n", "1: \"kits\" is a list of kit names, as in kits: [sprites, ui, tweens]"},
        {"kits: [[sprites]]\n", "1: \"?\" is not a kit: the kits are sprites, ui and tweens"},
    };
    for (const Case& c : cases)
    {
        const std::string manifest = Source("build.yaml", std::string(c.kits) + "files:\n  - {source: main.yaml, output: mainData}\n");
        DataBuilder builder;
        EXPECT_FALSE(builder.BuildAll(manifest, DataPath("Data").c_str())) << c.kits;
        EXPECT_EQ(manifest + ":" + c.error, builder.GetError()) << c.kits;
    }
}
