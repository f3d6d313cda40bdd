/*
 * Checks the link between a native object and its managed wrapper from both ends: native calls
 * make, bind and look up wrappers, and CallInvocations runs script methods on the same handles to
 * see what scripts observe. A handle carries an instance ID and a cached native pointer. Deleting
 * the object clears the pointer but leaves the ID, so much here turns on which of the two a lookup
 * goes by. Tracked references and the mapping from script classes to engine class IDs are checked
 * at the end.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/ClassRegistry.h"
#include "foundation/tests/ConsoleCapture.h"
#include "scripting/InternalCalls.h"
#include "scripting/MonoManager.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingWrapper.h"
#include "scripting/detail/Mono.h"
#include "scripting/tests/ScriptingTestEnvironment.h"

namespace
{
// Asks the script method, because a destroyed object's handle is still a non-null pointer in C++:
// comparing it with nullptr here would give false where scripts see null.
bool IsNullInScripts(ScriptingObjectPtr handle)
{
    return UnboxBool(CallInvocations("IsNull", {handle}));
}
}

TEST(ScriptingWrapper, IsMadeOnceWithTheObjectsLink)
{
    Object* asset = NewTestObject(FixtureAsset::kClassID, "first");
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(asset);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(GetScriptingObjectClass(wrapper), EngineClass("FixtureAsset"));
    EXPECT_EQ(GetScriptingObjectInstanceID(wrapper), asset->GetInstanceID());
    EXPECT_EQ(GetScriptingObjectCachedPointer(wrapper), asset);
    EXPECT_EQ(GetOrCreateScriptingWrapper(asset), wrapper);
    EXPECT_EQ(asset->GetCachedScriptingObject(), wrapper);
    // The object's link to its wrapper is a GC handle: nonzero once the wrapper exists, with the
    // wrapper as its target.
    EXPECT_NE(asset->GetScriptingGCHandle(), 0u);
    EXPECT_EQ(ScriptingGCHandleGetTarget(asset->GetScriptingGCHandle()), wrapper);
    EXPECT_EQ(GetOrCreateScriptingWrapper(nullptr), nullptr);
    DeleteObject(asset);
}

TEST(ScriptingWrapper, ClassWithoutMirrorUsesTheNearestBaseMirror)
{
    Object* subclass = NewTestObject(FixtureAssetSubclass::kClassID);
    // The lookup climbs the native class's bases until one has a managed class: the subclass stops
    // at FixtureAsset, and the unmirrored class goes as far as Object.
    EXPECT_EQ(GetScriptingObjectClass(GetOrCreateScriptingWrapper(subclass)), EngineClass("FixtureAsset"));
    Object* unmirrored = NewTestObject(UnmirroredObject::kClassID);
    EXPECT_EQ(GetScriptingObjectClass(GetOrCreateScriptingWrapper(unmirrored)), EngineClass("Object"));
    DeleteObject(subclass);
    DeleteObject(unmirrored);
}

TEST(ScriptingWrapper, BindKeepsTheFirstWrapper)
{
    Object* asset = NewTestObject();
    ScriptingObjectPtr first = CreateScriptingObject(EngineClass("FixtureAsset"));
    ScriptingObjectPtr second = CreateScriptingObject(EngineClass("FixtureAsset"));
    EXPECT_EQ(BindScriptingWrapper(first, asset), first);
    // The losing handle is left unlinked, with a null cached pointer, so a caller must go on with
    // the returned handle and not with the one it passed in.
    EXPECT_EQ(BindScriptingWrapper(second, asset), first);
    EXPECT_EQ(GetScriptingObjectCachedPointer(second), nullptr);
    DeleteObject(asset);
}

TEST(ScriptingWrapper, DestroyedObjectsWrapperIsNullKeepsItsIDAndItsMembersThrow)
{
    Object* asset = NewTestObject(FixtureAsset::kClassID, "doomed");
    // Read before the deletion, since the asset can't be asked afterwards; the checks below
    // compare the dead wrapper's ID with this copy.
    const int32_t id = asset->GetInstanceID();
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(asset);
    // The wrapper is inspected after its object has gone, so the test holds a GC handle of its own
    // until the last check.
    const ScriptingGCHandle keep = ScriptingGCHandleNew(wrapper);

    EXPECT_FALSE(IsNullInScripts(wrapper));
    EXPECT_TRUE(UnboxBool(CallInvocations("IsTrue", {wrapper})));
    EXPECT_EQ(ToText(CallInvocations("ReadName", {wrapper})), "name:doomed");
    EXPECT_EQ(ToText(CallInvocations("CallNative", {wrapper})), "class:200");

    DeleteObject(asset);

    EXPECT_EQ(GetScriptingObjectCachedPointer(wrapper), nullptr);
    EXPECT_FALSE(IsNativeObjectAlive(wrapper));
    EXPECT_TRUE(IsNullInScripts(wrapper));
    EXPECT_FALSE(UnboxBool(CallInvocations("IsTrue", {wrapper})));
    EXPECT_EQ(UnboxInt(CallInvocations("InstanceID", {wrapper})), id);
    EXPECT_EQ(GetScriptingObjectInstanceID(wrapper), id);
    // The native side raises NullReferenceException with an empty message.
    EXPECT_EQ(ToText(CallInvocations("ReadName", {wrapper})), "NullReferenceException:");
    EXPECT_EQ(ToText(CallInvocations("CallNative", {wrapper})), "NullReferenceException:");
    ScriptingGCHandleFree(keep);
}

TEST(ScriptingWrapper, Equality)
{
    Object* a = NewTestObject();
    Object* b = NewTestObject();
    ScriptingObjectPtr handleA = GetOrCreateScriptingWrapper(a);
    ScriptingObjectPtr handleB = GetOrCreateScriptingWrapper(b);
    // A second handle of the same object (a managed object bound by hand).
    ScriptingObjectPtr otherHandleA = CreateScriptingObject(EngineClass("FixtureAsset"));
    // Linked by hand because BindScriptingWrapper would return handleA and leave this handle
    // without a pointer. The result is two distinct managed objects with one ID and one native
    // pointer.
    SetScriptingObjectInstanceID(otherHandleA, a->GetInstanceID());
    SetScriptingObjectCachedPointer(otherHandleA, a);

    EXPECT_TRUE(CompareBaseObjects(handleA, otherHandleA));
    EXPECT_FALSE(CompareBaseObjects(handleA, handleB));
    EXPECT_FALSE(CompareBaseObjects(handleA, nullptr));
    EXPECT_TRUE(CompareBaseObjects(nullptr, nullptr));

    // A third object is needed so that two dead handles with different instance IDs can be
    // compared; its wrapper has to be made while it is still alive.
    Object* c = NewTestObject();
    ScriptingObjectPtr handleC = GetOrCreateScriptingWrapper(c);
    DeleteObject(b);
    DeleteObject(c);
    // A dead handle equals null on either side of the comparison. Two dead handles therefore equal
    // each other as well, although they stood for different objects.
    EXPECT_TRUE(CompareBaseObjects(handleB, nullptr));
    EXPECT_TRUE(CompareBaseObjects(nullptr, handleB));
    EXPECT_TRUE(CompareBaseObjects(handleB, handleC));  // two dead handles
    EXPECT_FALSE(CompareBaseObjects(handleA, handleB)); // live against dead
    DeleteObject(a);
}

TEST(ScriptingWrapper, HandleWithClearedPointerIsFoundAgainThroughItsInstanceID)
{
    Object* asset = NewTestObject(FixtureAsset::kClassID, "found");
    ScriptingObjectPtr handle = CreateScriptingObject(EngineClass("FixtureAsset"));
    // Just the ID is set and the cached pointer stays null, so the lookups below start from the ID
    // alone.
    SetScriptingObjectInstanceID(handle, asset->GetInstanceID());

    EXPECT_TRUE(IsNativeObjectAlive(handle));
    EXPECT_EQ(ScriptingObjectToObjectLenient<FixtureAsset>(handle), asset);
    EXPECT_EQ(ScriptingObjectToObject<FixtureAsset>(handle), asset);
    EXPECT_EQ(ToText(CallInvocations("ReadName", {handle})), "name:found");

    // The instance ID of an object of another class gives no object: strict lookups raise.
    Object* other = NewTestObject(UnmirroredObject::kClassID);
    ScriptingObjectPtr wrongClass = CreateScriptingObject(EngineClass("FixtureAsset"));
    SetScriptingObjectInstanceID(wrongClass, other->GetInstanceID());
    // The lenient lookup answers a class mismatch with null, while the native call made from
    // script ends in the same exception text as for a destroyed object.
    EXPECT_EQ(ScriptingObjectToObjectLenient<FixtureAsset>(wrongClass), nullptr);
    EXPECT_EQ(ToText(CallInvocations("CallNative", {wrongClass})), "NullReferenceException:");
    DeleteObject(asset);
    DeleteObject(other);
}

namespace
{
// An object of the script behaviour's class ID (114), whose wrapper the script system makes.
class BehaviourLike : public EditorExtension
{
public:
    BehaviourLike(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    int GetClassID() const override { return 114; }
};
}

TEST(ScriptingWrapper, BehaviourHandleWithClearedPointerIsDead)
{
    Object* behaviour = Object::AllocateInstanceIDAndRegister(ProduceObject<BehaviourLike>(kMemBaseObject, kCreateObjectDefault));
    ScriptingObjectPtr handle = CreateScriptingObject(EngineClass("MonoBehaviour"));
    SetScriptingObjectInstanceID(handle, behaviour->GetInstanceID());
    // The ID names a live, registered object, yet that is not enough here: unlike the FixtureAsset
    // handle in the test above, a MonoBehaviour handle counts as alive by its cached pointer.
    EXPECT_FALSE(IsNativeObjectAlive(handle));
    // No wrapper is made on demand for class ID 114, so callers must expect null even for a live
    // object.
    EXPECT_EQ(GetOrCreateScriptingWrapper(behaviour), nullptr);
    SetScriptingObjectCachedPointer(handle, behaviour);
    EXPECT_TRUE(IsNativeObjectAlive(handle));
    DeleteObject(behaviour);
}

TEST(ScriptingWrapper, InstanceIDToWrapper)
{
    Object* asset = NewTestObject();
    // Either call may run first, as C++ leaves the order of arguments open; whichever does makes
    // the wrapper and the other finds it.
    EXPECT_EQ(InstanceIDToScriptingWrapper(asset->GetInstanceID()), GetOrCreateScriptingWrapper(asset));
    EXPECT_EQ(InstanceIDToScriptingWrapper(0), nullptr);
    DeleteObject(asset);
}

TEST(ScriptingWrapper, TrackedReferenceIsMadeOnceAndPointsBackAtItsRecord)
{
    struct Record
    {
        // Zero means that no managed object has been made yet. The first call stores its GC handle
        // here, and the second call finds the same object through it.
        ScriptingGCHandle handle = 0;
        int payload = 9;
    } record;
    ScriptingClassPtr klass = EngineClass("AnimationState");
    ScriptingObjectPtr first = GetOrCreateTrackedReference(&record, klass);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(record.handle, 0u);
    EXPECT_EQ(GetOrCreateTrackedReference(&record, klass), first);
    EXPECT_EQ(GetOrCreateTrackedReference(nullptr, klass), nullptr);
    // The first field of the managed object (declared in its base class) holds the record's address.
    MonoClassField* field = mono_class_get_field_from_name(EngineClass("TrackedReference"), "m_Ptr");
    void* stored = nullptr;
    // The offset Mono gives counts from the start of the object, header included, so it is added
    // to the object pointer itself.
    std::memcpy(&stored, reinterpret_cast<char*>(first) + mono_field_get_offset(field), sizeof(stored));
    EXPECT_EQ(stored, &record);
    // The record is a plain local that does not release its handle, so the test has to.
    ScriptingGCHandleFree(record.handle);
}

TEST(ScriptingWrapper, EngineClassIDOfScriptingClass)
{
    EXPECT_EQ(GetEngineClassIDOfScriptingClass(EngineClass("FixtureAsset")), FixtureAsset::kClassID);
    EXPECT_EQ(GetEngineClassIDOfScriptingClass(ScriptClass("CoroutineStart")), 114);
    EXPECT_EQ(GetEngineClassIDOfScriptingClass(ScriptClass("Settings")), 114);  // ScriptableObject reads as MonoBehaviour
    EXPECT_EQ(GetEngineClassIDOfScriptingClass(EngineClass("Texture")), 27);
    // A class that leads to no engine class gives -1, which callers must tell apart from a real
    // class ID.
    EXPECT_EQ(GetEngineClassIDOfScriptingClass(ScriptClass("NotAScript")), -1);
}
