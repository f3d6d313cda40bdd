// Atlas entries: images drawn, packed with the engine's packer and described as the sprite kit's
// collection, built through the scripting host with the engine's built-in extra shaders. (The file's
// name places these tests after the ones whose tear-down deletes every object and before the
// script component tests, which load a second MonoManager, when the whole executable runs at
// once: the host's manager and assemblies must stay as started.)

// g++ 12 under AddressSanitizer reports the std::function inside std::regex's compiled states as
// maybe used uninitialised where libstdc++ moves a state into its vector; every state is built
// before it is moved, so the compiler is wrong there. The report's location lies in the standard
// headers, so the whole file, headers included, is the scope that silences it.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "core/GameObject.h"
#include "core/serialize/PathNamePersistentManager.h"
#include "core/serialize/TypeTreeDumper.h"
#include "core/serialize/MemoryCacheObjectData.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "foundation/File.h"
#include "foundation/tests/TempDirectory.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/material/Material.h"
#include "gfx/shader/Shader.h"
#include "gfx/tests/TestFrames.h"
#include "textures/Texture2D.h"
#include "scripting/MonoBehaviour.h"
#include "tools/databuild/DataBuilder.h"
#include "tools/databuild/ScriptHost.h"
#include "tools/databuild/tests/TestEnvironment.h"

namespace
{
class AtlasSourceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(TestScriptHost().Start(TestScriptAssemblies(), error)) << error;
        SetBaseDirectory(EngineString(m_Data.Path().c_str()));
        m_Manager = new PathNamePersistentManager();
        m_Builder = std::make_unique<DataBuilder>(&TestScriptHost());
        ASSERT_TRUE(m_Builder->BuildFile(std::string(QUARN_PROJECT_SOURCE_DIR) + "/builtin/builtinExtra.yaml",
                                         "Resources/quarn_builtin_extra", Path("extra")))
            << m_Builder->GetError();
    }
    void TearDown() override
    {
        m_Builder.reset();
        DestroyPersistentManager();
        ClearBaseDirectory();
    }
    bool Build(const std::string& text, std::string& error)
    {
        std::ofstream(Path("atlas.yaml")) << text;
        const bool built = m_Builder->BuildFile(Path("atlas.yaml"), "atlas", Path("atlas"));
        error = m_Builder->GetError();
        return built;
    }
    std::string Path(const char* name) const { return (m_Data / name).c_str(); }
    Object* Built(const char* id) const { return m_Builder->FindBuiltObject("atlas", id); }


    TempDirectory m_Data;
    PathNamePersistentManager* m_Manager = nullptr;
    std::unique_ptr<DataBuilder> m_Builder;
};

// Every value of a field of the listing, in order ("name (type) = value" lines).
std::vector<std::string> Values(const std::string& listing, const std::string& field)
{
    std::vector<std::string> out;
    const std::regex line("(^|\n) *" + field + " \\([^)]*\\) = ([^\n]*)");
    for (auto it = std::sregex_iterator(listing.begin(), listing.end(), line); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[2]);
    return out;
}

// A pixel counted from the top-left corner, as A R G B (the order of the colours below).
std::vector<int> Pixel(const Texture2D& texture, int x, int y)
{
    const UInt8* p = texture.GetRawImageData() + ((size_t)(texture.PixelDataHeight() - 1 - y) * texture.PixelDataWidth() + x) * 4;
    return {p[3], p[0], p[1], p[2]};
}

const char* const kAtlas = "objects:\n"
                           "  - atlas: Kit\n"
                           "    pixelsPerMeter: 10\n"
                           "    padding: 2\n"
                           "    readable: false\n"
                           "    images:\n"
                           "      - {name: wide, size: [40, 10], layers: [{fill: '#ff0000'}]}\n"
                           "      - {name: small, size: [8, 8], anchor: [0, 8], layers: [{fill: '#00ff00'}]}\n"
                           "      - {name: odd, size: [31, 21], layers: [{fill: '#0000ff80'}]}\n";
}  // namespace

TEST_F(AtlasSourceTest, ImagesArePackedAndDescribedAsTheKitsCollection)
{
    std::string error;
    ASSERT_TRUE(Build(kAtlas, error)) << error;

    Texture2D* texture = dynamic_cast<Texture2D*>(Built("Kit/Texture"));
    ASSERT_NE(nullptr, texture);
    EXPECT_STREQ("Kit", texture->GetName());
    EXPECT_EQ(kTexFormatRGBA32, texture->GetTextureFormat()) << "stored as the player uploads it";
    EXPECT_FALSE(texture->HasMipChain());
    EXPECT_EQ(1, texture->GetSettings().m_WrapMode);
    EXPECT_FALSE(texture->IsReadable());
    const int W = texture->PixelDataWidth(), H = texture->PixelDataHeight();

    // The atlas as RGBA, top row first, to look at.
    TestFrame frame;
    frame.width = W;
    frame.height = H;
    for (int i = 0; i < W * H; ++i)
    {
        const UInt8* p = texture->GetRawImageData() + (size_t)i * 4;
        frame.rgba.insert(frame.rgba.end(), {p[0], p[1], p[2], p[3]});
    }
    EXPECT_NE("", WriteTestFrame(frame, "databuild-atlas"));

    Material* material = dynamic_cast<Material*>(Built("Kit/Material"));
    ASSERT_NE(nullptr, material);
    EXPECT_EQ(m_Builder->FindBuiltObject("Resources/quarn_builtin_extra", "Quarn/Sprite"), (Object*)material->GetShader());
    EXPECT_EQ((Object*)texture, material->GetTexture(FastPropertyName("_MainTex")));
    const auto& texEnvs = material->GetSavedProperties().m_TexEnvs;
    ASSERT_EQ(1u, texEnvs.size());
    EXPECT_EQ(Vector2f(1, 1), texEnvs.begin()->second.m_Scale) << "the whole atlas, not its corner texel";
    EXPECT_EQ(Vector2f(0, 0), texEnvs.begin()->second.m_Offset);

    GameObject* owner = dynamic_cast<GameObject*>(Built("Kit"));
    MonoBehaviour* catalog = dynamic_cast<MonoBehaviour*>(Built("Kit/SkSpriteCatalog"));
    ASSERT_NE(nullptr, owner);
    ASSERT_NE(nullptr, catalog);
    EXPECT_EQ(owner, catalog->GetGameObjectPtr());
    EXPECT_EQ("SkSpriteCatalog", std::string(catalog->GetScriptClassName().c_str()));

    const std::string listing = ObjectListing(*catalog);
    const std::string materialRef = "{" + std::to_string(material->GetInstanceID()) + ", 0}";
    const std::string textureRef = "{" + std::to_string(texture->GetInstanceID()) + ", 0}";
    EXPECT_EQ((std::vector<std::string>{"\"Kit\""}), Values(listing, "collectionName"));
    EXPECT_EQ((std::vector<std::string>{"3"}), Values(listing, "version"));
    EXPECT_EQ((std::vector<std::string>{"2"}), Values(listing, "orthoSizeReciprocal"));
    EXPECT_EQ((std::vector<std::string>{"5"}), Values(listing, "designHalfHeight"));
    EXPECT_EQ((std::vector<std::string>{materialRef}), Values(listing, "builtMaterial"));
    EXPECT_EQ((std::vector<std::string>(3, materialRef)), Values(listing, "material"));
    EXPECT_NE(std::string::npos, listing.find("materials (vector) [1]\n    data (PPtr<$Material>) = " + materialRef)) << listing;
    EXPECT_NE(std::string::npos, listing.find("textures (vector) [1]\n    data (PPtr<$Texture>) = " + textureRef)) << listing;
    ASSERT_EQ((std::vector<std::string>{"\"wide\"", "\"small\"", "\"odd\""}), Values(listing, "name"));

    // Each packed rectangle (from the top-left) has its image's size and colour, inside the atlas
    // and the padding away from the others; its texture coordinates are the kit's.
    const std::vector<std::string> xs = Values(listing, "packedX"), ys = Values(listing, "packedY"),
                                   ws = Values(listing, "packedWidth"), hs = Values(listing, "packedHeight");
    const std::vector<std::string> us = Values(listing, "x"), vs = Values(listing, "y");
    ASSERT_EQ(3u, xs.size());
    const int sizes[3][2] = {{40, 10}, {8, 8}, {31, 21}};
    const std::vector<int> colors[3] = {{255, 255, 0, 0}, {255, 0, 255, 0}, {128, 0, 0, 255}};
    int rect[3][4];
    for (int i = 0; i < 3; ++i)
    {
        rect[i][0] = std::stoi(xs[i]), rect[i][1] = std::stoi(ys[i]), rect[i][2] = std::stoi(ws[i]), rect[i][3] = std::stoi(hs[i]);
        EXPECT_EQ(sizes[i][0], rect[i][2]);
        EXPECT_EQ(sizes[i][1], rect[i][3]);
        EXPECT_TRUE(rect[i][0] >= 0 && rect[i][1] >= 0 && rect[i][0] + rect[i][2] <= W && rect[i][1] + rect[i][3] <= H);
        EXPECT_EQ(colors[i], Pixel(*texture, rect[i][0], rect[i][1])) << i;
        EXPECT_EQ(colors[i], Pixel(*texture, rect[i][0] + rect[i][2] - 1, rect[i][1] + rect[i][3] - 1)) << i;
        for (int j = 0; j < i; ++j)
        {
            const bool apart = rect[i][0] >= rect[j][0] + rect[j][2] + 2 || rect[j][0] >= rect[i][0] + rect[i][2] + 2 ||
                               rect[i][1] >= rect[j][1] + rect[j][3] + 2 || rect[j][1] >= rect[i][1] + rect[i][3] + 2;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
        // The definition's values list x / y as: bounds (2), fullBounds (2), positions (4), uvs (4).
        const size_t uv = (size_t)i * 13 + 8;
        EXPECT_NEAR((rect[i][0] + 0.001) / W, std::stod(us[uv]), 1e-6) << i;
        EXPECT_NEAR(1.0 - (rect[i][1] + rect[i][3] + 0.001) / H, std::stod(vs[uv]), 1e-6) << i;
        EXPECT_NEAR((rect[i][0] + rect[i][2] - 0.001) / W, std::stod(us[uv + 3]), 1e-6) << i;
        EXPECT_NEAR(1.0 - (rect[i][1] - 0.001) / H, std::stod(vs[uv + 3]), 1e-6) << i;
    }
    // Quads at 0.1 units a pixel around the anchor: the centre (whole pixels) by default, the
    // bottom-left corner for "small".
    const auto position = [&](int definition, int corner) {
        const size_t at = (size_t)definition * 13 + 4 + (size_t)corner;
        return std::make_pair(std::stod(us[at]), std::stod(vs[at]));
    };
    EXPECT_NEAR(-2.0, position(0, 0).first, 1e-6);
    EXPECT_NEAR(0.5, position(0, 3).second, 1e-6);
    EXPECT_NEAR(0.0, position(1, 0).first, 1e-6);
    EXPECT_NEAR(0.0, position(1, 0).second, 1e-6);
    EXPECT_NEAR(0.8, position(1, 3).first, 1e-6);
    EXPECT_NEAR(-1.5, position(2, 0).first, 1e-6);
    EXPECT_NEAR(-1.1, position(2, 0).second, 1e-6);
    EXPECT_NEAR(1.6, position(2, 3).first, 1e-6);
}

TEST_F(AtlasSourceTest, BadAtlasEntriesStopTheBuildAtTheirLine)
{
    struct Case
    {
        std::string source;
        std::string message;
    };
    const Case cases[] = {
        {"objects:\n  - atlas: A\n    images:\n      - {size: [4, 4]}\n", "atlas.yaml:4: an atlas image needs a \"name\""},
        {"objects:\n  - atlas: A\n    images:\n      - {name: a, size: [4, 4]}\n      - {name: a, size: [4, 4]}\n",
         "atlas.yaml:5: the image name \"a\" is used twice"},
        {"objects:\n  - atlas: A\n    maxSize: 32\n    images:\n      - {name: a, size: [40, 4]}\n",
         "atlas.yaml:5: images: they do not fit an atlas of 32 x 32 pixels"},
        {"objects:\n  - atlas: A\n    pading: 2\n    images: []\n", "atlas.yaml:3: unknown key \"pading\" in an atlas"},
        {"objects:\n  - atlas: A\n    orthoSize: 5\n    images:\n      - {name: a, size: [4, 4]}\n",
         "atlas.yaml:2: atlas: \"orthoSize\" and \"targetHeight\" go together"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(Build(c.source, error)) << c.source;
        EXPECT_NE(std::string::npos, error.find(c.message)) << "wanted: " << c.message << "\ngot: " << error;
    }
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
