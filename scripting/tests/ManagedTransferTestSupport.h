/*
 * Runs the managed field passes on a script instance and turns each outcome into a plain value
 * that a test can compare: bytes, a tree, text or a small result. An instance goes through
 * WriteFields to a byte vector, which ReadFields can load into another instance and Dump can print
 * with the tree from FieldTree. Fields are set and checked by name straight through Mono, so a
 * test can see a value without relying on the pass it is testing. RemapFields runs the reference
 * pass with a functor such as MapFunctor, which records its calls.
 */
#pragma once

// Running the managed field passes over fixture script instances: byte streams in and out, type
// trees, a printed tree shape, and field access by name.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/CacheWriter.h"
#include "core/serialize/PPtrRemapTransfer.h"
#include "core/serialize/TypeTreeDumper.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "scripting/ManagedFieldTransfer.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/detail/Mono.h"
#include "scripting/tests/ScriptingTestEnvironment.h"

namespace transfer_test
{
typedef std::vector<uint8_t> Bytes;

// Joins the writer's fixed-size blocks into one vector. The last copy stops at the file length:
// for kBlockSize + 10 bytes the second round copies 10, so the unused rest of a block never
// reaches a comparison.
inline Bytes Written(BlockMemoryCacheWriter& writer)
{
    Bytes bytes(writer.GetFileLength());
    for (size_t offset = 0; offset < bytes.size(); offset += BlockMemoryCacheWriter::kBlockSize)
        std::memcpy(bytes.data() + offset, writer.GetCacheBlocks()[offset / BlockMemoryCacheWriter::kBlockSize],
                    std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - offset));
    return bytes;
}

// A new instance of a fixture script class with its constructor run.
inline ScriptingObjectPtr NewInstance(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = CreateScriptingObject(klass);
    InvokeDefaultConstructorLogged(object);
    return object;
}

inline Bytes WriteFields(ScriptingObjectPtr instance, ScriptingClassPtr klass, uint32_t options = 0)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer transfer(writer, options);
    TransferManagedObject(instance, klass, transfer);
    // Complete() has to come before Written(), which takes the writer's length and blocks as
    // final.
    transfer.Complete();
    return Written(writer);
}

struct ReadResult
{
    size_t consumed = 0;
    bool error = false;
};

// Reads through blocks of `blockSize` bytes, so values meet block ends.
inline ReadResult ReadFields(ScriptingObjectPtr instance, ScriptingClassPtr klass, const Bytes& bytes,
                             size_t blockSize = 16, uint32_t options = 0)
{
    // With the default blockSize, 20 bytes make two blocks, the second holding 4 bytes of data and
    // 12 zeros. An empty input counts as one byte here, so there is still one zeroed block to
    // point at.
    std::vector<Bytes> storage;
    std::vector<uint8_t*> blocks;
    for (size_t offset = 0; offset < std::max<size_t>(bytes.size(), 1); offset += blockSize)
    {
        storage.emplace_back(blockSize, 0);
        if (offset < bytes.size())
            std::memcpy(storage.back().data(), bytes.data() + offset, std::min(blockSize, bytes.size() - offset));
    }
    for (Bytes& block : storage)
        blocks.push_back(block.data());
    // The reader gets raw pointers into storage, so storage and blocks must outlive it. The length
    // passed is the real byte count, not the padded total of the blocks.
    MemoryCacherReadBlocks reader(blocks.data(), bytes.size(), blockSize);
    BinaryReadTransfer transfer(options);
    transfer.GetCursor().Init(reader, 0, bytes.size());
    TransferManagedObject(instance, klass, transfer);
    ReadResult result;
    // Taken before Finish(), so the flag tells of the field pass alone.
    result.error = transfer.GetCursor().HasError();
    result.consumed = transfer.GetCursor().Finish();
    return result;
}

// The managed fields under a root "Base" of type "MonoBehaviour".
inline TypeTree FieldTree(ScriptingObjectPtr instance, ScriptingClassPtr klass)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    // The root stays open during the pass, which makes the script's fields its children.
    transfer.BeginNode("Base", "MonoBehaviour", nullptr, kNoTransferFlags);
    TransferManagedObject(instance, klass, transfer);
    transfer.EndNode();
    return tree;
}

// One line per node: indentation, "name (type) size flags", "[]" for arrays.
inline void AppendShape(const TypeTree& node, int depth, std::string& out)
{
    // A node "number" of type "int" at depth 1, with size 4 and no flags, prints as "  number
    // (int) 4 0x0". The version is added just when it differs from 1, so expected texts stay
    // short.
    char flags[32];
    std::snprintf(flags, sizeof(flags), "0x%x", node.m_MetaFlag);
    out += std::string((size_t)depth * 2, ' ') + node.m_Name.c_str() + " (" + node.m_Type.c_str() + ") " +
           std::to_string(node.m_ByteSize) + " " + flags + (node.m_IsArray ? " []" : "") +
           (node.m_Version != 1 ? " v" + std::to_string(node.m_Version) : "") + "\n";
    for (const TypeTree& child : node.m_Children)
        AppendShape(child, depth + 1, out);
}
inline std::string Shape(const TypeTree& tree)
{
    std::string out;
    AppendShape(tree, 0, out);
    return out;
}

inline std::string Dump(const TypeTree& tree, const Bytes& bytes)
{
    EngineString out;
    // A failed dump is a non-fatal failure: the text produced so far is shown and still returned.
    EXPECT_TRUE(DumpTypeTreeData(tree, bytes.data(), bytes.size(), out, 64)) << out.c_str();
    return out.c_str();
}

// Searches from the object's run-time class towards its base classes, so a field of a derived
// class wins over one of the same name further up. A missing name fails the test without stopping
// it and gives null, which the accessors below pass straight on: the name has to exist.
inline MonoClassField* Field(ScriptingObjectPtr object, const char* name)
{
    for (MonoClass* klass = mono_object_get_class(ToMono(object)); klass != nullptr; klass = mono_class_get_parent(klass))
        if (MonoClassField* field = mono_class_get_field_from_name(klass, name))
            return field;
    ADD_FAILURE() << "no field " << name;
    return nullptr;
}

// T must have the size of the field's own type, because Mono copies the field's full width into
// the local: int32_t for a C# int, double for a C# double.
template <class T>
T GetValue(ScriptingObjectPtr object, const char* name)
{
    T value{};
    mono_field_get_value(ToMono(object), Field(object, name), &value);
    return value;
}

template <class T>
void SetValue(ScriptingObjectPtr object, const char* name, T value)
{
    mono_field_set_value(ToMono(object), Field(object, name), &value);
}

inline ScriptingObjectPtr GetObject(ScriptingObjectPtr object, const char* name)
{
    return GetValue<ScriptingObjectPtr>(object, name);
}

inline void SetObject(ScriptingObjectPtr object, const char* name, ScriptingObjectPtr value)
{
    // For a reference field Mono wants the object pointer itself, whereas SetValue passes the
    // address of a value.
    mono_field_set_value(ToMono(object), Field(object, name), ToMono(value));
}

// Calls an instance method of the object with argument pointers; fails the test on an exception.
inline ScriptingObjectPtr Call(ScriptingObjectPtr object, const char* method, std::vector<void*> arguments = {})
{
    // The lookup goes by name and argument count, so overloads with equal counts can't be told
    // apart. In the argument list a value type is given as a pointer to the value, a reference
    // type as the object itself.
    MonoMethod* target = mono_class_get_method_from_name(mono_object_get_class(ToMono(object)), method,
                                                         (int)arguments.size());
    EXPECT_NE(target, nullptr) << method;
    MonoObject* exception = nullptr;
    MonoObject* result = mono_runtime_invoke(target, ToMono(object), arguments.data(), &exception);
    EXPECT_EQ(exception, nullptr) << method;
    return FromMono(result);
}

// Class-name texts of all nodes directly below a node.
inline std::vector<std::string> ChildNames(const TypeTree& node)
{
    std::vector<std::string> names;
    for (const TypeTree& child : node.m_Children)
        names.push_back(child.m_Name.c_str());
    return names;
}

// The four bytes in the machine's own order, as one piece of an expected stream: on a
// little-endian machine Int(1) is 01 00 00 00.
inline Bytes Int(int32_t value)
{
    Bytes bytes(4);
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}

// Adds no alignment between the parts; a stream with padding needs the padding as a part of its
// own.
inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Maps instance IDs through a table and records what it was given.
class MapFunctor : public GenerateIDFunctor
{
public:
    // The first matching entry wins and an unlisted ID comes back unchanged: with {5, 9} in the
    // table, 5 becomes 9 and 7 stays 7.
    std::vector<std::pair<int32_t, int32_t>> map;
    std::vector<std::pair<int32_t, uint32_t>> seen;

    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        // Recorded before the lookup, so unmapped and repeated IDs appear too, in call order.
        seen.emplace_back(instanceID, metaFlags);
        for (const auto& entry : map)
            if (entry.first == instanceID)
                return entry.second;
        return instanceID;
    }
};

inline void RemapFields(ScriptingObjectPtr instance, ScriptingClassPtr klass, GenerateIDFunctor& functor,
                        bool writeBack)
{
    PPtrRemapTransfer transfer(0, &functor, writeBack);
    TransferManagedObject(instance, klass, transfer);
}
}  // namespace transfer_test
