#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "core/serialize/tests/SerializeTestSupport.h"
#include "tools/databuild/DataBuilder.h"

using Quarn::GameObject;

namespace
{
class DataBuilderTest : public SerializeTest
{
protected:
    std::string Source(const char* name, const char* text)
    {
        std::string path = DataPath(name).c_str();
        std::ofstream(path) << text;
        return path;
    }
};

const char* kScene =
    "objects:\n"
    "  - class: GameObject\n"
    "    name: Root\n"
    "    components:\n"
    "      - class: Transform\n"
    "        fields: {m_LocalPosition: [1, 2, 3]}\n"
    "  - class: GameObject\n"
    "    name: Child\n"
    "    fields: {m_Layer: 5}\n"
    "    components:\n"
    "      - class: Transform\n"
    "        parent: Root\n"
    "  - class: FieldsObject\n"
    "    id: settings\n"
    "    fields: {m_Int: 42, m_Ref: Child/Transform}\n";
}

// The file the builder writes is read back by the engine's own loader with the hierarchy linked.
TEST_F(DataBuilderTest, BuiltSceneLoadsWithItsHierarchyAndValues)
{
    {
        DataBuilder builder;
        ASSERT_TRUE(builder.BuildFile(Source("scene.yaml", kScene), "level0", DataPath("level0").c_str()))
            << builder.GetError();
    }
    // Path IDs follow the source: Root 1, its transform 2, Child 3, its transform 4, settings 5.
    auto load = [&](int32_t pathID) {
        return m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndFileID("level0", pathID));
    };
    GameObject* root = dynamic_cast<GameObject*>(load(1));
    GameObject* child = dynamic_cast<GameObject*>(load(3));
    FieldsObject* settings = dynamic_cast<FieldsObject*>(load(5));
    ASSERT_TRUE(root && child && settings);
    EXPECT_STREQ(root->GetName(), "Root");
    EXPECT_EQ(child->GetLayer(), 5u);
    EXPECT_TRUE(root->IsSelfActive());
    Transform* rootTransform = root->QueryTransform();
    Transform* childTransform = child->QueryTransform();
    ASSERT_TRUE(rootTransform && childTransform);
    EXPECT_EQ(rootTransform->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(childTransform->GetParent(), rootTransform);
    ASSERT_EQ(rootTransform->GetChildrenCount(), 1);
    EXPECT_EQ(rootTransform->GetChild(0), childTransform);
    EXPECT_EQ(settings->m_Int, 42);
    EXPECT_EQ(settings->m_Ref.GetInstanceID(), childTransform->GetInstanceID());
}

TEST_F(DataBuilderTest, ReferencesIntoEarlierFilesBecomeExternalReferences)
{
    DataBuilder builder;
    ASSERT_TRUE(builder.BuildFile(Source("assets.yaml", "objects:\n  - {class: SmallObject, id: a, fields: {m_Value: 7}}\n"),
                                  "sharedassets0.assets", DataPath("sharedassets0.assets").c_str()))
        << builder.GetError();
    ASSERT_TRUE(builder.BuildFile(
        Source("level.yaml", "objects:\n  - {class: SmallObject, id: b, fields: {m_Next: {file: sharedassets0.assets, id: a}}}\n"),
        "level0", DataPath("level0").c_str()))
        << builder.GetError();
    EngineString bytes;
    ASSERT_TRUE(ReadFileToString(bytes, DataPath("level0")));
    EXPECT_NE(std::string(bytes.c_str(), bytes.size()).find("sharedassets0.assets"), std::string::npos);
}

TEST_F(DataBuilderTest, BadSourcesStopTheBuildNamingFileLineAndProblem)
{
    struct Case
    {
        const char* source;
        const char* error;   // after "<path>:"
    };
    const Case cases[] = {
        {"objects:\n  - class: Nothing\n", "2: unknown class \"Nothing\""},
        {"objects:\n  - class: SmallObject\n    id: a\n    fields: {m_Valu: 1}\n", "4: a: m_Valu: unknown field of SmallObject"},
        {"objects:\n  - class: SmallObject\n    id: a\n    fields:\n      m_Value: text\n",
         "5: a: m_Value: expected an integer, found \"text\""},
        {"objects:\n  - {class: SmallObject, id: a, fields: {m_Next: b}}\n",
         "2: a: m_Next: no object with id \"b\" in this file"},
        {"objects:\n  - {class: SmallObject, id: a}\n  - {class: SmallObject, id: a}\n", "3: the id \"a\" is used twice"},
        {"objects:\n  - class: GameObject\n    name: G\n    components:\n      - class: GameObject\n",
         "5: \"GameObject\" is not a component"},
        {"objects:\n  - class: GameObject\n    name: G\n    components:\n      - {class: Transform, parent: H}\n",
         "5: no game object \"H\" in this file"},
        {"objects:\n  - class: GameObject\n    name: G\n    fields: {m_Component: []}\n",
         "4: G: m_Component is filled by the builder; use \"components\" and \"parent\""},
        {"objects:\n  - class: GameObject\n    name: G\n    fields:\n      m_Layer: 32\n",
         "5: G: m_Layer: A game object can only be in one layer. The layer needs to be in the range [0...31]"},
        {"objects: [\n", "2: end of sequence flow not found"},
        {"things: []\n", "1: unknown key \"things\""},
    };
    for (const Case& c : cases)
    {
        DataBuilder builder;
        std::string path = Source("bad.yaml", c.source);
        EXPECT_FALSE(builder.BuildFile(path, "level0", DataPath("level0").c_str())) << c.source;
        EXPECT_EQ(builder.GetError(), path + ":" + c.error) << c.source;
        EXPECT_FALSE(IsFileCreated(DataPath("level0"))) << c.source;
    }
}

// A failing file leaves the data folder as it was: no file of the build is moved in.
TEST_F(DataBuilderTest, AFailingBuildLeavesTheDataFolderUntouched)
{
    Source("good.yaml", "objects:\n  - {class: SmallObject, id: a}\n");
    Source("bad.yaml", "objects:\n  - {class: Nothing}\n");
    std::string manifest = Source("build.yaml",
                                  "files:\n  - {source: good.yaml, output: mainData}\n  - {source: bad.yaml, output: level0}\n");
    std::string data = DataPath("Data").c_str();
    DataBuilder builder;
    EXPECT_FALSE(builder.BuildAll(manifest, data));
    EXPECT_FALSE(IsFileCreated(DataPath("Data/mainData")));
    EXPECT_FALSE(IsDirectoryCreated(DataPath("Data.staging")));

    Source("bad.yaml", "objects:\n  - {class: SmallObject, id: b}\n");
    DataBuilder second;
    EXPECT_TRUE(second.BuildAll(manifest, data)) << second.GetError();
    EXPECT_TRUE(IsFileCreated(DataPath("Data/mainData")));
    EXPECT_TRUE(IsFileCreated(DataPath("Data/level0")));
}

// Launch images are drawn into PNG files of the bundle folder (the data folder's parent); a name
// that is not a plain "*.png" file name is refused before anything is written.
TEST_F(DataBuilderTest, LaunchImagesArePNGFilesBesideTheDataFolder)
{
    Source("good.yaml", "objects:\n  - {class: SmallObject, id: a}\n");
    std::string manifest = Source("build.yaml",
                                  "launchImages:\n"
                                  "  - name: Default.png\n"
                                  "    image: {size: [4, 6], layers: [{fill: [1, 0, 0]}]}\n"
                                  "files:\n  - {source: good.yaml, output: mainData}\n");
    DataBuilder builder;
    ASSERT_TRUE(builder.BuildAll(manifest, DataPath("Data").c_str())) << builder.GetError();
    std::ifstream png(DataPath("Default.png").c_str(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // Width and height, big-endian, in the header chunk.
    EXPECT_EQ((unsigned char)bytes[19], 4);
    EXPECT_EQ((unsigned char)bytes[23], 6);

    for (const char* name : {"../Default.png", "Default.jpg", ".png"})
    {
        std::string bad = Source("bad.yaml", (std::string("launchImages:\n  - name: \"") + name +
                                              "\"\n    image: {size: [4, 4], layers: []}\n"
                                              "files:\n  - {source: good.yaml, output: level0}\n")
                                                 .c_str());
        DataBuilder refusing;
        EXPECT_FALSE(refusing.BuildAll(bad, DataPath("Data").c_str())) << name;
        EXPECT_NE(refusing.GetError().find("a launch image's name is a plain \"*.png\" file name"), std::string::npos)
            << refusing.GetError();
        EXPECT_FALSE(IsFileCreated(DataPath("Data/level0"))) << name;
    }
}
