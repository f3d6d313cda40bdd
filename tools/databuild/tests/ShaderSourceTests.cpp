#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/serialize/tests/SerializeTestSupport.h"
#include "gfx/shader/ScriptMapper.h"
#include "gfx/shader/Shader.h"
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

// The soft shadows' blur shaders are written into the built-in resources at their fixed local
// IDs, and a later file's ScriptMapper finds them by the names their texts declare.
TEST_F(ShaderSourceTest, TheShadowBlursSitAtTheirBuiltInIDsAndTheMapperFindsThemByName)
{
    DataBuilder builder;
    ASSERT_TRUE(builder.BuildDefaultResources(DataPath("defaults").c_str(), QUARN_PROJECT_SOURCE_DIR "/data/shaders"))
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
