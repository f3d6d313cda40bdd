#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "animation/AnimationClip.h"
#include "core/serialize/tests/SerializeTestSupport.h"
#include "tools/databuild/DataBuilder.h"

namespace
{
class ClipSourceTest : public SerializeTest
{
protected:
    bool Build(const char* text, std::string& error)
    {
        const std::string path = DataPath("clip.yaml").c_str();
        std::ofstream(path) << text;
        DataBuilder builder;
        const bool built = builder.BuildFile(path, "clip", DataPath("clip").c_str());
        error = builder.GetError();
        return built;
    }
};
}  // namespace

TEST_F(ClipSourceTest, AClipSourceIsBuiltThroughTheClipsOperations)
{
    std::string error;
    ASSERT_TRUE(Build("objects:\n"
                      "  - class: AnimationClip\n"
                      "    fields: {m_Name: Wave}\n"
                      "    sampleRate: 30\n"
                      "    wrapMode: 2\n"
                      "    compressed: true\n"
                      "    bounds: {center: [0, 1, 0], extent: [1, 2, 3]}\n"
                      "    rotation: [{path: Arm, keys: [[0, 0, 0, 0, 1], [1, 0, 0.7071, 0, 0.7071]]}]\n"
                      "    position: [{path: Arm, keys: [[0, 0, 0, 0], [2, 0, 2, 0]]}]\n"
                      "    float: [{path: '', attribute: m_Enabled, classID: 23, keys: [[0, 1], [1, 0]]}]\n"
                      "    events: [{time: 0.5, functionName: Step, data: left}, {time: 0, functionName: Begin}]\n",
                      error))
        << error;
    AnimationClip* clip = dynamic_cast<AnimationClip*>(
        m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndFileID("clip", 1)));
    ASSERT_NE(nullptr, clip);
    EXPECT_STREQ("Wave", clip->GetName());
    EXPECT_EQ(30.0f, clip->GetSampleRate());
    EXPECT_EQ(2, clip->GetWrapMode());
    EXPECT_TRUE(clip->GetCompressed());
    EXPECT_EQ(Vector3f(1, 2, 3), clip->GetBounds().m_Extent);
    ASSERT_EQ(1u, clip->GetRotationCurves().size());
    const AnimationCurveQuat& rotation = clip->GetRotationCurves()[0].curve;
    ASSERT_EQ(2, rotation.GetKeyCount());
    EXPECT_NEAR(0.7071f, rotation.GetKey(1).value.y, 0.003f);  // packed when written
    EXPECT_EQ(2.0f, clip->GetRange().second);
    ASSERT_EQ(2u, clip->GetEvents().size());
    EXPECT_EQ("Begin", clip->GetEvents()[0].functionName);
    EXPECT_EQ("left", clip->GetEvents()[1].data);
    ASSERT_EQ(1u, clip->GetFloatCurves().size());
    EXPECT_EQ(23, clip->GetFloatCurves()[0].classID);
}

TEST_F(ClipSourceTest, BadKeysStopTheBuildAtTheirLine)
{
    std::string error;
    EXPECT_FALSE(Build("objects:\n"
                       "  - class: AnimationClip\n"
                       "    position:\n"
                       "      - {path: Arm, keys: [[0, 1, 2]]}\n",
                       error));
    EXPECT_NE(std::string::npos, error.find("clip.yaml:4: expected keys of 4 numbers (time first)")) << error;
    EXPECT_FALSE(Build("objects:\n"
                       "  - class: Mesh\n"
                       "    events: []\n",
                       error));
    EXPECT_NE(std::string::npos, error.find("only animation clips have \"events\"")) << error;
}
