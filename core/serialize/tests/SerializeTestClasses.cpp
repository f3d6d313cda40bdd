/*
 * Registers the serialization tests' object classes and implements their transfer walks and load
 * callbacks. A Transfer template visits the fields in stream order and serves reading and writing
 * alike, so both directions agree on the layout. The callbacks append to function-local static
 * lists that outlive the objects, and static switches make SmallObject start further loads from
 * inside its own callbacks. Tests have to reset these lists and switches, since they last for the
 * whole process.
 */
#include "core/serialize/tests/SerializeTestClasses.h"

#include "core/ClassRegistry.h"
#include "core/serialize/PersistentManager.h"
#include "foundation/Thread.h"

void EnsureSerializeTestClasses()
{
    // Lives for the whole process, so repeated calls return at once and no class ID is registered
    // twice from here.
    static bool s_Registered = false;
    if (s_Registered)
        return;
    s_Registered = true;
    RegisterObjectClass(FieldsObject::kClassID, NamedObject::kClassID, "FieldsObject", sizeof(FieldsObject),
                        &ProduceObject<FieldsObject>, false);
    RegisterObjectClass(ValuesObject::kClassID, EditorExtension::kClassID, "ValuesObject", sizeof(ValuesObject),
                        &ProduceObject<ValuesObject>, false);
    RegisterObjectClass(SmallObject::kClassID, EditorExtension::kClassID, "SmallObject", sizeof(SmallObject),
                        &ProduceObject<SmallObject>, false);
    // Rebuilds the derivation table with the classes above.
    RegisterAllClasses();
}

std::vector<std::pair<int32_t, int>>& FieldsObject::AfterLoads()
{
    static std::vector<std::pair<int32_t, int>> loads;
    return loads;
}

void FieldsObject::OnAfterLoad(AwakeFromLoadMode mode)
{
    AfterLoads().push_back(std::make_pair(GetInstanceID(), (int)mode));
}

std::vector<std::pair<int32_t, int>>& FieldsObject::Checks()
{
    static std::vector<std::pair<int32_t, int>> checks;
    return checks;
}

void FieldsObject::CheckConsistency()
{
    // Counts the loads recorded so far for this ID: after loads of 10, 12 and 10, a check of 10
    // appends (10, 2). A count of 0 means the check ran before the load.
    int loads = 0;
    for (const auto& load : AfterLoads())
        loads += load.first == GetInstanceID() ? 1 : 0;
    Checks().push_back(std::make_pair(GetInstanceID(), loads));
}

template <class TransferFunction>
void FieldsObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Int, "m_Int");
    transfer.Transfer(m_BoolA, "m_BoolA");
    transfer.Transfer(m_BoolB, "m_BoolB");
    // Pads after the two one-byte bools so that m_Float starts aligned. The two 16-bit fields
    // further down fill four bytes together and need no such call.
    transfer.Align();
    transfer.Transfer(m_Float, "m_Float");
    transfer.Transfer(m_Byte, "m_Byte");
    transfer.Transfer(m_Char, "m_Char");
    transfer.Align();
    transfer.Transfer(m_Short, "m_Short");
    transfer.Transfer(m_UShort, "m_UShort");
    transfer.Transfer(m_UInt, "m_UInt");
    transfer.Transfer(m_Long, "m_Long");
    transfer.Transfer(m_Double, "m_Double");
    transfer.Transfer(m_Text, "m_Text");
    transfer.Transfer(m_Ints, "m_Ints");
    transfer.Transfer(m_Floats, "m_Floats");
    transfer.Transfer(m_Flags, "m_Flags");
    transfer.Align();
    transfer.Transfer(m_Strings, "m_Strings");
    transfer.Transfer(m_Map, "m_Map");
    transfer.Transfer(m_Set, "m_Set");
    transfer.Transfer(m_Nested, "m_Nested");
    transfer.Transfer(m_Ref, "m_Ref");
    transfer.Transfer(m_Typed, "m_Typed");
    transfer.Transfer(m_Cached, "m_Cached", kMetaFlagStrongPPtr | kMetaFlagHideInEditor);
    transfer.Transfer(m_Refs, "m_Refs");
    transfer.Transfer(m_Holder, "m_Holder", kMetaFlagNotEditable);
    // For a write this is the array's size. For a read the size call replaces it with the stored
    // one, and the array must have that size before the bytes are copied into it.
    int32_t blobSize = (int32_t)m_Blob.size();
    transfer.TransferTypelessDataSize(blobSize, "m_Blob");
    if constexpr (TransferFunction::kIsReading)
        m_Blob.resize_uninitialized((size_t)blobSize);
    transfer.TransferTypelessDataBytes(blobSize, m_Blob.data());
}
// The template's body is visible in this source file alone, so the instantiations that other code
// links to have to come from here.
QUARN_IMPLEMENT_SERIALIZE(FieldsObject)

template <class TransferFunction>
void ValuesObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Vector2, "m_Vector2");
    transfer.Transfer(m_Vector3, "m_Vector3");
    transfer.Transfer(m_Vector4, "m_Vector4");
    transfer.Transfer(m_Rotation, "m_Rotation");
    transfer.Transfer(m_Color, "m_Color");
    transfer.Transfer(m_Color32, "m_Color32");
    transfer.Transfer(m_Rect, "m_Rect");
    transfer.Transfer(m_Bounds, "m_Bounds");
    transfer.Transfer(m_Mask, "m_Mask");
    transfer.Transfer(m_Matrix, "m_Matrix");
}
QUARN_IMPLEMENT_SERIALIZE(ValuesObject)

bool& SmallObject::ResolveOnLoad()
{
    static bool resolve = false;
    return resolve;
}

std::vector<std::pair<int32_t, int>>& SmallObject::AfterLoads()
{
    static std::vector<std::pair<int32_t, int>> loads;
    return loads;
}

void SmallObject::OnAfterLoad(AwakeFromLoadMode mode)
{
    // Recorded before m_Next is followed: if A refers to B and B is loaded by the dereference, the
    // list reads A, B and so shows the nesting order.
    AfterLoads().push_back(std::make_pair(GetInstanceID(), (int)mode));
    if (ResolveOnLoad())
        m_Next.Dereference();
}

std::vector<SmallObject::ThreadedLoad>& SmallObject::ThreadedLoads()
{
    static std::vector<ThreadedLoad> loads;
    return loads;
}

bool& SmallObject::LoadSelfInThreadedStep()
{
    static bool load = false;
    return load;
}

Object*& SmallObject::LoadedInThreadedStep()
{
    static Object* loaded = nullptr;
    return loaded;
}

void SmallObject::OnAfterLoadThreaded()
{
    if (LoadSelfInThreadedStep())
        LoadedInThreadedStep() = GetPersistentManager()->LoadObject(GetInstanceID());
    // Stays at -1 when there is no persistent manager, and the entry below then records path ID
    // -1.
    SerializedObjectIdentifier identifier = {-1, -1};
    if (PersistentManager* manager = GetPersistentManager())
        manager->InstanceIDToSerializedObjectIdentifier(GetInstanceID(), identifier);
    ThreadedLoads().push_back(ThreadedLoad{GetInstanceID(), identifier.localIdentifierInFile,
                                           Thread::CurrentThreadIsMainThread()});
}

template <class TransferFunction>
void SmallObject::Transfer(TransferFunction& transfer)
{
    // The int takes 4 bytes and the reference 8; the raw 12-byte objects in the file tests depend
    // on this order.
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Next, "m_Next");
}
QUARN_IMPLEMENT_SERIALIZE(SmallObject)
