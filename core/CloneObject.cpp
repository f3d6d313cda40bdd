/*
 * Clones live objects in passes that share one CloneRemapTable of source and copy instance IDs.
 * CloneObjectHierarchy first creates the copies and links game objects, components and transforms
 * directly, then moves each source's serialized state through a memory stream into its copy and
 * redirects references by the table. CloneObject and InstantiateObject rename the returned copy
 * and wake the copies last, so after-load steps run on a hierarchy that is already filled in.
 */
#include "core/CloneObject.h"

#include <algorithm>
#include <string>

#include "core/ClassIDs.h"
#include "core/ClassRegistry.h"
#include "core/DelayedCallManager.h"
#include "core/GameObject.h"
#include "core/ObjectReferences.h"
#include "core/Transform.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/CacheWriter.h"
#include "core/serialize/LoadedObjectQueue.h"
#include "core/serialize/PPtrRemapTransfer.h"

namespace
{
// Room for 64 pairs before the table has to grow, for example 16 game objects with three
// components each: 16 * (1 + 3) = 64.
constexpr size_t kFirstTableCapacity = 64;

CloneScriptReferenceFunction g_CloneScriptReference;
DestroyObjectImmediateFunction g_DestroyObjectImmediate;

void DestroyDelayedObject(Object* object, void*)
{
    if (g_DestroyObjectImmediate != nullptr)
        g_DestroyObjectImmediate(object);
    else
        DeleteObject(object);
}

// Redirects references to copied sources to their copies; every other reference is kept.
class RemapFunctorTempRemapTable : public GenerateIDFunctor
{
public:
    explicit RemapFunctorTempRemapTable(const CloneRemapTable& table) : m_Table(table) {}
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        // Find answers 0 for a source that was not copied, so 0 means keep the ID. With the single
        // pair (100, -8), a reference to 100 becomes -8 and one to 55 stays 55.
        const int32_t copy = m_Table.Find(instanceID);
        return copy != 0 ? copy : instanceID;
    }

private:
    const CloneRemapTable& m_Table;
};

// Copies a game object and its components, then (with its transform given) every child game
// object depth first, linking the copies' lists, game objects and parents directly. Returns the
// copy's Transform (null without one).
Transform* CopyGameObject(GameObject& source, Transform* sourceTransform, CloneRemapTable& table)
{
    GameObject* copy = static_cast<GameObject*>(
        CreateObjectOfClass(kGameObjectClassID, 0, source.GetMemoryLabel(), kCreateObjectDefault));
    if (copy == nullptr)
        return nullptr;
    table.Insert(source.GetInstanceID(), copy->GetInstanceID());

    dynamic_array<Quarn::ComponentPair>& copyComponents = copy->GetComponentContainerInternal();
    copyComponents.reserve((size_t)source.GetComponentCount());
    // A null component, or one whose class cannot be made, is skipped: the copy's list keeps the
    // source's order but can be shorter, so indices need not match.
    for (int i = 0; i < source.GetComponentCount(); ++i)
    {
        Component* component = source.GetComponentPtrAtIndex(i);
        if (component == nullptr)
            continue;
        Component* componentCopy = static_cast<Component*>(ProduceClone(*component));
        if (componentCopy == nullptr)
            continue;
        Quarn::ComponentPair pair;
        pair.classID = source.GetComponentClassIDAtIndex(i);
        pair.component.Set(componentCopy);
        copyComponents.push_back(pair);
        // Component::Transfer leaves m_GameObject out under kTransferObjectCopy, so the later
        // state copy does not set this link and it has to be made here.
        componentCopy->SetGameObjectInternal(copy);
        table.Insert(component->GetInstanceID(), componentCopy->GetInstanceID());
    }

    if (sourceTransform == nullptr)
        return nullptr;
    Transform* transformCopy = static_cast<Transform*>(Quarn::FindComponentWithExactClassID(*copy, kTransformClassID));
    if (transformCopy == nullptr)
        return nullptr;
    dynamic_array<CachedObjectRef<Transform>>& children = transformCopy->GetChildrenInternal();
    children.reserve((size_t)sourceTransform->GetChildrenCount());
    for (int i = 0; i < sourceTransform->GetChildrenCount(); ++i)
    {
        Transform* child = sourceTransform->GetChild(i);
        GameObject* childObject = child != nullptr ? child->GetGameObjectPtr() : nullptr;
        if (childObject == nullptr)
            continue;
        Transform* childCopy = CopyGameObject(*childObject, child, table);
        if (childCopy == nullptr)
            continue;
        // The father is set here and the child list below. No caller does this for the topmost
        // copy, so cloning a nested game object does not attach the copy to the source's parent.
        childCopy->GetFatherInternal().Set(transformCopy);
        children.push_back(CachedObjectRef<Transform>(childCopy));
    }
    return transformCopy;
}

void AppendCloneToName(Object& copy)
{
    // Joined in a separate string, so the text given to SetName does not depend on the name being
    // replaced: "Crate" becomes "Crate(Clone)".
    const std::string name = std::string(copy.GetName()) + "(Clone)";
    copy.SetName(name.c_str());
}

// The Transform an instantiated copy is placed by: its game object's.
Transform* RootTransformOf(Object& copy)
{
    const int classID = copy.GetClassID();
    GameObject* gameObject = nullptr;
    if (IsDerivedFrom(classID, kGameObjectClassID))
        gameObject = static_cast<GameObject*>(&copy);
    else if (IsDerivedFrom(classID, kComponentClassID))
        gameObject = static_cast<Component&>(copy).GetGameObjectPtr();
    // Null for an asset or a detached component; InstantiateObject then skips the placement but
    // still wakes the copy.
    return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
}
}

CloneRemapTable::CloneRemapTable() : m_Pairs(kMemTempAlloc)
{
    m_Pairs.reserve(kFirstTableCapacity);
}

void CloneRemapTable::Insert(int32_t source, int32_t copy)
{
    // Finds the first pair whose source is not below the new one. With sources 10 and 30,
    // inserting 20 stops at 30 and goes in front of it, which keeps the order that Find's
    // bisection needs.
    ClonePair* at = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), source,
                                     [](const ClonePair& pair, int32_t key) { return pair.source < key; });
    if (at != m_Pairs.end() && at->source == source)
        return;
    m_Pairs.insert(at, ClonePair{source, copy});
}

int32_t CloneRemapTable::Find(int32_t source) const
{
    const ClonePair* at = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), source,
                                           [](const ClonePair& pair, int32_t key) { return pair.source < key; });
    // The search can also stop at a larger source or at the end, so the key is checked first: with
    // sources 10 and 30, looking up 20 lands on 30 and gives 0.
    return at != m_Pairs.end() && at->source == source ? at->copy : 0;
}

void SetCloneScriptReferenceFunction(CloneScriptReferenceFunction function)
{
    g_CloneScriptReference = function;
}

Object* ProduceClone(Object& object)
{
    Object* clone = CreateObjectOfClass(object.GetClassID(), 0, object.GetMemoryLabel(), kCreateObjectDefault);
    if (clone != nullptr && clone->GetClassID() == kMonoBehaviourClassID && g_CloneScriptReference != nullptr)
        g_CloneScriptReference(*clone, object);
    return clone;
}

Object* CloneObjectHierarchy(Object& object, CloneRemapTable& table)
{
    const int classID = object.GetClassID();
    GameObject* gameObject = nullptr;
    if (IsDerivedFrom(classID, kGameObjectClassID))
        gameObject = static_cast<GameObject*>(&object);
    else if (IsDerivedFrom(classID, kComponentClassID))
        gameObject = static_cast<Component&>(object).GetGameObjectPtr();

    // A detached component has no game object, so it takes the other branch and is copied alone,
    // like an asset.
    if (gameObject != nullptr)
    {
        Transform* transform =
            static_cast<Transform*>(Quarn::FindComponentWithExactClassID(*gameObject, kTransformClassID));
        CopyGameObject(*gameObject, transform, table);
    }
    else if (Object* copy = ProduceClone(object))
    {
        table.Insert(object.GetInstanceID(), copy->GetInstanceID());
    }

    // One stream for every pair: each write starts again at block 0 and trims the blocks past it.
    BlockMemoryCacheWriter stream(kMemTempAlloc);
    RemapFunctorTempRemapTable remap(table);
    // Starts only after the copies exist, because the order is by source ID, not by hierarchy, and
    // a reference may name an object whose pair comes later.
    for (size_t i = 0; i < table.size(); ++i)
    {
        Object* source = InstanceIDToObjectOrLoad(table[i].source);
        Object* copy = InstanceIDToObjectOrLoad(table[i].copy);
        if (source == nullptr || copy == nullptr)
            continue;

        BinaryWriteTransfer write(stream, kTransferObjectCopy);
        source->SerializeWrite(write);
        write.Complete();

        // The reader works on the stream's own blocks and length, so it is made after Complete and
        // finished before the next pair overwrites them.
        MemoryCacherReadBlocks reader(stream.GetCacheBlocks(), stream.GetFileLength(), BlockMemoryCacheWriter::kBlockSize);
        BinaryReadTransfer read(kTransferObjectCopy);
        read.GetCursor().Init(reader, 0, stream.GetFileLength());
        copy->SerializeRead(read);
        read.GetCursor().Finish();

        // The read has just filled the copy with the source's references, so the redirect must
        // follow it; done earlier, it would be overwritten.
        PPtrRemapTransfer remapTransfer(kTransferObjectCopy, &remap, true);
        copy->SerializeRemap(remapTransfer);
    }

    // For a component this gives the component's copy, not its game object's. Find gives 0 when
    // the object itself was not copied.
    return InstanceIDToObjectOrLoad(table.Find(object.GetInstanceID()));
}

void AwakeClonedObjects(const CloneRemapTable& table)
{
    LoadedObjectQueue queue;
    queue.Init(kMemTempAlloc);
    queue.Reserve(table.size());
    for (size_t i = 0; i < table.size(); ++i)
    {
        Object* copy = InstanceIDToObjectOrLoad(table[i].copy);
        if (copy == nullptr)
            continue;
        copy->SetHideFlags(0);
        queue.Add(copy);
    }
    queue.AwakeAllByExecutionOrder(kInstantiateOrCreateFromCodeAwakeFromLoad);
    queue.Clear();
}

Object* CloneObject(Object& object)
{
    CloneRemapTable table;
    Object* copy = CloneObjectHierarchy(object, table);
    if (copy != nullptr)
    {
        AppendCloneToName(*copy);
        AwakeClonedObjects(table);
    }
    return copy;
}

Object* InstantiateObject(Object& object, const Vector3f& position, const Quaternionf& rotation)
{
    CloneRemapTable table;
    Object* copy = CloneObjectHierarchy(object, table);
    if (copy == nullptr)
        return nullptr;
    AppendCloneToName(*copy);
    // Placed after the state copy, which brings in the source's own state, and before waking, so
    // after-load code sees the requested pose.
    if (Transform* root = RootTransformOf(*copy))
    {
        root->SetPosition(position);
        root->SetRotation(rotation);
    }
    AwakeClonedObjects(table);
    return copy;
}

void SetDestroyObjectImmediateFunction(DestroyObjectImmediateFunction function)
{
    g_DestroyObjectImmediate = function;
}

void DestroyObjectDelayed(Object* object, float delay)
{
    GetDelayedCallManager().ScheduleCall(&DestroyDelayedObject, PPtr<Object>(object != nullptr ? object->GetInstanceID() : 0),
                                         delay, nullptr, 0.0f, nullptr,
                                         DelayedCallManager::kRunFixedFrameRate | DelayedCallManager::kRunDynamicFrameRate);
}
