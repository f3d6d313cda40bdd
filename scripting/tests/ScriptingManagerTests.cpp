/*
 * Tests what the scripting manager sets up at startup: the set of commonly used classes, the
 * tables between native class IDs and managed classes, and the type registry that caches lookups
 * by name. Most tests read the shared manager from TestMonoManager and compare its answers with
 * classes fetched directly from the runtime or the fixture. The log lines written during startup
 * are examined through CountStartupContaining, because the lookups were over before any test
 * began. The registry test uses its own provider, so that it can count the lookups that get past
 * the cache.
 */
#include <gtest/gtest.h>

#include "core/ClassRegistry.h"
#include "scripting/MonoManager.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/ScriptingTypeRegistry.h"
#include "scripting/detail/Mono.h"
#include "scripting/tests/ScriptingTestEnvironment.h"

TEST(CommonScriptingClasses, MissingLoggedEntriesAreReportedAndSilentOnesAreNot)
{
    // The fixture lacks Camera (logged when missing) and RaycastHit (silent).
    EXPECT_EQ(CountStartupContaining("Unable to find type QuarnEngine.Camera"), 1u);
    EXPECT_EQ(CountStartupContaining("RaycastHit"), 0u);
    // Nothing else is missing.
    EXPECT_EQ(CountStartupContaining("Unable to find"), 1u);
    EXPECT_EQ(CountStartupContaining("couldn't be found"), 0u);

    const CommonScriptingClasses& common = TestMonoManager().GetCommonClasses();
    // A missing class leaves a null entry whether or not it was logged, so code that uses these
    // entries must allow for null.
    EXPECT_EQ(common.camera, nullptr);
    EXPECT_EQ(common.raycastHit, nullptr);
}

TEST(CommonScriptingClasses, EntriesComeFromTheirImages)
{
    const CommonScriptingClasses& common = TestMonoManager().GetCommonClasses();
    EXPECT_EQ(common.monoBehaviour, EngineClass("MonoBehaviour"));
    EXPECT_EQ(common.engineObject, EngineClass("Object"));
    EXPECT_EQ(common.systemObject, mono_get_object_class());
    EXPECT_EQ(common.systemEnum, mono_get_enum_class());
    EXPECT_EQ(common.int32, mono_get_int32_class());
    // The entry is the class of a one-dimensional float array, not of its element.
    EXPECT_EQ(common.floatSingleArray, mono_array_class_get(mono_get_single_class(), 1));
    EXPECT_EQ(common.iEnumerator, mono_class_from_name(mono_get_corlib(), "System.Collections", "IEnumerator"));
    ASSERT_NE(common.iEnumerator_MoveNext, nullptr);
    // The handle belongs to the interface's own MoveNext, not to an implementation in some
    // enumerator class.
    EXPECT_EQ(mono_method_get_class(common.iEnumerator_MoveNext->method), common.iEnumerator);
    ASSERT_NE(common.extractStringFromExceptionInternal, nullptr);
    EXPECT_EQ(common.hideInInspector, EngineClass("HideInInspector"));
    // Two entries may name the same class, and both must then hold the same pointer.
    EXPECT_EQ(common.event, common.event2);
    EXPECT_EQ(common.gameCenterPlatform, nullptr);  // silent: not in the fixture
}

TEST(ScriptingManager, ClassIDTableMapsEveryClassToItsNearestMirror)
{
    ScriptingManager& manager = TestMonoManager();
    EXPECT_EQ(manager.GetClassForClassID(Object::kClassID), EngineClass("Object"));
    EXPECT_EQ(manager.GetClassForClassID(FixtureAsset::kClassID), EngineClass("FixtureAsset"));
    // The subclass has no managed class of its own, so the table gives that of its nearest base.
    // UnmirroredObject goes all the way up to Object.
    EXPECT_EQ(manager.GetClassForClassID(FixtureAssetSubclass::kClassID), EngineClass("FixtureAsset"));
    EXPECT_EQ(manager.GetClassForClassID(UnmirroredObject::kClassID), EngineClass("Object"));
    EXPECT_EQ(manager.GetClassForClassID(28), EngineClass("Texture"));  // Texture2D: nearest base Texture
    EXPECT_EQ(manager.GetClassForClassID(84), EngineClass("RenderTexture"));
    EXPECT_EQ(manager.GetClassForClassID(114), EngineClass("MonoBehaviour"));
    EXPECT_EQ(manager.GetClassForClassID(116), EngineClass("Object"));  // a manager: no mirror
    // Both ends are checked: -1 lies below the table and the table size is one past its last
    // index. Either gives null.
    EXPECT_EQ(manager.GetClassForClassID(-1), nullptr);
    EXPECT_EQ(manager.GetClassForClassID(manager.GetClassIDTableSize()), nullptr);
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    FindAllDerivedClasses(Object::kClassID, classIDs, false);
    // The table is indexed by class ID, so it needs one slot more than the highest ID. This
    // expects the derived-class list to end with that ID.
    EXPECT_EQ(manager.GetClassIDTableSize(), classIDs.back() + 1);

    // The reverse table holds exact mirrors only.
    EXPECT_EQ(manager.GetClassIDForClass(EngineClass("FixtureAsset")), FixtureAsset::kClassID);
    EXPECT_EQ(manager.GetClassIDForClass(EngineClass("Texture")), 27);
    // Object has ID 0, so zero is a valid answer and a class without an ID must give -1 instead.
    EXPECT_EQ(manager.GetClassIDForClass(EngineClass("Object")), 0);
    EXPECT_EQ(manager.GetClassIDForClass(ScriptClass("CoroutineStart")), -1);
    // Several IDs can lead to one managed class, so mapping an ID to a class and back may end at a
    // base's ID: here FixtureAsset's rather than the subclass's.
    EXPECT_EQ(GetScriptingClassForClassID(FixtureAssetSubclass::kClassID), EngineClass("FixtureAsset"));
}

TEST(ScriptingTypeRegistry, KeepsAnswersIncludingMisses)
{
    // Passes lookups on to the real manager and counts them. It is declared before the registry,
    // which is given its address, and so is destroyed after it.
    struct CountingProvider : IScriptingTypeProvider
    {
        int lookups = 0;
        int resolves = 0;
        ScriptingClassPtr GetClassByName(const char* nameSpace, const char* name) override
        {
            ++lookups;
            return TestMonoManager().FindClass(nameSpace, name);
        }
        ScriptingClassPtr ResolveClass(ScriptingClassPtr klass) override
        {
            ++resolves;
            return klass;
        }
        void ReleaseClass(ScriptingClassPtr) override {}
    } provider;
    ScriptingTypeRegistry registry(&provider);
    EXPECT_EQ(registry.GetClass("", "Invocations"), ScriptClass("Invocations"));
    EXPECT_EQ(registry.GetClass("", "Invocations"), ScriptClass("Invocations"));
    EXPECT_EQ(registry.GetClass("", "Nothing"), nullptr);
    EXPECT_EQ(registry.GetClass("", "Nothing"), nullptr);
    // Four queries cause two lookups, one for each name. The failed name is remembered as well,
    // otherwise the count would be 3.
    EXPECT_EQ(provider.lookups, 2);
    registry.ResolveClass(ScriptClass("Square"));
    registry.ResolveClass(ScriptClass("Square"));
    EXPECT_EQ(registry.ResolveClass(nullptr), nullptr);
    registry.Clear();
    registry.GetClass("", "Invocations");
    // Clear discards the stored answers, so the same query has to ask the provider a third time.
    EXPECT_EQ(provider.lookups, 3);
}
