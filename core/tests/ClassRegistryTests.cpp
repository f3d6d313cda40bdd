/*
 * Checks the class registry against a table written out by hand: lookup by ID and name,
 * derivation, object creation, and the passes that run the class callbacks. The registry is state
 * shared by the whole process, and some tests add entries or free its table. Tests that rely on an
 * exact set of classes or tear the table down therefore begin with QUARN_TEST_IN_A_FRESH_PROCESS.
 * Callbacks and class records are entered separately and treat a second entry for the same ID
 * differently.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/ClassRegistry.h"
#include "core/EditorExtension.h"
#include "core/tests/TestClasses.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/FreshProcess.h"

namespace
{
struct ExpectedClass
{
    int classID;
    const char* name;
    // The direct base, not the root of the chain. -1 means no base, for which the test expects a
    // null base pointer.
    int baseClassID;
    bool isAbstract;
};

// The classes the player registers, written out independently of the engine's own table.
const ExpectedClass kExpectedClasses[] = {
    {0, "Object", -1, true},
    {1, "GameObject", 18, false},
    {2, "Component", 18, false},
    {3, "LevelGameManager", 9, true},
    {4, "Transform", 2, false},
    {5, "TimeManager", 6, false},
    {6, "GlobalGameManager", 9, true},
    {8, "Behaviour", 2, true},
    {9, "GameManager", 0, true},
    {11, "AudioManager", 6, false},
    {13, "InputManager", 6, false},
    {18, "EditorExtension", 0, false},
    {19, "Physics2DSettings", 6, false},
    {20, "Camera", 8, false},
    {21, "Material", 130, false},
    {23, "MeshRenderer", 25, false},
    {25, "Renderer", 2, true},
    {27, "Texture", 130, true},
    {28, "Texture2D", 27, false},
    {29, "SceneSettings", 3, false},
    {30, "GraphicsSettings", 6, false},
    {33, "MeshFilter", 2, false},
    {43, "Mesh", 130, false},
    {47, "QualitySettings", 6, false},
    {48, "Shader", 49, false},
    {49, "TextAsset", 130, false},
    {50, "Rigidbody2D", 2, false},
    {53, "Collider2D", 8, true},
    {54, "Rigidbody", 2, false},
    {55, "PhysicsManager", 6, false},
    {56, "Collider", 2, true},
    {60, "PolygonCollider2D", 69, false},
    {61, "BoxCollider2D", 53, false},
    {62, "PhysicsMaterial2D", 130, false},
    {64, "MeshCollider", 56, false},
    {65, "BoxCollider", 56, false},
    {68, "EdgeCollider2D", 53, false},
    {69, "PolygonColliderBase2D", 53, true},
    {74, "AnimationClip", 207, false},
    {78, "TagManager", 6, false},
    {81, "AudioListener", 180, false},
    {82, "AudioSource", 180, false},
    {83, "AudioClip", 130, false},
    {84, "RenderTexture", 27, false},
    {89, "Cubemap", 28, false},
    {92, "GUILayer", 8, false},
    {94, "ScriptMapper", 6, false},
    {95, "Animator", 8, false},
    {98, "DelayedCallManager", 6, false},
    {104, "RenderSettings", 3, false},
    {108, "Light", 8, false},
    {111, "Animation", 8, false},
    {114, "MonoBehaviour", 8, false},
    {115, "MonoScript", 49, false},
    {116, "MonoManager", 6, false},
    {126, "NavMeshLayers", 6, false},
    {127, "HaloManager", 3, false},
    {128, "Font", 130, false},
    {129, "PlayerSettings", 6, false},
    {130, "NamedObject", 18, true},
    {131, "GUITexture", 133, false},
    {132, "GUIText", 133, false},
    {133, "GUIElement", 8, true},
    {134, "PhysicMaterial", 130, false},
    {135, "SphereCollider", 56, false},
    {136, "CapsuleCollider", 56, false},
    {137, "SkinnedMeshRenderer", 25, false},
    {141, "BuildSettings", 6, false},
    {147, "ResourceManager", 6, false},
    {150, "PreloadData", 130, false},
    {155, "MasterServerInterface", 6, false},
    {157, "LightmapSettings", 3, false},
    {180, "AudioBehaviour", 8, true},
    {196, "NavMeshSettings", 3, false},
    {198, "ParticleSystem", 2, false},
    {199, "ParticleSystemRenderer", 25, false},
    {205, "LODGroup", 2, false},
    {207, "Motion", 130, true},
    {230, "Joint2D", 8, true},
};

// Classes whose registration only the module descriptors' never-called functions would do.
const int kNeverRegistered[] = {164, 165, 166, 167, 168, 169, 170, 181, 158, 156, 193, 57, 59, 75,
                                138, 140, 143, 144, 145, 146, 153, 183, 160, 161, 163, 154, 93, 91, 90, 221, 117};

// Copies the result into a std::vector so that it compares directly with a literal list. The base
// itself is part of the answer if it passes the filter: 2 is concrete and always listed, while 8
// is abstract and appears only when onlyNonAbstract is false.
std::vector<int> DerivedClasses(int base, bool onlyNonAbstract)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    FindAllDerivedClasses(base, ids, onlyNonAbstract);
    return std::vector<int>(ids.begin(), ids.end());
}
}

TEST(ClassRegistry, EngineClassesRegisterTheListedRecords)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    // Guards the table against a lost or added row. Together with the count of registered IDs
    // further down, it shows that the two sets are the same and not merely that one contains the
    // other.
    ASSERT_EQ(sizeof(kExpectedClasses) / sizeof(kExpectedClasses[0]), 79u);
    for (const ExpectedClass& expected : kExpectedClasses)
    {
        SCOPED_TRACE(expected.name);
        const ClassRecord* record = FindObjectClass(expected.classID);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->classID, expected.classID);
        EXPECT_STREQ(record->name.c_str(), expected.name);
        EXPECT_EQ(record->isAbstract, expected.isAbstract);
        const ClassRecord* expectedBase = expected.baseClassID < 0 ? nullptr : FindObjectClass(expected.baseClassID);
        // Compares addresses: the base must be the very record that a lookup of the base ID
        // returns.
        EXPECT_EQ(record->base, expectedBase);
        EXPECT_EQ(ClassNameToID(expected.name), expected.classID);
        EXPECT_STREQ(ClassIDToName(expected.classID), expected.name);
        // Abstract classes have a factory that makes nothing; Object has none at all.
        if (expected.classID == 0)
        {
            EXPECT_EQ(record->factory, nullptr);
        }
        else if (expected.isAbstract)
        {
            // Concrete classes get no factory check here, since one whose code is not linked in
            // has a null factory, as class 205 shows below.
            EXPECT_NE(record->factory, nullptr);
        }
        if (expected.isAbstract)
        {
            EXPECT_EQ(CreateObjectOfClass(expected.classID, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
        }
    }

    // Nothing else below the table limit but the two test classes.
    int registered = 0;
    // The loop above can't notice a class that its table lacks, so this one counts over the whole
    // ID range.
    for (int id = 0; id < kClassIDLimit; ++id)
        if (FindObjectClass(id) != nullptr && id != TestObject::kClassID && id != DerivedTestObject::kClassID)
            ++registered;
    EXPECT_EQ(registered, 79);
    // This is the extent of the ID range, not the number of records: 235, although only 79 engine
    // classes and the two test classes are registered below the limit.
    EXPECT_EQ(GetClassCount(), 235);

    // The classes linked into this program carry their size; the others have none yet.
    EXPECT_EQ(FindObjectClass(0)->size, sizeof(Object));
    EXPECT_EQ(FindObjectClass(18)->size, sizeof(EditorExtension));
    EXPECT_EQ(FindObjectClass(205)->size, 0u);
    EXPECT_EQ(FindObjectClass(205)->factory, nullptr);
}

TEST(ClassRegistry, ModuleOnlyClassesStayUnregistered)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    // An unregistered ID gets a default from each query: null, an empty name, no object, and no
    // derivation even from Object.
    for (int id : kNeverRegistered)
    {
        SCOPED_TRACE(id);
        EXPECT_EQ(FindObjectClass(id), nullptr);
        EXPECT_STREQ(ClassIDToName(id), "");
        EXPECT_EQ(CreateObjectOfClass(id, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
        EXPECT_FALSE(IsDerivedFrom(id, 0));
    }
    // Lookup by name gives -1 for an unknown class. 0 could not serve, because it is the ID of
    // Object.
    EXPECT_EQ(ClassNameToID("AnimatorController"), -1);
    EXPECT_EQ(ClassNameToID("Texture3D"), -1);
}

TEST(ClassRegistry, IsDerivedFromAnswersFromTheTable)
{
    struct Case
    {
        // The pairs cover both directions and the edges. A registered class counts as derived from
        // itself (20, 20), an unregistered one does not (7, 7). -1 and 235 lie just outside the
        // table and must give false without reading beyond it.
        int derived, base;
        bool expected;
    } cases[] = {
        {114, 8, true},  {114, 2, true},  {114, 0, true},  {8, 114, false}, {20, 20, true},
        {60, 53, true},  {60, 69, true},  {89, 27, true},  {2, 4, false},   {5, 3, false},
        {7, 7, false},   {-1, 0, false},  {235, 0, false}, {0, 235, false}, {201, 18, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsDerivedFrom(c.derived, c.base), c.expected) << c.derived << " from " << c.base;

    // Hot callers read the words directly.
    const uint32_t* words = GetDerivationTableWords();
    // The table has one row per derived ID and one column per base ID, packed into 32-bit words
    // from the lowest bit up. For 114 and 8 the bit is 114 * 235 + 8 = 26798, which is bit 14 of
    // word 837. Callers must take the row width from GetClassCount, since it is part of the
    // layout.
    const size_t bit = (size_t)114 * GetClassCount() + 8;
    EXPECT_TRUE((words[bit / 32] >> (bit % 32)) & 1u);
}

TEST(ClassRegistry, FindAllDerivedClassesAnswersInAscendingOrder)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    // Abstract classes drop out, but the search goes on through them: 25 is absent while its
    // subclasses 23, 137 and 199 are listed.
    EXPECT_EQ(DerivedClasses(2, true),
              (std::vector<int>{2, 4, 20, 23, 33, 50, 54, 60, 61, 64, 65, 68, 81, 82, 92, 95, 108, 111, 114, 131, 132,
                                135, 136, 137, 198, 199, 205}));
    // With abstract classes admitted, 53, 69, 133, 180 and 230 appear, as does the base 8 itself.
    EXPECT_EQ(DerivedClasses(8, false),
              (std::vector<int>{8, 20, 53, 60, 61, 68, 69, 81, 82, 92, 95, 108, 111, 114, 131, 132, 133, 180, 230}));
    EXPECT_EQ(DerivedClasses(130, true), (std::vector<int>{21, 28, 43, 48, 49, 62, 74, 83, 84, 89, 115, 128, 134, 150}));
    EXPECT_EQ(DerivedClasses(TestObject::kClassID, false), (std::vector<int>{200, 201}));
    // An unregistered base yields nothing, not even itself.
    EXPECT_EQ(DerivedClasses(7, false), std::vector<int>{});

    // Appends to what the array holds.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    // No class has a negative ID, so this entry can only be what the array held before the call.
    ids.push_back(-5);
    FindAllDerivedClasses(6, ids, false);
    // The order is by ID and not by depth, so 5 comes before its own base 6.
    EXPECT_EQ(std::vector<int>(ids.begin(), ids.end()),
              (std::vector<int>{-5, 5, 6, 11, 13, 19, 30, 47, 55, 78, 94, 98, 116, 126, 129, 141, 147, 155}));
}

TEST(ClassRegistry, NamesAndBasesAnswerUnknownsWithDefaults)
{
    EXPECT_EQ(ClassNameToID("Transform"), 4);
    EXPECT_EQ(ClassNameToIDStr(EngineString("MonoBehaviour")), 114);
    EXPECT_EQ(ClassNameToID("NoSuchClass"), -1);
    // Names are matched with regard to case.
    EXPECT_EQ(ClassNameToID("transform"), -1);
    EXPECT_STREQ(ClassIDToName(7), "");
    EXPECT_STREQ(ClassIDToName(-3), "");
    EXPECT_EQ(GetBaseClassID(4), 2);
    EXPECT_EQ(GetBaseClassID(60), 69);
    // 0 is the answer for Object, for unregistered IDs and for direct children of Object, so a
    // caller can't tell these apart from the result alone.
    EXPECT_EQ(GetBaseClassID(0), 0);
    EXPECT_EQ(GetBaseClassID(7), 0);
}

TEST(ClassRegistry, SecondCallbacksForAClassIDLogOnceAndReplaceTheFirst)
{
    // Static, so that the captureless lambda below can reach it. The assignment that follows
    // resets it, since a static keeps its value if the test is repeated in the same process.
    static int s_Calls;
    s_Calls = 0;
    ClassCallback initialize = [] { ++s_Calls; };
    {
        // Limited to this block, so that the capture is over before the initialize pass runs and
        // the second capture starts.
        ConsoleCapture log;
        RegisterClassCallbacks(1, nullptr, initialize, nullptr, nullptr);
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log.entries()[0].text,
                  ConsoleCapture::LogLine("ClassID: 1 is already registered. ClassID's have to be unique", 1284));
        EXPECT_EQ(log.entries()[0].type, kConsoleError);
    }
    // The pass also runs the test classes' callbacks, which append to this list.
    TestObject::InitializedClasses().clear();
    InitializeAllClasses();
    // The new callbacks take the place of the old entry, so the function runs once per pass.
    EXPECT_EQ(s_Calls, 1);
    // The record registered before stays.
    EXPECT_STREQ(ClassIDToName(1), "GameObject");

    // A fresh class ID is entered silently.
    ConsoleCapture log;
    RegisterClassCallbacks(233, nullptr, nullptr, nullptr, nullptr);
    // The entry stays in the table after this test ends, so its callback must not touch anything
    // that dies with the test; s_Calls, being static, does not.
    RegisterClassCallbacks(234, nullptr, initialize, nullptr, nullptr);
    EXPECT_EQ(log.size(), 0u);
}

TEST(ClassRegistry, SecondRecordForAClassIDIsIgnoredSilently)
{
    const ClassRecord* before = FindObjectClass(4);
    ConsoleCapture log;
    RegisterObjectClass(4, 0, "NotTransform", 1, nullptr, true);
    // For records the first entry wins, unlike callbacks, where the last one does. The same
    // address and the old name show that the record was neither replaced nor overwritten.
    EXPECT_EQ(FindObjectClass(4), before);
    EXPECT_STREQ(before->name.c_str(), "Transform");
    // The rejected name must not reach the name lookup either, or it would lead to the ID of
    // Transform.
    EXPECT_EQ(ClassNameToID("NotTransform"), -1);
    EXPECT_EQ(log.size(), 0u);
}

TEST(ClassRegistry, PassesRunInClassIDOrderAndCleanupFreesTheTable)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    TestObject::InitializedClasses().clear();
    InitializeAllClasses();
    // Class 205 takes part although its record has neither size nor factory: a pass depends on the
    // callbacks entered for an ID, not on the class being creatable.
    EXPECT_EQ(TestObject::InitializedClasses(), (std::vector<int>{200, 201, 205}));
    PostInitializeAllClasses();
    // 205 does not appear in this pass but is back in the cleanup pass, so a class may have
    // callbacks for some passes only.
    EXPECT_EQ(TestObject::PostInitializedClasses(), (std::vector<int>{200, 201}));
    CleanupAllClasses();
    EXPECT_EQ(TestObject::CleanedUpClasses(), (std::vector<int>{200, 201, 205}));

    // The table is gone: the passes find nothing, and the next registration starts a new table.
    TestObject::InitializedClasses().clear();
    InitializeAllClasses();
    EXPECT_TRUE(TestObject::InitializedClasses().empty());
    ConsoleCapture log;
    RegisterClassCallbacks(1, nullptr, nullptr, nullptr, nullptr);
    // ID 1 had callbacks before the cleanup. Had the old table survived, this second registration
    // would have logged the duplicate error.
    EXPECT_EQ(log.size(), 0u);
}

TEST(ClassRegistry, RegisterFunctionsRegisteringMoreClassesRunInTheSamePass)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    // A register function that adds callbacks for a higher class ID: the pass re-reads the table.
    static bool s_LateRegistered;
    s_LateRegistered = false;
    // 222 is higher than 220, so a pass in ascending order still has it ahead when the register
    // function of 220 adds it. Neither lambda captures anything; the flag is reachable because it
    // is static.
    RegisterClassCallbacks(220, [] { RegisterClassCallbacks(222, [] { s_LateRegistered = true; }, nullptr, nullptr, nullptr); },
                           nullptr, nullptr, nullptr);
    RegisterAllClasses();
    EXPECT_TRUE(s_LateRegistered);
    // Rebuilding the table keeps every answer.
    EXPECT_TRUE(IsDerivedFrom(114, 8));
    // The same 14 concrete classes that the ascending-order test lists for base 130.
    EXPECT_EQ(DerivedClasses(130, true).size(), 14u);
}

TEST(ClassRegistry, CreateObjectOfClassMakesOnlyInstantiableClasses)
{
    EXPECT_EQ(CreateObjectOfClass(8, 0, kMemBaseObject, kCreateObjectDefault), nullptr);   // abstract
    EXPECT_EQ(CreateObjectOfClass(0, 0, kMemBaseObject, kCreateObjectDefault), nullptr);   // no factory
    EXPECT_EQ(CreateObjectOfClass(7, 0, kMemBaseObject, kCreateObjectDefault), nullptr);   // unregistered
    EXPECT_EQ(CreateObjectOfClass(20, 0, kMemBaseObject, kCreateObjectDefault), nullptr);  // code not linked in

    // Class 18 is concrete and linked into this program, so its factory makes a real object. The
    // instance ID passed is 0, and the object comes back with a negative one assigned to it.
    Object* object = CreateObjectOfClass(18, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(object, nullptr);
    EXPECT_LT(object->GetInstanceID(), 0);
    EXPECT_EQ(object->GetClassID(), 18);
    // Both ways of asking for the class ID must agree here.
    EXPECT_EQ(object->GetRegisteredClassID(), 18);
    EXPECT_STREQ(object->GetClassName(), "EditorExtension");
    EXPECT_EQ(object->GetMemoryLabel(), kMemBaseObject);
    // The cast is valid because class ID 18 is EditorExtension, the type just created.
    EXPECT_FALSE(static_cast<EditorExtension*>(object)->IsPrefab());
    // Creation also enters the object in the ID map, so the assigned ID must lead back to the same
    // address.
    EXPECT_EQ(FindObjectInIDMap(object->GetInstanceID()), object);
    DeleteObject(object);
}
