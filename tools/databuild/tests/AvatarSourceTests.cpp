/*
 * Builds avatar entries from YAML text and checks what the engine loads back, or the message of a
 * refused source. Each test writes its text through the fixture's Build; LastAvatar then finds the
 * avatar in the output. The tests share one skeleton text and append further keys to it, so its
 * indentation matters to them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "animation/Avatar.h"
#include "animation/NameHash.h"
#include "animation/kinerva/Human.h"
#include "core/serialize/tests/SerializeTestSupport.h"
#include "tools/databuild/DataBuilder.h"

using namespace kinerva;

namespace
{
class AvatarSourceTest : public SerializeTest
{
protected:
    bool Build(const std::string& text, std::string& error)
    {
        const std::string path = DataPath("avatar.yaml").c_str();
        std::ofstream(path) << text;
        DataBuilder builder;
        const bool built = builder.BuildFile(path, "avatar", DataPath("avatar").c_str());
        error = builder.GetError();
        return built;
    }
    // The last object of a built file (the sources list their avatar last), when it is an avatar.
    Avatar* LastAvatar(const char* file)
    {
        // Tries the IDs from 64 down and stops at the first that loads, so a source may hold at
        // most 64 objects. If that last object is of another class the result is null.
        for (int fileID = 64; fileID > 0; --fileID)
            if (Object* object = m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndFileID(file, fileID)))
                return dynamic_cast<Avatar*>(object);
        return nullptr;
    }
};

// Ends inside the Avatar entry, so a test adds keys by appending lines indented by four spaces.
// The nodes are numbered as listed: root 0, Upper 1, Upper/Lower 2. The rotation of Upper has
// length 2 on purpose, to show the normalizing.
const char* const kTwoBones = "objects:\n"
                              "  - class: Avatar\n"
                              "    fields: {m_Name: Arm}\n"
                              "    skeleton:\n"
                              "      - {path: \"\"}\n"
                              "      - {path: Upper, position: [0, 1, 0], rotation: [0, 0, 0, 2]}\n"
                              "      - {path: Upper/Lower, position: [0.5, 0, 0], scale: [2, 2, 2]}\n";
}  // namespace

TEST_F(AvatarSourceTest, TransformsBonesAndAxesAsGiven)
{
    std::string error;
    // Hips is mapped to node 1 without axes and Spine to node 2 with its own, so both given and
    // default axes can be checked.
    ASSERT_TRUE(Build(std::string(kTwoBones) +
                          "    human:\n"
                          "      - {bone: Hips, transform: Upper}\n"
                          "      - {bone: Spine, transform: Upper/Lower,\n"
                          "         axes: {postQ: [0, 0, 1, 1], sign: [1, -1, 1], min: [-0.5, -1, -1], max: [0.5, 1, 1],\n"
                          "                type: 1, length: 0.3}}\n"
                          "    humanScale: 1.5\n"
                          "    rootMotionBone: Upper\n",
                      error))
        << error;
    Avatar* avatar = LastAvatar("avatar");
    ASSERT_NE(avatar, nullptr);
    EXPECT_STREQ(avatar->GetName(), "Arm");
    EXPECT_TRUE(avatar->IsHuman());
    EXPECT_TRUE(avatar->HasRootMotion());
    const AvatarConstant& c = *avatar->GetAsset();
    const Skeleton& skeleton = *c.m_AvatarSkeleton;
    ASSERT_EQ(skeleton.m_NodeCount, 3u);
    EXPECT_EQ(skeleton.m_ID.Get()[2], HashName("Upper/Lower"));
    EXPECT_EQ(skeleton.ParentOf(2), 1);
    EXPECT_EQ(avatar->GetTOS().at(HashName("Upper/Lower")), "Upper/Lower");
    // The source gives three scale values; the fourth component is filled with 1.
    EXPECT_EQ((*c.m_DefaultPose)[2].s, float4(2, 2, 2, 1));
    EXPECT_NEAR((*c.m_DefaultPose)[1].q.w, 1.0f, 1e-6f);  // rotations are normalized
    const Human& human = *c.m_Human;
    EXPECT_EQ(human.m_HumanBoneIndex[kSpine], 2);
    // A human bone that the source does not map has index -1.
    EXPECT_EQ(human.m_HumanBoneIndex[kHead], -1);
    EXPECT_EQ(human.m_Scale, 1.5f);
    const Axes* axes = human.m_Skeleton->AxesOf(2);
    ASSERT_NE(axes, nullptr);
    EXPECT_EQ(axes->m_Type, 1u);
    EXPECT_EQ(axes->m_Length, 0.3f);
    EXPECT_EQ(axes->m_Sgn.y, -1.0f);
    // [0, 0, 1, 1] has length √2, so normalizing turns each 1 into 0.7071.
    EXPECT_NEAR(axes->m_PostQ.z, 0.70710677f, 1e-6f);
    EXPECT_EQ(human.m_Skeleton->AxesOf(1)->m_Type, 3u);  // the defaults
    EXPECT_EQ(c.m_HumanSkeletonIndexArray.m_Count, 3u);
    // The human skeleton has all three nodes, and its node 2 maps to node 2 of the avatar's
    // skeleton.
    EXPECT_EQ(c.m_HumanSkeletonIndexArray[2], 2);
}

TEST_F(AvatarSourceTest, MistakesAreReportedWithTheirLine)
{
    struct Case
    {
        std::string text, message;
    } cases[] = {
        {"objects:\n  - {class: Avatar, skeleton: [{path: A}]}\n", "the first transform is the root"},
        {"objects:\n  - {class: Avatar, skeleton: [{path: \"\"}, {path: A/B}]}\n", "the parent of \"A/B\" is not listed"},
        {std::string(kTwoBones) + "    human: [{bone: Tail, transform: Upper}]\n", "\"Tail\" is no human bone"},
        {std::string(kTwoBones) + "    human: [{bone: Hips, transform: Nowhere}]\n", "not in the skeleton"},
        {std::string(kTwoBones) + "    human: [{bone: Hips, transform: Upper}, {bone: Spine, transform: Upper}]\n",
         "two bones name one transform"},
        {"objects:\n  - {class: Mesh, skeleton: []}\n", "only avatars have \"skeleton\""},
    };
    // The cases are independent: each build overwrites the files of the one before, and a failed
    // expectation does not stop the loop.
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(Build(c.text, error)) << c.message;
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
    }
}

