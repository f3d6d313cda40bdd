#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/NamedObject.h"
#include "core/PPtr.h"
#include "core/serialize/SerializeMacros.h"
#include "core/serialize/ValueTypeTransfers.h"
#include "foundation/DynamicArray.h"
#include "foundation/EngineString.h"

// Classes the serialization tests register under IDs no engine class uses (below the derivation
// table's limit, so class tests work on them). EnsureSerializeTestClasses registers them once per
// process and rebuilds the derivation table.
void EnsureSerializeTestClasses();

// A structure with a bool that aligns at its end.
struct NestedValue
{
    int32_t number = 0;
    bool flag = false;

    static const char* GetTypeString() { return "NestedValue"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(number, "number");
        transfer.Transfer(flag, "flag");
        transfer.Align();
    }
    bool operator==(const NestedValue& other) const { return number == other.number && flag == other.flag; }
};

// A structure holding a reference, visited with its own meta flags.
struct ReferenceHolder
{
    PPtr<Object> strong;
    PPtr<Object> plain;

    static const char* GetTypeString() { return "ReferenceHolder"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(strong, "strong", kMetaFlagStrongPPtr);
        transfer.Transfer(plain, "plain");
    }
};

// Every kind of field the visitors know, after NamedObject's name.
class FieldsObject : public NamedObject
{
public:
    static constexpr int kClassID = 220;
    typedef NamedObject Super;

    FieldsObject(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

    QUARN_DECLARE_SERIALIZE(FieldsObject)

    int32_t m_Int = 0;
    bool m_BoolA = false;
    bool m_BoolB = false;
    float m_Float = 0;
    uint8_t m_Byte = 0;
    char m_Char = 0;
    int16_t m_Short = 0;
    uint16_t m_UShort = 0;
    uint32_t m_UInt = 0;
    uint64_t m_Long = 0;
    double m_Double = 0;
    EngineString m_Text;
    dynamic_array<int32_t> m_Ints;
    std::vector<float> m_Floats;
    dynamic_array<bool> m_Flags;
    std::vector<EngineString> m_Strings;
    std::map<EngineString, int32_t> m_Map;
    std::set<int32_t> m_Set;
    std::vector<NestedValue> m_Nested;
    PPtr<Object> m_Ref;
    PPtr<FieldsObject> m_Typed;
    CachedPPtr<Object> m_Cached;
    std::vector<PPtr<Object>> m_Refs;
    ReferenceHolder m_Holder;
    dynamic_array<uint8_t> m_Blob;

    // Instance IDs and modes of every OnAfterLoad, in order.
    static std::vector<std::pair<int32_t, int>>& AfterLoads();
    // Every CheckConsistency, in order: the instance ID and how many OnAfterLoad calls of that ID
    // had been made before it.
    static std::vector<std::pair<int32_t, int>>& Checks();
};

// Every value type, once.
class ValuesObject : public EditorExtension
{
public:
    static constexpr int kClassID = 227;  // 221 is the animator override controller, which the builder registers
    typedef EditorExtension Super;

    ValuesObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    int GetClassID() const override { return kClassID; }

    QUARN_DECLARE_SERIALIZE(ValuesObject)

    Vector2f m_Vector2;
    Vector3f m_Vector3;
    Vector4f m_Vector4;
    Quaternionf m_Rotation;
    ColorRGBAf m_Color;
    PackedColorRGBA m_Color32;
    Rectf m_Rect;
    AABB m_Bounds;
    BitField m_Mask;
    Matrix4x4f m_Matrix;
};

// One int and a reference: 12 bytes, the smallest object the file tests need.
class SmallObject : public EditorExtension
{
public:
    static constexpr int kClassID = 222;
    typedef EditorExtension Super;

    SmallObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    int GetClassID() const override { return kClassID; }
    void OnAfterLoad(AwakeFromLoadMode mode) override;
    void OnAfterLoadThreaded() override;

    QUARN_DECLARE_SERIALIZE(SmallObject)

    int32_t m_Value = 0;
    PPtr<SmallObject> m_Next;

    // When set, OnAfterLoad dereferences m_Next (a load during a load).
    static bool& ResolveOnLoad();
    // Instance IDs and modes of every OnAfterLoad, in order.
    static std::vector<std::pair<int32_t, int>>& AfterLoads();

    struct ThreadedLoad
    {
        int32_t instanceID;
        int32_t pathID;    // what the persistent manager said of the ID during the step
        bool mainThread;
    };
    // Every OnAfterLoadThreaded, in order (written by the thread that ran it).
    static std::vector<ThreadedLoad>& ThreadedLoads();
    // When set, OnAfterLoadThreaded loads its own ID through the persistent manager on the thread
    // it runs on (before its entry is completed) and keeps the answer here.
    static bool& LoadSelfInThreadedStep();
    static Object*& LoadedInThreadedStep();
};
