#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/ClassRegistry.h"
#include "core/GameManager.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "core/serialize/tests/SerializeTestSupport.h"
#include "player/TimeManager.h"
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

// A bare id that the file does not have names the object of a file built before it (the scenes of a
// game share what one declares), written as the same external reference as the {file, id} form; the
// file's own object of the id comes first, and an id that two earlier files have is refused with both
// forms to write.
TEST_F(DataBuilderTest, BareIdsNameTheObjectsOfEarlierFiles)
{
    DataBuilder builder;
    ASSERT_TRUE(builder.BuildFile(Source("assets.yaml", "objects:\n  - {class: SmallObject, id: a, fields: {m_Value: 7}}\n"
                                                        "  - {class: SmallObject, id: twice}\n"),
                                  "sharedassets0.assets", DataPath("sharedassets0.assets").c_str()))
        << builder.GetError();
    ASSERT_TRUE(builder.BuildFile(Source("more.yaml", "objects:\n  - {class: SmallObject, id: twice}\n"), "more.assets",
                                  DataPath("more.assets").c_str()))
        << builder.GetError();
    ASSERT_TRUE(builder.BuildFile(Source("level.yaml", "objects:\n  - {class: SmallObject, id: b, fields: {m_Next: a}}\n"
                                                       "  - {class: SmallObject, id: c, fields: {m_Next: b}}\n"),
                                  "level0", DataPath("level0").c_str()))
        << builder.GetError();
    SmallObject* b = dynamic_cast<SmallObject*>(builder.FindBuiltObject("level0", "b"));
    SmallObject* c = dynamic_cast<SmallObject*>(builder.FindBuiltObject("level0", "c"));
    Object* a = builder.FindBuiltObject("sharedassets0.assets", "a");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(b->m_Next.GetInstanceID(), a->GetInstanceID());
    EXPECT_EQ(c->m_Next.GetInstanceID(), b->GetInstanceID());
    EngineString bytes;
    ASSERT_TRUE(ReadFileToString(bytes, DataPath("level0")));
    EXPECT_NE(std::string(bytes.c_str(), bytes.size()).find("sharedassets0.assets"), std::string::npos);

    const std::string path = Source("level1.yaml", "objects:\n  - {class: SmallObject, id: d, fields: {m_Next: twice}}\n");
    EXPECT_FALSE(builder.BuildFile(path, "level1", DataPath("level1").c_str()));
    EXPECT_EQ(builder.GetError(), path + ":2: d: m_Next: the id \"twice\" is an object of two built files, \"more.assets\" "
                                         "and \"sharedassets0.assets\": write {file: more.assets, id: twice} or "
                                         "{file: sharedassets0.assets, id: twice}");
}

// With default managers on, mainData gets an entry of each global manager class its source leaves
// out; one it names keeps its values, and no other file, nor a build without the switch, gets any.
TEST_F(DataBuilderTest, DefaultManagersFillWhatTheMainDataLeavesOut)
{
    const std::string source = Source("main.yaml", "objects:\n  - {class: SmallObject, id: first}\n"
                                                   "  - {class: TimeManager, fields: {Fixed Timestep: 0.05}}\n");
    for (const bool on : {true, false})
        for (const char* output : {"mainData", "level0"})
        {
            DataBuilder builder;
            builder.SetDefaultManagers(on);
            ASSERT_TRUE(builder.BuildFile(source, output, DataPath(output).c_str())) << builder.GetError();
            const bool filled = on && std::string(output) == "mainData";
            for (int slot = 0; slot < kSceneSettingsManager; ++slot)
            {
                const std::string name = GetManagerClassName(slot);
                const int classID = ClassNameToID(name.c_str());
                const ClassRecord* record = classID > 0 ? FindObjectClass(classID) : nullptr;
                if (record == nullptr || record->factory == nullptr || name == "TimeManager")
                    continue;
                Object* manager = builder.FindBuiltObject(output, name);
                EXPECT_EQ(filled, manager != nullptr) << output << " " << on << " " << name;
                if (manager != nullptr)
                {
                    EXPECT_EQ(classID, manager->GetClassID()) << name;
                }
            }
            const TimeManager* time = dynamic_cast<TimeManager*>(builder.FindBuiltObject(output, "TimeManager"));
            ASSERT_NE(nullptr, time);
            EXPECT_EQ(0.05f, time->GetFixedDeltaTime()) << "the source's own manager keeps its value";
        }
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
         "2: a: m_Next: no object with id \"b\" in this file or a file built before it (an object of another file is "
         "named as b or {file: <its output>, id: b} once that file comes before this one in the build's files)"},
        {"objects:\n  - {class: SmallObject, id: a}\n  - {class: SmallObject, id: a}\n", "3: the id \"a\" is used twice"},
        {"objects:\n  - class: GameObject\n    name: G\n    components:\n      - class: GameObject\n",
         "5: \"GameObject\" is not a component"},
        {"objects:\n  - class: GameObject\n    name: G\n    components:\n      - {class: Transform, parent: H}\n",
         "5: no game object \"H\" in this file"},
        {"objects:\n  - class: GameObject\n    name: G\n    fields: {m_Component: []}\n",
         "4: G: m_Component is filled by the builder; use \"components\" and \"parent\""},
        {"objects:\n  - class: GameObject\n    name: G\n    fields:\n      m_Layer: 32\n",
         "5: G: m_Layer: A game object can only be in one layer. The layer needs to be in the range [0...31]"},
        // A colour string that is not one, or an unquoted one (a YAML comment), names its field.
        {"objects:\n  - class: ValuesObject\n    id: v\n    fields:\n      m_Color32: \"#GGGGGG\"\n",
         "5: v: m_Color32: expected a colour \"#RRGGBB\" or \"#RRGGBBAA\" (hexadecimal digits) or {rgba: N}, found "
         "\"#GGGGGG\""},
        {"objects:\n  - class: ValuesObject\n    id: v\n    fields:\n      m_Color: #ff8000\n",
         "5: v: m_Color: expected a colour, found nothing (write \"#RRGGBB\" in quotes: # starts a comment)"},
        {"objects:\n  - class: ValuesObject\n    id: v\n    fields:\n      m_Colour: \"#ff8000\"\n",
         "5: v: m_Colour: unknown field of ValuesObject"},
        {"objects: [\n", "2: end of sequence flow not found"},
        {"things: []\n", "1: unknown key \"things\""},
        // A key or value quoted in the message keeps it on one line.
        {"objects:\n  - {class: SmallObject, \"a\\nb\": 1}\n", "2: unknown key \"a\\nb\""},
        // A reader that asks for a key the source lacks (the sub-mesh's indices, a blend shape's
        // name) stops the build at the entry instead of ending the process.
        {"objects:\n  - class: Mesh\n    vertices: [[0, 0, 0]]\n    submeshes: [{topology: 0}]\n",
         "4: expected a mapping with \"indices\""},
        {"objects:\n  - class: Mesh\n    id: M\n    vertices: [[0, 0, 0]]\n    blendShapes:\n      - {frames: [{weight: 1}]}\n",
         "2: M: \"name\" is missing"},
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

// A source whose generated pictures and sounds come to more work than a build may do stops at
// the line where the bound is passed, before the work is done (so quickly), whether one picture
// asks too much, one clip, or the entries of the source together; nothing is written.
TEST_F(DataBuilderTest, GeneratedContentPastTheSourceBoundStopsTheBuild)
{
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    const auto repeat = [](int count, const std::string& line) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += line;
        return out;
    };
    const std::string image = "objects:\n  - class: Texture2D\n    image:\n";
    const std::string clip = "objects:\n  - class: AudioClip\n    audio:\n";
    struct Case
    {
        const char* what;
        std::string source;
        uint64_t limit;  // 0: the builder's own
        int line;
    };
    const Case cases[] = {
        // 2 x 4096^2 for the picture, then 4096^2 + 4096 a layer: the 62nd passes 2^30.
        {"fills of a 4096 x 4096 picture", image + "      size: [4096, 4096]\n      layers:\n" + repeat(70, "        - {fill: '#ffffff'}\n"),
         0, 67},
        // 10 bytes at size 200: 800,000 + 4096 a layer over 2 x 1024^2: the 1333rd passes it.
        {"3000 text layers", image + "      size: [1024, 1024]\n      layers:\n" +
                                 repeat(3000, "        - {text: Hello 1234, font: " + font + ", size: 200}\n"),
         0, 1338},
        // 120 s at 96 kHz in stereo: 2 x 23,040,000 for the clip, 23,040,000 a note: the 45th.
        {"long stereo notes", clip + "      sampleRate: 96000\n      channels: 2\n      notes:\n" +
                                  repeat(50, "        - {start: 0, length: 120}\n"),
         0, 51},
        // 120 s at 22050 Hz: 2,646,000 a note over 2 x 2,646,000 and 3000 x 1024: the 403rd.
        {"3000 notes", clip + "      notes:\n" + repeat(3000, "        - {frequency: 300, start: 0, length: 120}\n"), 0,
         407},
        // Under a lower bound: two pictures of 124,096 each; the second passes 200,000 at its size.
        {"two pictures together",
         "objects:\n  - class: Texture2D\n    name: A\n    image:\n      size: [200, 200]\n      layers: [{fill: '#ff0000'}]\n"
         "  - class: Texture2D\n    name: B\n    image:\n      size: [200, 200]\n      layers: [{fill: '#00ff00'}]\n",
         200000, 10},
        // A text of 100 bytes at size 64: 819,200.
        {"a long text", image + "      size: [64, 64]\n      layers:\n        - {text: " + repeat(100, "W") + ", font: " + font +
                            ", size: 64}\n",
         200000, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DataBuilder builder;
        if (c.limit != 0)
            builder.SetGeneratedWorkLimit(c.limit);
        const std::string path = Source("big.yaml", c.source.c_str());
        EXPECT_FALSE(builder.BuildFile(path, "sharedassets0.assets", DataPath("out").c_str()));
        const uint64_t limit = c.limit != 0 ? c.limit : SourceWork::kLimit;
        EXPECT_EQ(path + ":" + std::to_string(c.line) + ": too much to generate: the source's pictures and sounds come to more than " +
                      std::to_string(limit) + " pixels and samples",
                  builder.GetError());
        EXPECT_FALSE(IsFileCreated(DataPath("out")));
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

// A manifest's file or launch image without one of its keys is refused at its line.
TEST_F(DataBuilderTest, AManifestEntryWithoutAKeyIsRefused)
{
    Source("good.yaml", "objects:\n  - {class: SmallObject, id: a}\n");
    const struct
    {
        const char* manifest;
        const char* error;   // after "<manifest>:"
    } cases[] = {
        {"files:\n  - {output: mainData}\n", "2: expected {source: <path>, output: <file name>, assets: <file name>}"},
        {"files:\n  - {source: good.yaml}\n", "2: expected {source: <path>, output: <file name>, assets: <file name>}"},
        {"launchImages:\n  - {image: {size: [4, 4], layers: []}}\nfiles:\n  - {source: good.yaml, output: mainData}\n",
         "2: a launch image's name is a plain \"*.png\" file name"},
    };
    for (const auto& c : cases)
    {
        const std::string manifest = Source("build.yaml", c.manifest);
        DataBuilder builder;
        EXPECT_FALSE(builder.BuildAll(manifest, DataPath("Data").c_str())) << c.manifest;
        EXPECT_EQ(builder.GetError(), manifest + ":" + c.error);
        EXPECT_FALSE(IsFileCreated(DataPath("Data/mainData"))) << c.manifest;
        EXPECT_FALSE(IsDirectoryCreated(DataPath("Data.staging"))) << c.manifest;
    }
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

// A child listed before its parent is linked all the same, and a parent's children keep the
// order of the source.
TEST_F(DataBuilderTest, AChildListedBeforeItsParentIsLinkedToIt)
{
    const char* scene =
        "objects:\n"
        "  - class: GameObject\n"
        "    name: First\n"
        "    components: [{class: Transform, parent: Root}]\n"
        "  - class: GameObject\n"
        "    name: Root\n"
        "    components: [{class: Transform}]\n"
        "  - class: GameObject\n"
        "    name: Second\n"
        "    components: [{class: Transform, parent: Root}]\n";
    {
        DataBuilder builder;
        ASSERT_TRUE(builder.BuildFile(Source("scene.yaml", scene), "level0", DataPath("level0").c_str()))
            << builder.GetError();
    }
    auto load = [&](int32_t pathID) {
        return dynamic_cast<GameObject*>(m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndFileID("level0", pathID)));
    };
    GameObject* first = load(1);
    GameObject* root = load(3);
    GameObject* second = load(5);
    ASSERT_TRUE(first && root && second);
    Transform* rootTransform = root->QueryTransform();
    ASSERT_TRUE(rootTransform && first->QueryTransform() && second->QueryTransform());
    EXPECT_EQ(first->QueryTransform()->GetParent(), rootTransform);
    EXPECT_EQ(second->QueryTransform()->GetParent(), rootTransform);
    ASSERT_EQ(rootTransform->GetChildrenCount(), 2);
    EXPECT_EQ(rootTransform->GetChild(0), first->QueryTransform());
    EXPECT_EQ(rootTransform->GetChild(1), second->QueryTransform());
}

// An entry without id or name is known by its class, numbered from 2 past the ids taken, and a
// component's default id likewise; a number an entry did not take stays free for the next one.
TEST_F(DataBuilderTest, DefaultIDsTakeTheFirstFreeNumber)
{
    const char* scene =
        "objects:\n"
        "  - {class: SmallObject}\n"                    // SmallObject
        "  - {class: SmallObject, id: SmallObject3}\n"
        "  - {class: SmallObject}\n"                    // SmallObject2
        "  - {class: SmallObject}\n"                    // SmallObject4
        "  - class: GameObject\n"
        "    name: G\n"
        "    components:\n"
        "      - {class: Transform, id: Mine}\n"        // G/Transform stays free
        "      - {class: MeshFilter}\n"                 // G/MeshFilter
        "      - {class: MeshFilter}\n"                 // G/MeshFilter2
        "  - class: GameObject\n"
        "    id: H\n"
        "    components: [{class: Transform}]\n";       // H/Transform
    DataBuilder builder;
    ASSERT_TRUE(builder.BuildFile(Source("scene.yaml", scene), "level0", DataPath("level0").c_str())) << builder.GetError();
    const struct
    {
        const char* id;
        int classID;
    } expected[] = {
        {"SmallObject", SmallObject::kClassID},   {"SmallObject2", SmallObject::kClassID},
        {"SmallObject3", SmallObject::kClassID},  {"SmallObject4", SmallObject::kClassID},
        {"Mine", Transform::kClassID},            {"G/MeshFilter", ClassNameToID("MeshFilter")},
        {"G/MeshFilter2", ClassNameToID("MeshFilter")}, {"H/Transform", Transform::kClassID},
    };
    for (const auto& e : expected)
    {
        Object* object = builder.FindBuiltObject("level0", e.id);
        ASSERT_NE(object, nullptr) << e.id;
        EXPECT_EQ(object->GetClassID(), e.classID) << e.id;
    }
    EXPECT_EQ(builder.FindBuiltObject("level0", "G/Transform"), nullptr);
    EXPECT_EQ(builder.FindBuiltObject("level0", "SmallObject5"), nullptr);
}

// A source past the bound of its bytes or of its entries (objects and components, those a level
// adds included) stops with one line that names the bound; one at the bound builds.
TEST_F(DataBuilderTest, SourcesPastTheirBoundsStopTheBuild)
{
    const std::string three = "objects:\n  - {class: SmallObject}\n  - {class: SmallObject}\n  - {class: SmallObject}\n";
    const std::string objects =
        "objects:\n"
        "  - {class: SmallObject}\n"
        "  - class: GameObject\n"
        "    name: G\n"
        "    components: [{class: Transform}, {class: MeshFilter}]\n"
        "  - {class: SmallObject}\n";
    struct Case
    {
        const char* what;
        std::string source;
        const char* output;
        uint64_t bytes;
        size_t entries;
        std::string error;   // after "<path>:"; empty: it builds
    };
    const Case cases[] = {
        {"bytes at the bound", three, "sharedassets0.assets", three.size(), 10, ""},
        {"one byte past it", three, "sharedassets0.assets", three.size() - 1, 10,
         "0: the source is too large: a source holds at most " + std::to_string(three.size() - 1) + " bytes"},
        {"entries at the bound", objects, "sharedassets0.assets", 1000, 5, ""},
        // The component past the bound is the one named.
        {"a component past it", objects, "sharedassets0.assets", 1000, 3,
         "5: too many entries: a source holds at most 3 objects and components"},
        {"an object past it", objects, "sharedassets0.assets", 1000, 4,
         "6: too many entries: a source holds at most 4 objects and components"},
        // A level's lighting managers are entries too (added by the builder: no line of the source).
        {"a level's own managers", objects, "level0", 1000, 6,
         "0: too many entries: a source holds at most 6 objects and components"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        DataBuilder builder;
        builder.SetSourceLimits(c.bytes, c.entries);
        std::remove(DataPath("out").c_str());
        const std::string path = Source("bounded.yaml", c.source.c_str());
        const bool built = builder.BuildFile(path, c.output, DataPath("out").c_str());
        if (c.error.empty())
        {
            EXPECT_TRUE(built) << builder.GetError();
            continue;
        }
        EXPECT_FALSE(built);
        EXPECT_EQ(builder.GetError(), path + ":" + c.error);
        EXPECT_FALSE(IsFileCreated(DataPath("out")));
    }
}
