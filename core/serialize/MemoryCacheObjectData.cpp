/*
 * Moves object state through a byte array and walks references between objects. A copy runs the
 * write walk of one object into a temporary array and the read walk of the other over the same
 * bytes with the same options, so both walks must agree on the layout. Collecting IDs recurses
 * through the remap walk instead, with the caller's set serving both as the result and as the mark
 * of what was visited.
 */
#include "core/serialize/MemoryCacheObjectData.h"

#include "core/Object.h"
#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/MemoryCache.h"
#include "core/serialize/TypeTree.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "foundation/Log.h"

void WriteObjectToVector(Object& object, dynamic_array<uint8_t>& buffer, uint32_t options)
{
    buffer.resize_uninitialized(0);
    MemoryCacheWriter writer(buffer);
    BinaryWriteTransfer transfer(writer, options);
    object.SerializeWrite(transfer);
    const size_t position = transfer.GetPosition();
    const bool completed = transfer.GetCursor().Complete();
    if (!completed || position != buffer.size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromVector(Object& object, dynamic_array<uint8_t>& buffer, uint32_t options)
{
    MemoryCacheReader reader(buffer);
    BinaryReadTransfer transfer(options);
    BlockReadCursor& cursor = transfer.GetCursor();
    cursor.Init(reader, 0, buffer.size());
    object.SerializeRead(transfer);
    // The cursor stops at the end of the range and keeps an error state instead of moving past it.
    const bool overran = cursor.HasError();
    const size_t position = cursor.Finish();
    if (overran || position > buffer.size())
        ErrorString("Error while reading serialized data.");
}

void CopySerializedObjectData(Object& source, Object& destination)
{
    if (source.GetClassID() != destination.GetClassID())
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    // Equal class IDs do not prove equal fields for script objects, so their type trees are
    // compared too, before the destination is touched.
    if (source.IsScriptObject())
    {
        TypeTree sourceTree;
        TypeTree destinationTree;
        BuildObjectTypeTree(source, sourceTree, kTransferObjectCopy);
        BuildObjectTypeTree(destination, destinationTree, kTransferObjectCopy);
        if (!TypeTree::Equals(sourceTree, destinationTree))
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }
    // The heap, not the thread's stack allocator: a large state would be reallocated there many
    // times while it doubles.
    dynamic_array<uint8_t> buffer(kMemSerialization);
    WriteObjectToVector(source, buffer, kTransferObjectCopy);
    ReadObjectFromVector(destination, buffer, kTransferObjectCopy);
    destination.OnAfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kMetaFlagStrongPPtr) == 0)
        return instanceID;
    Object* object = ResolveInstanceIDThreadSafe(instanceID);
    if (object == nullptr)
        return instanceID;
    // The ID goes in before the walk, which is what ends cycles: with A referring to B and B to A,
    // the second visit to A finds it in the set and returns.
    if (!m_IDs->insert(instanceID).second)
        return instanceID;
    // Write-back is off: the walk only reports references to this collector, and the object keeps
    // its own.
    PPtrRemapTransfer transfer(0, this, false);
    object->SerializeRemap(transfer);
    return instanceID;
}

void CollectReferencedObjectIDs(Object& object, std::set<int32_t>& ids)
{
    IDCollectorFunctor collector(ids);
    // The root is treated as a strong reference, so it lands in the set too. An ID already in the
    // set counts as walked, and its references are not followed.
    collector.GenerateInstanceID(object.GetInstanceID(), kMetaFlagStrongPPtr);
}
