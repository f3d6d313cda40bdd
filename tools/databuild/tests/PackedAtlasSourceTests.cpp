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

#include <cmath>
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
    bool Build(const std::string& text, std::string& error, const std::string& output = "atlas")
    {
        std::ofstream(Path("atlas.yaml")) << text;
        const bool built = m_Builder->BuildFile(Path("atlas.yaml"), output, Path(output.c_str()));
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
std::vector<int> AtlasPixel(const Texture2D& texture, int x, int y)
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
        EXPECT_EQ(colors[i], AtlasPixel(*texture, rect[i][0], rect[i][1])) << i;
        EXPECT_EQ(colors[i], AtlasPixel(*texture, rect[i][0] + rect[i][2] - 1, rect[i][1] + rect[i][3] - 1)) << i;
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
        {"objects:\n  - atlas: A\n    physics: 3d\n    images:\n      - {name: a, size: [4, 4], collider: outline}\n",
         "atlas.yaml:5: collider: an outline is a 2D collider; an atlas of \"physics: 3d\" takes \"box\""},
        {"objects:\n  - atlas: A\n    images:\n      - {name: a, size: [4, 4], colliderBox: [0, 0, 4, 4]}\n",
         "atlas.yaml:4: colliderBox: only an image with \"collider: box\" has a box"},
        {"objects:\n  - atlas: A\n    images:\n      - {name: a, size: [4, 4], collider: box, layers: [{fill: [0, 0, 0, 0]}]}\n",
         "atlas.yaml:4: collider: the image \"a\" has no opaque pixel to fit a box to; give \"colliderBox: [left, top, "
         "width, height]\""},
        {"objects:\n  - atlas: A\n    images:\n      - {name: a, size: [4, 4], collider: outline, colliderPoints: [[0, 0], [1, 1]]}\n",
         "atlas.yaml:4: colliderPoints: expected three or more [x, y] points in pixels"},
        {"objects:\n  - atlas: A\n    physics: 1d\n    images:\n      - {name: a, size: [4, 4]}\n", "atlas.yaml:3: physics"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(Build(c.source, error)) << c.source;
        EXPECT_NE(std::string::npos, error.find(c.message)) << "wanted: " << c.message << "\ngot: " << error;
    }
}

// An atlas's images take a collider: a box given in pixels or fitted to the opaque pixels, an
// outline traced along them, or none; every definition then carries the atlas's physics world, the
// first one (without a collider) too, as a tile map reads its world there. Without any collider the
// definitions carry no collider field at all.
TEST_F(AtlasSourceTest, ImagesTakeCollidersAndTheAtlasItsWorld)
{
    // 10 pixels a unit; each 8 x 8 image is anchored in its middle, (4, 4): pixel (x, y) from the
    // top-left corner is at ((x - 4) / 10, (4 - y) / 10).
    const std::string atlas = "objects:\n"
                              "  - atlas: Walls\n"
                              "    pixelsPerMeter: 10\n"
                              "    images:\n"
                              "      - {name: floor, size: [8, 8], layers: [{fill: '#333333'}]}\n"
                              "      - name: fitted\n"
                              "        size: [8, 8]\n"
                              "        collider: box\n"
                              "        layers: [{fill: [0, 0, 0, 0]}, {roundRect: [2, 0, 4, 6], radius: 0, color: '#ffffff'}]\n"
                              "      - {name: given, size: [8, 8], collider: box, colliderBox: [0, 4, 8, 4], layers: [{fill: '#ffffff'}]}\n"
                              "      - name: traced\n"
                              "        size: [8, 8]\n"
                              "        collider: outline\n"
                              "        layers: [{fill: [0, 0, 0, 0]}, {roundRect: [0, 0, 4, 8], radius: 0, color: '#ffffff'},\n"
                              "                 {roundRect: [0, 4, 8, 4], radius: 0, color: '#ffffff'}]\n"
                              "      - {name: open, size: [8, 8], collider: none, layers: [{fill: '#ffffff'}]}\n";
    std::string error;
    ASSERT_TRUE(Build(atlas, error)) << error;
    MonoBehaviour* catalog = dynamic_cast<MonoBehaviour*>(Built("Walls/SkSpriteCatalog"));
    ASSERT_NE(nullptr, catalog);
    const std::string listing = ObjectListing(*catalog);
    EXPECT_EQ((std::vector<std::string>(5, "1")), Values(listing, "physicsKind")) << "2D, the floor too";
    EXPECT_EQ((std::vector<std::string>{"0", "2", "2", "3", "1"}), Values(listing, "colliderKind"))
        << "not set, box, box, outline (the kit's mesh kind), none";
    // A definition's values between two of its fields, as numbers.
    const auto between = [&](const std::string& text, const std::string& name, const char* from, const char* to,
                             const std::string& field) {
        std::vector<double> out;
        const size_t definition = text.find("name (string) = \"" + name + "\"");
        const size_t begin = text.find(from, definition), stop = text.find(to, begin);
        if (definition == std::string::npos || begin == std::string::npos || stop == std::string::npos)
            return out;
        for (const std::string& value : Values(text.substr(begin, stop - begin), field))
            out.push_back(std::stod(value));
        return out;
    };
    const auto near = [](const std::vector<double>& got, const std::vector<double>& want) {
        bool same = got.size() == want.size();
        for (size_t i = 0; same && i < got.size(); ++i)
            same = std::fabs(got[i] - want[i]) < 1e-6;
        return same;
    };
    const auto points = [&](const std::string& text, const std::string& name, const std::string& field) {
        return between(text, name, "colliderPoints", "colliderTriangles", field);
    };
    // fitted: pixels 2..5 x 0..5, centre (4, 3), half-size (2, 3) pixels, flat.
    EXPECT_TRUE(near(points(listing, "fitted", "x"), {0.0, 0.2})) << listing;
    EXPECT_TRUE(near(points(listing, "fitted", "y"), {0.1, 0.3})) << listing;
    EXPECT_TRUE(near(points(listing, "fitted", "z"), {0.0, 0.0})) << listing;
    // given: [0, 4, 8, 4], the lower half.
    EXPECT_TRUE(near(points(listing, "given", "x"), {0.0, 0.4})) << listing;
    EXPECT_TRUE(near(points(listing, "given", "y"), {-0.2, 0.2})) << listing;
    // traced: one outline, the L of the two rectangles by its six corners (the straight runs'
    // pixels dropped).
    EXPECT_TRUE(points(listing, "traced", "x").empty());
    EXPECT_NE(std::string::npos, listing.find("polygonPaths (SkColliderPath) [1]")) << listing;
    const std::vector<double> xs = between(listing, "traced", "polygonPaths", "edgePaths", "x"),
                              ys = between(listing, "traced", "polygonPaths", "edgePaths", "y");
    ASSERT_EQ(6u, xs.size()) << listing;
    ASSERT_EQ(6u, ys.size()) << listing;
    const double corners[6][2] = {{0, 8}, {0, 0}, {4, 0}, {4, 4}, {8, 4}, {8, 8}};
    for (const auto& corner : corners)
    {
        const double x = (corner[0] - 4) / 10, y = (4 - corner[1]) / 10;
        bool found = false;
        for (size_t i = 0; i < xs.size(); ++i)
            found = found || (std::fabs(xs[i] - x) < 1e-6 && std::fabs(ys[i] - y) < 1e-6);
        EXPECT_TRUE(found) << "corner (" << corner[0] << ", " << corner[1] << ")\n" << listing;
    }
    EXPECT_TRUE(points(listing, "open", "x").empty());
    EXPECT_TRUE(points(listing, "floor", "x").empty());

    // 3D: a box as deep as its smaller side.
    ASSERT_TRUE(Build("objects:\n  - atlas: Crates\n    pixelsPerMeter: 10\n    physics: 3d\n    images:\n"
                      "      - {name: crate, size: [8, 4], collider: box, layers: [{fill: '#ffffff'}]}\n",
                      error, "crates"))
        << error;
    const std::string crates =
        ObjectListing(*dynamic_cast<MonoBehaviour*>(m_Builder->FindBuiltObject("crates", "Crates/SkSpriteCatalog")));
    EXPECT_EQ((std::vector<std::string>{"0"}), Values(crates, "physicsKind"));
    EXPECT_EQ((std::vector<std::string>{"2"}), Values(crates, "colliderKind"));
    EXPECT_TRUE(near(points(crates, "crate", "z"), {0.0, 0.2})) << crates;

    // No collider anywhere: the definitions are as they always were.
    ASSERT_TRUE(Build(kAtlas, error, "plain")) << error;
    const std::string plain =
        ObjectListing(*dynamic_cast<MonoBehaviour*>(m_Builder->FindBuiltObject("plain", "Kit/SkSpriteCatalog")));
    EXPECT_EQ((std::vector<std::string>(3, "0")), Values(plain, "physicsKind"));
    EXPECT_EQ((std::vector<std::string>(3, "0")), Values(plain, "colliderKind"));
    EXPECT_EQ(std::string::npos, plain.find("colliderPoints (vector) [1")) << plain;
}

// A tile map layer that generates colliders over a collection without any collider stops the
// build at the layer's generateCollider; with a collider on the walls it builds.
TEST_F(AtlasSourceTest, ATileMapLayerGeneratingCollidersNeedsSpritesWithColliders)
{
    const auto source = [](const char* wall) {
        return std::string("objects:\n"
                           "  - atlas: Tiles\n"
                           "    images:\n"
                           "      - {name: floor, size: [8, 8], layers: [{fill: '#333333'}]}\n"
                           "      - {name: wall, size: [8, 8]") +
               wall +
               ", layers: [{fill: '#ffffff'}]}\n"
               "  - script: SkTileMapData\n"
               "    id: MapData\n"
               "    fields:\n"
               "      layerRecords:\n"
               "        - {name: floor, layerId: 1, generateCollider: false}\n"
               "        - name: walls\n"
               "          layerId: 2\n"
               "          generateCollider: true\n"
               "  - class: GameObject\n"
               "    name: Map\n"
               "    components:\n"
               "      - class: Transform\n"
               "      - script: SkTileMapBehaviour\n"
               "        fields: {data: MapData, spriteCatalog: Tiles/SkSpriteCatalog, width: 4, height: 4}\n";
    };
    std::string error;
    EXPECT_FALSE(Build(source(""), error));
    EXPECT_EQ(Path("atlas.yaml") +
                  ":13: MapData: the layer \"walls\" has generateCollider: true, but no sprite of \"Tiles/SkSpriteCatalog\" "
                  "(the tile map Map/SkTileMapBehaviour's collection) has a collider: give the atlas images its tiles use "
                  "\"collider: box\" or \"collider: outline\", or set generateCollider: false",
              error);
    EXPECT_TRUE(Build(source(", collider: box"), error)) << error;
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
