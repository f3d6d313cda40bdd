// Script components built through the scripting host, read back by the engine's loader.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "core/GameObject.h"
#include "core/PreloadData.h"
#include "core/Transform.h"
#include "core/serialize/MemoryCacheObjectData.h"
#include "core/serialize/PathNamePersistentManager.h"
#include "core/serialize/TypeTreeDumper.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "foundation/File.h"
#include "foundation/tests/TempDirectory.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoManager.h"
#include "scripting/MonoScript.h"
#include "tools/databuild/DataBuilder.h"
#include "tools/databuild/ScriptHost.h"
#include "tools/databuild/tests/TestEnvironment.h"

namespace
{
// Each test has its own data directory and persistent manager, while the scripting host is shared
// by all tests of the process. Whatever a test loads must therefore be gone before the next one
// starts, except what belongs to the host.
class ScriptComponentTest : public ::testing::Test
{
protected:
    // A failed assertion here skips the test body, but TearDown still runs, with m_Manager
    // possibly still null.
    void SetUp() override
    {
        std::string error;
        // Called before every test, so Start() has to accept a host that an earlier test already
        // started.
        ASSERT_TRUE(TestScriptHost().Start(TestScriptAssemblies(), error)) << error;
        // Load() passes bare file names, which are looked up under this directory.
        SetBaseDirectory(EngineString(m_Data.Path().c_str()));
        // The fixture does not delete this pointer itself; TearDown ends the manager through
        // DestroyPersistentManager().
        m_Manager = new PathNamePersistentManager();
    }
    // The loaded objects are deleted while the persistent manager still exists, and the manager
    // goes after them.
    void TearDown() override
    {
        // Everything the loader made goes; the host's manager stays for the process.
        dynamic_array<Object*> objects(kMemTempAlloc);
        // The pointers are gathered into a list first, so deleting objects does not disturb the
        // search for them.
        Object::FindAllDerivedObjectPointers(0, &objects, false);
        for (Object* object : objects)
            if (object != TestScriptHost().GetManager())
                DeleteObject(object);
        DestroyPersistentManager();
        ClearBaseDirectory();
    }

    // Writes a source or manifest into the test's directory, replacing one of the same name, and
    // returns its full path, with which the builder's error messages begin.
    std::string Source(const char* name, const std::string& text)
    {
        std::string path = Path(name);
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the path is handed to a builder.
        std::ofstream(path) << text;
        return path;
    }
    std::string Path(const char* name) const { return (m_Data / name).c_str(); }

    // Finds an object by the output name given to the builder and its path ID there. The result is
    // an untyped Object, so the tests cast it and assert the cast before use.
    Object* Load(const char* file, int32_t pathID)
    {
        return m_Manager->LoadObject(m_Manager->GetInstanceIDFromPathAndFileID(file, pathID));
    }


    TempDirectory m_Data;
    PathNamePersistentManager* m_Manager = nullptr;
};

// Path IDs: MonoManager 1, Target 2 and its transform 3, Holder 4 and its transform 5, then the
// three script components 6, 7, 8.
const char* kScriptScene =
    "objects:\n"
    "  - {class: MonoManager}\n"
    "  - class: GameObject\n"
    "    name: Target\n"
    "    components:\n"
    "      - class: Transform\n"
    "  - class: GameObject\n"
    "    name: Holder\n"
    "    components:\n"
    "      - class: Transform\n"
    "      - script: FieldsBehaviour\n"
    "        fields:\n"
    "          speed: 2.5\n"
    "          title: given\n"
    "          step: [1, 2, 3]\n"
    "          target: Target/Transform\n"
    "          values: [4, 5]\n"
    "          other: Holder/OtherBehaviour\n"
    "      - script: OtherBehaviour\n"
    "      - script: Game.Named\n"
    "        fields: {level: 3, m_Enabled: false}\n";
}

TEST_F(ScriptComponentTest, ScriptFieldsTakeTheSourcesValuesAndTheScriptAssetsGoToTheAssetsFile)
{
    {
        // The builder is gone before anything is loaded, so the checks below do not lean on its
        // objects.
        DataBuilder builder(&TestScriptHost());
        // Each output is given twice: as the name by which files refer to each other and Load()
        // finds them, and as the path to write. The second pair is the file for the script assets.
        ASSERT_TRUE(builder.BuildFile(Source("scene.yaml", kScriptScene), "mainData", Path("mainData"),
                                      "sharedassets0.assets", Path("sharedassets0.assets")))
            << builder.GetError();
    }

    // Script components are numbered after both game objects and their transforms, in source
    // order, although they are listed under Holder.
    MonoBehaviour* fields = dynamic_cast<MonoBehaviour*>(Load("mainData", 6));
    MonoBehaviour* other = dynamic_cast<MonoBehaviour*>(Load("mainData", 7));
    MonoBehaviour* named = dynamic_cast<MonoBehaviour*>(Load("mainData", 8));
    Transform* target = dynamic_cast<Transform*>(Load("mainData", 3));
    // One check for all four pointers, since the lines below use each of them.
    ASSERT_TRUE(fields && other && named && target);
    EXPECT_EQ(fields->GetScriptClassName(), "FieldsBehaviour");
    // The full name carries the namespace; the script asset checked further down gives the plain
    // "Named".
    EXPECT_EQ(named->GetScriptFullClassName(), "Game.Named");
    // m_Enabled is set through the same "fields" map as the script's own level.
    EXPECT_FALSE(named->GetEnabled());
    // The component has a live managed object behind it, not just stored data.
    ASSERT_NE(fields->GetInstance(), nullptr);

    // Given values replace the script's own; the rest keep what its constructor set; private
    // fields are not part of the stored form.
    const std::string listing = ObjectListing(*fields);
    // Each text ends in a newline so that a value cannot match as the start of a longer one:
    // "count (int) = 7\n" does not accept 75. The count is absent from the source and so shows a
    // constructor value. References are compared by instance ID, which is known only after
    // loading, hence the strings put together here.
    for (const std::string& expected : std::vector<std::string>{
             "count (int) = 7\n", "speed (float) = 2.5\n", "title (string) = \"given\"\n",
          "step (Vector3f)\n    x (float) = 1\n    y (float) = 2\n    z (float) = 3\n",
          "target (PPtr<$Transform>) = {" + std::to_string(target->GetInstanceID()) + ", 0}\n",
          "values (vector) [2]\n    data (int) = 4\n    data (int) = 5\n",
          "other (PPtr<$OtherBehaviour>) = {" + std::to_string(other->GetInstanceID()) + ", 0}\n"})
        EXPECT_NE(listing.find(expected), std::string::npos) << expected << "\n" << listing;
    EXPECT_EQ(listing.find("hidden"), std::string::npos) << listing;
    EXPECT_NE(ObjectListing(*named).find("level (int) = 3\n"), std::string::npos);

    // The assets file: the PreloadData listing the three script assets, then those assets.
    PreloadData* preload = dynamic_cast<PreloadData*>(Load("sharedassets0.assets", 1));
    ASSERT_NE(preload, nullptr);
    // One entry for each script class used in the scene.
    ASSERT_EQ(preload->m_Assets.size(), 3u);
    const char* classes[] = {"FieldsBehaviour", "OtherBehaviour", "Named"};
    for (int i = 0; i < 3; ++i)
    {
        // Path ID 1 is the PreloadData, so entry i of its list is the object with path ID i + 2:
        // entry 0 is 2, entry 2 is 4.
        MonoScript* script = dynamic_cast<MonoScript*>(Load("sharedassets0.assets", i + 2));
        ASSERT_NE(script, nullptr);
        // The list must be in the same order as the assets themselves, which is the order in which
        // the scene first uses the scripts.
        EXPECT_EQ(preload->m_Assets[i].GetInstanceID(), script->GetInstanceID());
        EXPECT_EQ(script->GetScriptClassName(), classes[i]);
        EXPECT_EQ(script->GetAssemblyName(), "BuilderFixtureScripts.dll");
        EXPECT_EQ(script->GetScriptKind(), kScriptKindMonoBehaviour);
    }
    // Ties the two files together: the component in mainData refers to the script asset stored in
    // the assets file.
    EXPECT_EQ(fields->GetScriptInstanceID(), preload->m_Assets[0].GetInstanceID());

    // The source's MonoManager names the host's assemblies and every script asset.
    const std::string manager = ObjectListing(*Load("mainData", 1));
    // The source gives the MonoManager no fields, so the builder put in these three scripts.
    EXPECT_NE(manager.find("m_Scripts (set) [3]\n"), std::string::npos) << manager;
    // The names are checked as one run of text, which fixes their order as well: the two engine
    // assemblies, then the fixture's.
    EXPECT_NE(manager.find("m_AssemblyNames (vector) [3]\n    data (string) = \"QuarnEngine.dll\"\n    data (string) = "
                           "\"QuarnEditor.dll\"\n    data (string) = \"BuilderFixtureScripts.dll\"\n"),
              std::string::npos)
        << manager;
}

// A top-level script entry is a scriptable-object asset: a script object without game object with
// the source's field values, its script asset in the assets file beside the behaviours'.
TEST_F(ScriptComponentTest, ScriptableObjectAssetsKeepTheirFields)
{
    // The second Palette has neither name nor fields, so it shows the script's own defaults and
    // whether two assets of one class share a script asset.
    const std::string source = Source("assets.yaml",
                                      "objects:\n"
                                      "  - script: Palette\n"
                                      "    name: Warm\n"
                                      "    fields: {size: 5, tint: [1, 0.5, 0]}\n"
                                      "  - script: Palette\n");
    {
        DataBuilder builder(&TestScriptHost());
        ASSERT_TRUE(builder.BuildFile(source, "mainData", Path("mainData"), "sharedassets0.assets",
                                      Path("sharedassets0.assets")))
            << builder.GetError();
    }
    // With no other objects in the source, the two assets take path IDs 1 and 2.
    MonoBehaviour* warm = dynamic_cast<MonoBehaviour*>(Load("mainData", 1));
    MonoBehaviour* plain = dynamic_cast<MonoBehaviour*>(Load("mainData", 2));
    ASSERT_TRUE(warm && plain);
    EXPECT_EQ(warm->GetGameObjectPtr(), nullptr);
    EXPECT_STREQ(warm->GetName(), "Warm");
    ASSERT_NE(warm->GetInstance(), nullptr);
    const std::string listing = ObjectListing(*warm);
    // Size and tint come from the source; label is not given there and keeps the script's value.
    for (const std::string& expected :
         std::vector<std::string>{"size (int) = 5\n", "label (string) = \"plain\"\n",
                                  "tint (Vector3f)\n    x (float) = 1\n    y (float) = 0.5\n    z (float) = 0\n"})
        EXPECT_NE(listing.find(expected), std::string::npos) << expected << "\n" << listing;
    // 3 is the script's default, so the 5 given to the first asset has not leaked into the second.
    EXPECT_NE(ObjectListing(*plain).find("size (int) = 3\n"), std::string::npos);
    // Path ID 1 is again the PreloadData, so the first script asset is 2.
    MonoScript* script = dynamic_cast<MonoScript*>(Load("sharedassets0.assets", 2));
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(script->GetScriptKind(), kScriptKindScriptableObject);
    // Both assets point at the same script asset; the class is not stored once for each use.
    EXPECT_EQ(warm->GetScriptInstanceID(), script->GetInstanceID());
    EXPECT_EQ(plain->GetScriptInstanceID(), script->GetInstanceID());
}

// A later file refers to the script asset an earlier file made; its own assets file stays empty.
TEST_F(ScriptComponentTest, LaterFilesReuseTheScriptAssetsOfEarlierOnes)
{
    // Written next to build.yaml, as the manifest names its sources without a folder.
    Source("first.yaml", "objects:\n  - class: GameObject\n    name: A\n    components:\n      - script: OtherBehaviour\n");
    Source("second.yaml", "objects:\n  - class: GameObject\n    name: B\n    components:\n      - script: OtherBehaviour\n");
    // The order under "files" matters: first.yaml is built first and makes the script asset that
    // second.yaml then refers to.
    const std::string manifest = Source("build.yaml",
                                        "assemblies: [QuarnEngine.dll, QuarnEditor.dll, BuilderFixtureScripts.dll]\n"
                                        "files:\n"
                                        "  - {source: first.yaml, output: mainData, assets: sharedassets0.assets}\n"
                                        "  - {source: second.yaml, output: level0, assets: sharedassets1.assets}\n");
    {
        DataBuilder builder(&TestScriptHost());
        // BuildAll() takes the folder for the outputs; their names inside it come from the
        // manifest.
        ASSERT_TRUE(builder.BuildAll(manifest, Path("Data"))) << builder.GetError();
    }
    // The outputs lie one level down, in Data, so the base directory moves there before the first
    // Load().
    SetBaseDirectory(EngineString(Path("Data").c_str()));
    // The game object is path ID 1 and its script component, with no transform listed before it,
    // is 2.
    MonoBehaviour* second = dynamic_cast<MonoBehaviour*>(Load("level0", 2));
    Object* script = Load("sharedassets0.assets", 2);
    PreloadData* secondAssets = dynamic_cast<PreloadData*>(Load("sharedassets1.assets", 1));
    ASSERT_TRUE(second && script && secondAssets);
    // The reference crosses from level0 into the assets file of the other source.
    EXPECT_EQ(second->GetScriptInstanceID(), script->GetInstanceID());
    EXPECT_EQ(second->GetScriptClassName(), "OtherBehaviour");
    // The second assets file still holds its PreloadData at path ID 1, just with nothing to list.
    EXPECT_TRUE(secondAssets->m_Assets.empty());
}

// The manifest's executionOrder lands in the script assets it names, whichever file makes them;
// the others keep 0.
TEST_F(ScriptComponentTest, TheManifestsExecutionOrderGoesIntoTheScriptAssets)
{
    // The scripts are spread over two sources so that the two orders in the manifest end up in
    // different assets files.
    Source("first.yaml", "objects:\n  - class: GameObject\n    name: A\n    components:\n      - script: FieldsBehaviour\n");
    Source("second.yaml", "objects:\n  - class: GameObject\n    name: B\n    components:\n"
                          "      - script: OtherBehaviour\n      - script: Game.Named\n");
    // One negative and one positive order, with Game.Named left out to show the default.
    const std::string manifest = Source("build.yaml",
                                        "assemblies: [QuarnEngine.dll, QuarnEditor.dll, BuilderFixtureScripts.dll]\n"
                                        "executionOrder: {OtherBehaviour: -100, FieldsBehaviour: 7}\n"
                                        "files:\n"
                                        "  - {source: first.yaml, output: mainData, assets: sharedassets0.assets}\n"
                                        "  - {source: second.yaml, output: level0, assets: sharedassets1.assets}\n");
    {
        DataBuilder builder(&TestScriptHost());
        ASSERT_TRUE(builder.BuildAll(manifest, Path("Data"))) << builder.GetError();
    }
    SetBaseDirectory(EngineString(Path("Data").c_str()));
    // Both files hold a PreloadData at 1, so their first scripts are both 2; Game.Named comes
    // second in its file and is 3.
    MonoScript* fields = dynamic_cast<MonoScript*>(Load("sharedassets0.assets", 2));
    MonoScript* other = dynamic_cast<MonoScript*>(Load("sharedassets1.assets", 2));
    MonoScript* named = dynamic_cast<MonoScript*>(Load("sharedassets1.assets", 3));
    ASSERT_TRUE(fields && other && named);
    EXPECT_EQ(fields->GetScriptClassName(), "FieldsBehaviour");
    EXPECT_EQ(fields->GetExecutionOrder(), 7);
    EXPECT_EQ(other->GetScriptClassName(), "OtherBehaviour");
    EXPECT_EQ(other->GetExecutionOrder(), -100);
    EXPECT_EQ(named->GetExecutionOrder(), 0);
}

// A bad executionOrder stops the build at its line, naming what is wrong, and writes nothing.
TEST_F(ScriptComponentTest, ABadExecutionOrderStopsTheBuildNamingTheScript)
{
    // Uses OtherBehaviour alone, so an order for any other class has no script in this build.
    Source("scene.yaml", "objects:\n  - class: GameObject\n    name: A\n    components:\n      - script: OtherBehaviour\n");
    struct Case
    {
        const char* order;   // the executionOrder line
        std::string error;   // after "<manifest>:"
    };
    const Case cases[] = {
        {"executionOrder: [OtherBehaviour]",
         "2: \"executionOrder\" maps script classes to their order, as in executionOrder: {SwipeInput: -100}"},
        {"executionOrder: {OtherBehaviour: soon}",
         "2: executionOrder: OtherBehaviour: expected a whole number from -2147483648 to 2147483647"},
        {"executionOrder: {OtherBehaviour: 1.5}",
         "2: executionOrder: OtherBehaviour: expected a whole number from -2147483648 to 2147483647"},
        {"executionOrder: {OtherBehaviour: 2147483648}",
         "2: executionOrder: OtherBehaviour: expected a whole number from -2147483648 to 2147483647"},
        {"executionOrder: {OtherBehaviour: [1]}",
         "2: executionOrder: OtherBehaviour: expected a whole number from -2147483648 to 2147483647"},
        {"executionOrder: {OtherBehaviour: 1, OtherBehaviour: 2}", "2: executionOrder: OtherBehaviour is given twice"},
        // A class of the assemblies no source uses, and a name that is no class at all.
        {"executionOrder: {OtherBehaviour: 1, FieldsBehaviour: 2}",
         "2: executionOrder: \"FieldsBehaviour\" is no script of this build (no source uses it)"},
        {"executionOrder: {OtherBehavior: 1}",
         "2: executionOrder: \"OtherBehavior\" is no script of this build (no source uses it)"},
    };
    for (const Case& c : cases)
    {
        // The assemblies fill exactly one line and the order follows on the next, which keeps the
        // expected line number at 2 for every case.
        const std::string manifest = Source("build.yaml", std::string("assemblies: [QuarnEngine.dll, QuarnEditor.dll, "
                                                                      "BuilderFixtureScripts.dll]\n") +
                                                              c.order + "\nfiles:\n"
                                                              "  - {source: scene.yaml, output: mainData, assets: "
                                                              "sharedassets0.assets}\n");
        DataBuilder builder(&TestScriptHost());
        EXPECT_FALSE(builder.BuildAll(manifest, Path("Data"))) << c.order;
        EXPECT_EQ(builder.GetError(), manifest + ":" + c.error) << c.order;
        // Even the unknown script names, which can be judged only by knowing what the sources use,
        // are refused before the output folder is created.
        EXPECT_FALSE(IsDirectoryCreated(EngineString(Path("Data").c_str()))) << c.order;
    }
}

// Each case must fail with exactly one message and leave neither the main file nor the assets file
// behind.
TEST_F(ScriptComponentTest, BadScriptSourcesStopTheBuildNamingFileLineAndProblem)
{
    const std::string holder = "objects:\n  - class: GameObject\n    name: G\n    components:\n      - class: Transform\n";
    struct Case
    {
        std::string source;
        std::string error;   // after "<path>:"
    };
    const Case cases[] = {
        {holder + "      - script: Missing\n",
         "6: unknown script \"Missing\": no class of that name in the script assemblies"},
        {holder + "      - script: NotABehaviour\n",
         "6: the script \"NotABehaviour\" cannot be a component: The class defined in the script file named "
         "'NotABehaviour' is not derived from MonoBehaviour or ScriptableObject!"},
        {holder + "      - script: FieldsBehaviour\n        fields: {sped: 1}\n",
         "7: G/FieldsBehaviour: sped: unknown field of FieldsBehaviour"},
        {holder + "      - script: FieldsBehaviour\n        fields:\n          speed: fast\n",
         "8: G/FieldsBehaviour: speed: expected a number, found \"fast\""},
        {holder + "      - script: FieldsBehaviour\n        fields: {values: [1, x]}\n",
         "7: G/FieldsBehaviour: values[1]: expected an integer, found \"x\""},
        {holder + "      - script: FieldsBehaviour\n        fields: {target: Nowhere}\n",
         "7: G/FieldsBehaviour: target: no object with id \"Nowhere\" in this file or a file built before it (an "
         "object of another file is named as Nowhere or {file: <its output>, id: Nowhere} once that file comes before "
         "this one in the build's files)"},
        {holder + "      - script: FieldsBehaviour\n        fields: {target: G}\n",
         "7: G/FieldsBehaviour: target: expected a reference to a Transform, found a GameObject"},
        {holder + "      - script: FieldsBehaviour\n        fields: {other: G/FieldsBehaviour}\n",
         "6: G/FieldsBehaviour: the script did not keep the values given (a reference of the wrong class?)"},
        {holder + "      - script: FieldsBehaviour\n        fields: {m_Script: ~}\n",
         "7: G/FieldsBehaviour: m_Script is filled by the builder; use \"script\""},
        {holder + "      - class: MonoBehaviour\n", "6: a MonoBehaviour names its class with \"script\""},
        {holder + "      - {class: Transform, script: OtherBehaviour}\n", "6: a script component is a MonoBehaviour"},
        {"objects:\n  - {script: OtherBehaviour}\n",
         "2: the script \"OtherBehaviour\" cannot be a scriptable object: it derives from MonoBehaviour"},
        {holder + "      - script: Palette\n",
         "6: the script \"Palette\" cannot be a component: it derives from ScriptableObject"},
        {"objects:\n  - {script: Palette, fields: {colour: 1}}\n", "2: Palette: colour: unknown field of Palette"},
        {"objects:\n  - {class: Transform, script: Palette}\n", "2: a scriptable object is a MonoBehaviour"},
        {"objects:\n  - class: MonoManager\n    fields: {m_AssemblyNames: []}\n",
         "3: MonoManager: m_AssemblyNames is filled by the builder from the manifest and the scripts used"},
    };
    for (const Case& c : cases)
    {
        // A new builder each time, so that a refused source cannot influence the next case.
        DataBuilder builder(&TestScriptHost());
        const std::string path = Source("bad.yaml", c.source);
        EXPECT_FALSE(builder.BuildFile(path, "mainData", Path("mainData"), "sharedassets0.assets",
                                       Path("sharedassets0.assets")))
            << c.source;
        EXPECT_EQ(builder.GetError(), path + ":" + c.error) << c.source;
        // The outputs have the same names in every case, so a file left by one would also make the
        // following ones fail here.
        EXPECT_FALSE(IsFileCreated(EngineString(Path("mainData").c_str()))) << c.source;
        EXPECT_FALSE(IsFileCreated(EngineString(Path("sharedassets0.assets").c_str()))) << c.source;
    }

    // A builder without the scripting host refuses script components.
    DataBuilder withoutScripts;
    // The script itself is valid, so the refusal comes from the missing host and not from the
    // source.
    const std::string path = Source("bad.yaml", holder + "      - script: OtherBehaviour\n");
    EXPECT_FALSE(withoutScripts.BuildFile(path, "mainData", Path("mainData")));
    EXPECT_EQ(withoutScripts.GetError(),
              path + ":6: script components need the manifest's \"assemblies\" (the scripting host is not running)");
}

// A failure after the assets file was written takes it back: a bad main file leaves neither.
TEST_F(ScriptComponentTest, AFailingFileTakesBackItsAssetsFile)
{
    const std::string source = Source("scene.yaml",
                                      "objects:\n  - class: GameObject\n    name: G\n    components:\n"
                                      "      - script: OtherBehaviour\n");
    // This builder is kept for both builds below, because the second shows that the failed one
    // left nothing behind in it.
    DataBuilder builder(&TestScriptHost());
    // The main file cannot be written (its folder does not exist); the assets file can.
    EXPECT_FALSE(builder.BuildFile(source, "mainData", Path("missing/mainData"), "sharedassets0.assets",
                                   Path("sharedassets0.assets")));
    EXPECT_EQ(builder.GetError(), source + ":0: cannot write \"" + Path("missing/mainData") + "\"");
    EXPECT_FALSE(IsFileCreated(EngineString(Path("sharedassets0.assets").c_str())));
    // The builder must forget the asset along with its file. If it still knew it, the next build
    // would refer to an asset in a file that no longer exists instead of making it again.
    EXPECT_EQ(builder.FindBuiltObject("sharedassets0.assets", "OtherBehaviour"), nullptr);
    // The same builder builds the file afterwards, making the script asset again.
    EXPECT_TRUE(builder.BuildFile(source, "mainData", Path("mainData"), "sharedassets0.assets",
                                  Path("sharedassets0.assets")))
        << builder.GetError();
    EXPECT_NE(builder.FindBuiltObject("sharedassets0.assets", "OtherBehaviour"), nullptr);
}

// The runtime starts once per process, so this runs only where no other test started it (CTest
// runs every test in its own process).
TEST(ScriptHostStart, AssembliesThatDoNotLoadStopTheBuild)
{
    // With the runtime already running, the missing assembly could not be tried in a fresh start.
    if (TestScriptHost().IsStarted())
        GTEST_SKIP() << "the managed runtime of this process already runs";
    // This test does not use the fixture, whose SetUp would start the host with the good
    // assemblies, so it brings its own directory.
    TempDirectory temp;
    const std::string manifest = (temp / "build.yaml").c_str();
    // No files to build, so the assemblies are the one thing that can fail.
    std::ofstream(manifest) << "assemblies: [QuarnEngine.dll, QuarnEditor.dll, Missing.dll]\nfiles: []\n";
    DataBuilder builder(&TestScriptHost());
    EXPECT_FALSE(builder.BuildAll(manifest, (temp / "Data").c_str()));
    const std::string expected = manifest + ":1: the scripting host did not start: cannot load the script assembly "
                                            "\"Missing.dll\" from " QUARN_DATABUILD_FIXTURE_DIR "/Managed\n";
    // Compares just the beginning, since more text may follow the newline. substr() from 0 also
    // copes with an error shorter than expected, which then simply differs.
    EXPECT_EQ(builder.GetError().substr(0, expected.size()), expected);
    // A failed start must not leave the host marked as started.
    EXPECT_FALSE(TestScriptHost().IsStarted());
    EXPECT_FALSE(IsDirectoryCreated(EngineString((temp / "Data").c_str())));
}

// One-byte elements are packed together, so an array whose length is not a multiple of four ends
// between four-byte boundaries: 3 elements leave a gap of 1 byte, 5 leave 3 and 2 leave 2. If
// writer and reader did not agree on that gap, the float and the array after it would come out
// wrong.
TEST_F(ScriptComponentTest, FieldsAfterOneByteArraysReadFromTheirPaddedPlace)
{
    // The first object keeps the script's array lengths; the second gives flags another length,
    // which changes the gap behind it.
    const char* scene =
        "objects:\n"
        "  - {class: MonoManager}\n"
        "  - class: GameObject\n"
        "    name: Defaults\n"
        "    components:\n"
        "      - class: Transform\n"
        "      - script: PaddedBehaviour\n"
        "  - class: GameObject\n"
        "    name: Given\n"
        "    components:\n"
        "      - class: Transform\n"
        "      - script: PaddedBehaviour\n"
        "        fields: {flags: [true, false], after: 2.5}\n";
    {
        DataBuilder builder(&TestScriptHost());
        ASSERT_TRUE(builder.BuildFile(Source("padded.yaml", scene), "mainData", Path("mainData"), "sharedassets0.assets",
                                      Path("sharedassets0.assets")))
            << builder.GetError();
    }
    // Path IDs: MonoManager 1, Defaults 2, 3, 4, Given 5, 6, 7.
    MonoBehaviour* defaults = dynamic_cast<MonoBehaviour*>(Load("mainData", 4));
    MonoBehaviour* given = dynamic_cast<MonoBehaviour*>(Load("mainData", 7));
    ASSERT_TRUE(defaults && given);
    // The listings are compared rather than raw bytes, so a shift in reading shows up as wrong
    // values in the later fields.
    const std::string a = ObjectListing(*defaults), b = ObjectListing(*given);
    // One-byte arrays are listed as hex, two digits an element: three false flags are 000000 and
    // five zero bytes are ten zeros. The float and the tail are the script's own values.
    for (const char* expected : {"flags (vector) [3] = 000000\n", "bytes (vector) [5] = 0000000000\n", "after (float) = 1.5\n",
                                 "tail (vector) [1]\n    data (int) = 7\n"})
        EXPECT_NE(a.find(expected), std::string::npos) << expected << "\n" << a;
    // The given two flags replace the default three, true first: 01 then 00. The bytes and the
    // tail, not given, must still match the defaults although what precedes them has changed size.
    for (const char* expected : {"flags (vector) [2] = 0100\n", "bytes (vector) [5] = 0000000000\n", "after (float) = 2.5\n",
                                 "tail (vector) [1]\n    data (int) = 7\n"})
        EXPECT_NE(b.find(expected), std::string::npos) << expected << "\n" << b;
}
