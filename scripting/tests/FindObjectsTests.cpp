/*
 * Checks which native objects the search by managed type returns in its two modes, scene objects
 * and all objects. Found runs one search and turns the managed array into native pointers, and
 * Contains looks for one of them by address. The tests therefore ask only about objects they made
 * themselves and do not depend on what else is loaded.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Object.h"
#include "scripting/InternalCalls.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScript.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/bindings/ObjectBindings.h"
#include "scripting/tests/ScriptingTestEnvironment.h"

namespace
{
std::vector<Object*> Found(ScriptingClassPtr klass, FindObjectsMode mode)
{
    std::vector<Object*> objects;
    ScriptingArrayPtr array = FindAllObjectsOfType(GetScriptingTypeObject(klass), mode);
    // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded and
    // an empty list returned.
    EXPECT_NE(array, nullptr);
    if (array == nullptr)
        return objects;
    for (size_t i = 0; i < GetScriptingArraySize(array); ++i)
        objects.push_back(ScriptingObjectToObject<Object>(GetScriptingArrayElement(array, i)));
    return objects;
}

bool Contains(const std::vector<Object*>& objects, const Object* object)
{
    for (const Object* o : objects)
        if (o == object)
            return true;
    return false;
}
}

TEST(FindAllObjectsOfType, StoredAndHiddenAssetsAreFoundOnlyByTheAllObjectsSearch)
{
    Object* loose = NewTestObject(FixtureAsset::kClassID, "loose");
    Object* stored = NewTestObject(FixtureAsset::kClassID, "stored");
    stored->SetIsPersistent(true);
    Object* unsaved = NewTestObject(FixtureAsset::kClassID, "unsaved");
    // This object is not persistent, so its hide flags alone must keep it out of the scene search.
    unsaved->SetHideFlags(4);

    const std::vector<Object*> scene = Found(EngineClass("FixtureAsset"), kFindSceneObjects);
    const std::vector<Object*> all = Found(EngineClass("FixtureAsset"), kFindAllObjects);
    EXPECT_TRUE(Contains(scene, loose));
    EXPECT_FALSE(Contains(scene, stored));
    EXPECT_FALSE(Contains(scene, unsaved));
    EXPECT_TRUE(Contains(all, loose));
    EXPECT_TRUE(Contains(all, stored));
    EXPECT_TRUE(Contains(all, unsaved));

    stored->SetIsPersistent(false);
    DeleteObject(loose);
    DeleteObject(stored);
    DeleteObject(unsaved);
}

TEST(FindAllObjectsOfType, AScriptableObjectIsASceneObjectWithoutAGameObject)
{
    MonoScript* script = CreateMonoScriptForClass(ScriptClass("Settings"));
    ASSERT_NE(script, nullptr);
    ASSERT_EQ(script->GetScriptKind(), kScriptKindScriptableObject);
    // Created directly and never attached to a game object, yet the scene search has to find it.
    MonoBehaviour* settings =
        static_cast<MonoBehaviour*>(CreateObjectOfClass(MonoBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(settings, nullptr);
    settings->SetScriptReference(script->GetInstanceID());
    // The script reference must have produced a managed instance of Settings before the searches
    // by that class.
    ASSERT_NE(settings->GetInstance(), nullptr);

    EXPECT_TRUE(Contains(Found(ScriptClass("Settings"), kFindSceneObjects), settings));
    EXPECT_TRUE(Contains(Found(ScriptClass("Settings"), kFindAllObjects), settings));
    // Deleted before the script it refers to.
    DeleteObject(settings);
    DeleteObject(script);
}
