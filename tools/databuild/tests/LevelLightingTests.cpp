/*
 * Builds small data files and checks the lighting content the builder supplies by itself: the
 * managers added to level files and the soft spot cookie in the built-in resources. Level files
 * are loaded back through the fixture's manager by path ID, so the checks depend on the order in
 * which objects are numbered. The cookie is looked at in the builder's memory, and only its class
 * is checked in the written file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>
#include <string>

#include "core/serialize/SerializedFile.h"
#include "core/serialize/tests/SerializeTestSupport.h"
#include "gfx/image/ImageBuffer.h"
#include "gfx/image/TextureFormat.h"
#include "textures/ImageCodecs.h"
#include "textures/LightmapSettings.h"
#include "textures/Texture2D.h"
#include "render/halo/HaloManager.h"
#include "render/lights/RenderSettings.h"
#include "tools/databuild/DataBuilder.h"
#include "tools/databuild/LevelLighting.h"

namespace
{
class LevelLightingTest : public SerializeTest
{
protected:
    std::string Source(const char* name, const char* text)
    {
        // The temporary stream closes with this statement, so the builder finds a complete file.
        std::string path = DataPath(name).c_str();
        std::ofstream(path) << text;
        return path;
    }
    Object* Load(const char* file, int32_t pathID)
    {
        // Gives null when the file has no object under that ID, which the tests use to show that
        // nothing more was added.
        return m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndFileID(file, pathID));
    }
};
}  // namespace

TEST_F(LevelLightingTest, EveryLevelCarriesItsLightingManagers)
{
    {
        // The inner block destroys the builder before the written files are loaded, so the checks
        // below see what was stored.
        DataBuilder builder;
        const std::string plain = Source("plain.yaml", "objects:\n  - class: GameObject\n    name: A\n");
        // The same source is built again as mainData further down; only the output name differs,
        // so it alone decides whether the managers are added.
        ASSERT_TRUE(builder.BuildFile(plain, "level0", DataPath("level0").c_str())) << builder.GetError();
        ASSERT_TRUE(builder.BuildFile(Source("fog.yaml", "objects:\n  - class: RenderSettings\n    fields: {m_Fog: true}\n"),
                                      "level1", DataPath("level1").c_str()))
            << builder.GetError();
        ASSERT_TRUE(builder.BuildFile(plain, "mainData", DataPath("mainData").c_str())) << builder.GetError();
    }
    // After the source's game object: the three managers with their defaults.
    RenderSettings* settings = dynamic_cast<RenderSettings*>(Load("level0", 2));
    ASSERT_NE(nullptr, settings);
    EXPECT_FALSE(settings->GetUseFog());
    EXPECT_EQ(ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f), settings->GetAmbientLight());
    LightmapSettings* lightmaps = dynamic_cast<LightmapSettings*>(Load("level0", 3));
    ASSERT_NE(nullptr, lightmaps);
    EXPECT_EQ(1, lightmaps->GetLightmapsMode());
    EXPECT_NE(nullptr, dynamic_cast<HaloManager*>(Load("level0", 4)));

    // The source's own RenderSettings is kept; only the missing manager is added.
    RenderSettings* fog = dynamic_cast<RenderSettings*>(Load("level1", 1));
    ASSERT_NE(nullptr, fog);
    EXPECT_TRUE(fog->GetUseFog());
    EXPECT_NE(nullptr, dynamic_cast<LightmapSettings*>(Load("level1", 2)));
    EXPECT_NE(nullptr, dynamic_cast<HaloManager*>(Load("level1", 3)));
    EXPECT_EQ(nullptr, Load("level1", 4));

    // The source's one object takes ID 1, so an added manager would have appeared here.
    EXPECT_EQ(nullptr, Load("mainData", 2)) << "not a level";
    // A level name is "level" followed by digits and nothing else.
    EXPECT_FALSE(IsLevelOutputName("level"));
    EXPECT_FALSE(IsLevelOutputName("level1b"));
    EXPECT_TRUE(IsLevelOutputName("level12"));
}

TEST_F(LevelLightingTest, TheBuiltInResourcesHoldTheSoftSpotCookie)
{
    DataBuilder builder;
    ASSERT_TRUE(builder.BuildDefaultResources(DataPath("defaults").c_str())) << builder.GetError();
    // Stored under its local ID as a Texture2D (reading it back would upload it to a device).
    m_Manager->Lock();
    SerializedFile* file = m_Manager->GetSerializedFile(DataPath("defaults"));
    ASSERT_NE(nullptr, file);
    EXPECT_EQ(Texture2D::kClassID, file->GetClassIDOfPathID(kSoftSpotCookieLocalID));
    m_Manager->Unlock();

    Texture2D* cookie = dynamic_cast<Texture2D*>(builder.FindBuiltObject(DataBuilder::kDefaultResourcesName, "Soft.psd"));
    ASSERT_NE(nullptr, cookie);
    EXPECT_STREQ("Soft.psd", cookie->GetName());
    EXPECT_EQ(16, cookie->PixelDataWidth());
    EXPECT_EQ(16, cookie->PixelDataHeight());
    const UInt8* alpha = cookie->GetRawImageData();
    ASSERT_NE(nullptr, alpha);
    // The data is one byte per texel, addressed as row * 16 + column, so this is row 8, column 8.
    // The checks below follow row 8 outwards: column 4 has to be darker but not zero, and column 0
    // fully dark.
    EXPECT_GT(alpha[8 * 16 + 8], 200) << "bright in the middle";
    EXPECT_EQ(0, alpha[0]) << "dark in the corner";
    EXPECT_EQ(0, alpha[8 * 16 + 0]) << "dark at the border";
    EXPECT_GT(alpha[8 * 16 + 8], alpha[8 * 16 + 4]) << "falling off softly";
    EXPECT_GT(alpha[8 * 16 + 4], 0);

    // The cookie as a picture, eight pixels per texel, under the build folder.
    std::vector<UInt8> rgba(128 * 128 * 4);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            // Row y is written to row 127 - y, turning the picture over. Dividing by 8 repeats
            // each texel: x from 64 to 71 all read column 8.
            UInt8* p = &rgba[((127 - y) * 128 + x) * 4];
            p[0] = p[1] = p[2] = alpha[(y / 8) * 16 + x / 8];
            p[3] = 255;
        }
    const std::string frames = std::string(QUARN_DATABUILD_FIXTURE_DIR) + "/../test-frames";
    // Has to exist before the PNG is written; a folder that is already there is no error.
    std::filesystem::create_directories(frames);
    EXPECT_TRUE(WritePNGFile(ImageView(128, 128, 128 * 4, kTexFormatRGBA32, rgba.data()),
                             EngineString((frames + "/SoftSpotCookie.png").c_str())));
}
