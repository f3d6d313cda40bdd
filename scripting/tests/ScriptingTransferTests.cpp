// The binary and type-tree forms of the scripting host's serialized data: strings and string
// vectors as every field walk writes them, the text asset, the script asset and the scripting
// manager.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/serialize/BinaryReadTransfer.h"
#include "core/serialize/BinaryWriteTransfer.h"
#include "core/serialize/CacheReader.h"
#include "core/serialize/CacheWriter.h"
#include "core/serialize/TypeTreeDumper.h"
#include "core/serialize/TypeTreeTransfer.h"
#include "foundation/tests/ConsoleCapture.h"
#include "scripting/MonoManager.h"
#include "scripting/MonoScript.h"
#include "core/TextAsset.h"
#include "scripting/tests/ScriptingTestEnvironment.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// Joins the writer's fixed-size blocks into one vector. The last block may be partly filled, so
// only what is left is copied: with a length of kBlockSize + 10, the second pass copies 10 bytes.
// An empty writer gives an empty vector.
Bytes Written(BlockMemoryCacheWriter& writer)
{
    Bytes bytes(writer.GetFileLength());
    for (size_t offset = 0; offset < bytes.size(); offset += BlockMemoryCacheWriter::kBlockSize)
        std::memcpy(bytes.data() + offset, writer.GetCacheBlocks()[offset / BlockMemoryCacheWriter::kBlockSize],
                    std::min(BlockMemoryCacheWriter::kBlockSize, bytes.size() - offset));
    return bytes;
}

template <class T>
Bytes WriteField(T& value)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer transfer(writer, 0);
    transfer.Transfer(value, "value");
    // The transfer is completed before Written looks at the writer's length and blocks.
    transfer.Complete();
    return Written(writer);
}

Bytes WriteObject(Object& object)
{
    BlockMemoryCacheWriter writer(kMemTempAlloc);
    BinaryWriteTransfer transfer(writer, 0);
    object.SerializeWrite(transfer);
    transfer.Complete();
    return Written(writer);
}

// Bytes split into blocks of `blockSize` (a multiple of 4), read through a block cursor.
class Source
{
public:
    Source(const Bytes& bytes, size_t blockSize)
    {
        for (size_t offset = 0; offset < bytes.size(); offset += blockSize)
        {
            // Every block has the full size, with zeros after the data: 12 bytes in blocks of 8
            // give two blocks, the second with 4 zero bytes at its end. The reader is given the
            // true length, so this filler lies outside the readable range.
            m_Storage.emplace_back(blockSize, 0);
            std::memcpy(m_Storage.back().data(), bytes.data() + offset, std::min(blockSize, bytes.size() - offset));
        }
        for (Bytes& block : m_Storage)
            m_Blocks.push_back(block.data());
        m_Reader = new MemoryCacherReadBlocks(m_Blocks.data(), bytes.size(), blockSize);
        transfer.GetCursor().Init(*m_Reader, 0, bytes.size());
    }
    ~Source()
    {
        // The cursor works on the reader, so it has to finish before the reader is deleted.
        transfer.GetCursor().Finish();
        delete m_Reader;
    }

    BinaryReadTransfer transfer{0};

private:
    std::vector<Bytes> m_Storage;
    std::vector<uint8_t*> m_Blocks;
    MemoryCacherReadBlocks* m_Reader;
};

TypeTree TreeOf(Object& object)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &object, 0);
    object.SerializeTypeTree(transfer);
    return tree;
}

// Decodes the bytes by the tree alone and fails the test if that does not work, so a call is a
// check even when the text is not used.
std::string Dump(const TypeTree& tree, const Bytes& bytes)
{
    EngineString out;
    EXPECT_TRUE(DumpTypeTreeData(tree, bytes.data(), bytes.size(), out)) << out.c_str();
    return out.c_str();
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Int(int32_t value)
{
    Bytes bytes(4);
    // Copies the value in the machine's own byte order, so the expected data built with it matches
    // the literal tables here, which start with the low byte, on a little-endian machine.
    std::memcpy(bytes.data(), &value, 4);
    return bytes;
}
}

TEST(StringTransfer, StringIsLengthBytesAndPadding)
{
    EngineString abc = "abc";
    // A length of 3, three characters and one zero to reach a multiple of 4. The empty string
    // below is its length alone, as 4 bytes are already aligned.
    EXPECT_EQ(WriteField(abc), (Bytes{0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x63, 0x00}));
    EngineString empty;
    EXPECT_EQ(WriteField(empty), (Bytes{0x00, 0x00, 0x00, 0x00}));
}

TEST(StringTransfer, StringVectorAlignsAfterEachString)
{
    std::vector<EngineString> strings = {"a", "bc"};
    // The count 2, then 4 + 1 + 3 bytes for "a" and 4 + 2 + 2 for "bc", which makes 20 bytes.
    const Bytes expected = {0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x61, 0x00, 0x00, 0x00,
                            0x02, 0x00, 0x00, 0x00, 0x62, 0x63, 0x00, 0x00};
    EXPECT_EQ(WriteField(strings), expected);

    // Read back through 4-byte blocks: every value meets a block end.
    Source source(expected, 4);
    // Starts with more entries than the data holds, so the comparison shows that the read replaces
    // the old content and shrinks the vector to two.
    std::vector<EngineString> read = {"stale", "entries", "dropped"};
    source.transfer.Transfer(read, "value");
    EXPECT_EQ(read, strings);
    // At the very end, so the padding after the last string was consumed as well.
    EXPECT_EQ(source.transfer.GetCursor().GetPosition(), expected.size());
    EXPECT_FALSE(source.transfer.GetCursor().HasError());
}

TEST(StringTransfer, StringPastTheEndReadsEmpty)
{
    // The length claims 9 characters, but with the three zeros added below only 4 bytes follow it.
    // The string would end at 4 + 9 = 13 in data of 8 bytes, the two numbers in the expected
    // message.
    const Bytes truncated = {0x09, 0x00, 0x00, 0x00, 0x61};
    ConsoleCapture capture;
    Source source(Concat({truncated, Bytes(3, 0)}), 4);
    // Has old content, so the test can tell a cleared string from one left as it was.
    EngineString text = "old";
    source.transfer.Transfer(text, "value");
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(source.transfer.GetCursor().HasError());
    EXPECT_GE(capture.CountContaining("The file 'none' is corrupted! Remove it and launch quarn again!\n"
                                      "[Position out of bounds! 13 > 8]"),
              1u);
}

TEST(StringTransfer, ResourceImageStringTakesEightBytesAndTheNextFieldReadsNormally)
{
    // In this mode the first two numbers take the place of the string, and 3 is not read as a
    // length. The next field therefore starts at offset 8, gives 77 and ends at 12.
    const Bytes bytes = Concat({Int(3), Int(16), Int(77)});
    ConsoleCapture capture;
    Source source(bytes, 256);
    EngineString text = "kept";
    int32_t next = 0;
    source.transfer.SetResourceImageMode();
    source.transfer.Transfer(text, "value");
    source.transfer.Transfer(next, "next");
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(next, 77);
    EXPECT_EQ(source.transfer.GetCursor().GetPosition(), 12u);
    // This reader has no resource image.
    EXPECT_EQ(capture.CountContaining("Resource image for 'none' couldn't be loaded!"), 1u);
    EXPECT_EQ(capture.size(), 1u);
}

TEST(MonoScriptTransfer, FieldsInOrderWithTheirTypesAndAlignment)
{
    MonoScript* script = static_cast<MonoScript*>(NewTestObject(MonoScript::kClassID));
    script->SetName("Tile");
    script->SetExecutionOrder(-5);
    script->SetClassName("Tile");
    script->SetNamespace("Game");
    script->SetAssemblyName("Assembly-CSharp.dll");

    const Bytes bytes = WriteObject(*script);
    // The name takes 4 + 4 bytes, the execution order 4, the hash that was never set 4, the class
    // name and the namespace 8 each, the assembly name 4 + 19 + 1 of padding, and the flag a
    // single byte: 57 in all.
    const Bytes expected = Concat({Int(4), {'T', 'i', 'l', 'e'}, Int(-5), Int(0), Int(4), {'T', 'i', 'l', 'e'}, Int(4),
                                   {'G', 'a', 'm', 'e'}, Int(19),
                                   {'A', 's', 's', 'e', 'm', 'b', 'l', 'y', '-', 'C', 'S', 'h', 'a', 'r', 'p', '.',
                                    'd', 'l', 'l', 0},
                                   {0}});
    EXPECT_EQ(bytes, expected);

    TypeTree tree = TreeOf(*script);
    EXPECT_EQ(std::string(tree.m_Type.c_str()), "MonoScript");
    EXPECT_EQ(tree.m_Version, 4);
    std::vector<std::string> fields;
    // Joins each direct child's name and type in tree order, so the comparison also fails if
    // fields are swapped.
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Name:string", "m_ExecutionOrder:int", "m_PropertiesHash:unsigned int",
                                                "m_ClassName:string", "m_Namespace:string", "m_AssemblyName:string",
                                                "m_IsEditorScript:bool"}));
    const TypeTree* editor = tree.FindByPath("m_IsEditorScript");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->m_ByteSize, 1);
    // No alignment after the flag, which agrees with the data ending on its single byte.
    EXPECT_EQ(editor->m_MetaFlag & kMetaFlagAlignBytes, 0u);
    EXPECT_EQ(tree.FindByPath("m_ExecutionOrder")->m_MetaFlag & kMetaFlagNotEditable, (uint32_t)kMetaFlagNotEditable);
    // A string node's array is flagged to align after it.
    EXPECT_EQ(tree.FindByPath("m_ClassName.Array")->m_MetaFlag & kMetaFlagAlignBytes, (uint32_t)kMetaFlagAlignBytes);
    // The tree describes exactly the bytes the walk wrote.
    const std::string dump = Dump(tree, bytes);
    EXPECT_NE(dump.find("Assembly-CSharp.dll"), std::string::npos) << dump;

    // Read into a fresh script: the fields come back and its cache is built on the after-load step.
    MonoScript* copy = static_cast<MonoScript*>(NewTestObject(MonoScript::kClassID));
    {
        Source source(bytes, 256);
        copy->SerializeRead(source.transfer);
        EXPECT_FALSE(source.transfer.GetCursor().HasError());
        // Every byte was read, so the read walk and the write walk cover the same fields.
        EXPECT_EQ(source.transfer.GetCursor().GetPosition(), bytes.size());
    }
    EXPECT_STREQ(copy->GetName(), "Tile");
    EXPECT_EQ(copy->GetExecutionOrder(), -5);
    // The namespace and the class name, stored as separate fields, joined by a dot.
    EXPECT_EQ(copy->GetScriptFullClassName(), "Game.Tile");
    EXPECT_EQ(copy->GetAssemblyName(), "Assembly-CSharp.dll");
    EXPECT_FALSE(copy->IsEditorScript());
    copy->OnAfterLoad(kDidLoadFromDisk);
    // The script's assembly is not among those the test manager lists, so the lookup on the
    // after-load step finds no class.
    EXPECT_EQ(copy->GetScriptKind(), kScriptKindClassNotFound);
    DeleteObject(script);
    DeleteObject(copy);
}

TEST(MonoManagerTransfer, ScriptSetThenAssemblyNames)
{
    MonoManager& manager = TestMonoManager();
    // Other tests of the process may have registered scripts: this one sees only its own two.
    const ScriptingManager::ScriptSet otherScripts = manager.GetScripts();
    // This is the manager all tests share. The set is emptied so that the exact bytes can be
    // predicted, and the saved copy goes back at the end.
    manager.GetScripts().clear();
    MonoScript* first = static_cast<MonoScript*>(NewTestObject(MonoScript::kClassID));
    MonoScript* second = static_cast<MonoScript*>(NewTestObject(MonoScript::kClassID));
    // Registered in reverse order of creation, so the ascending IDs in the output cannot come from
    // the order of registration.
    manager.RegisterScript(second);
    manager.RegisterScript(first);
    // A copy, because the manager's own list is cleared before the read and compared with this one
    // afterwards.
    const std::vector<EngineString> names = manager.GetAssemblyNames();
    // The test does not assume which of the two scripts got the smaller ID.
    const int32_t low = std::min(first->GetInstanceID(), second->GetInstanceID());
    const int32_t high = std::max(first->GetInstanceID(), second->GetInstanceID());

    // Without reference conversion: each script as (instance ID, 0), in ascending ID order.
    const Bytes bytes = WriteObject(manager);
    // Two scripts as pairs of numbers and then the count of the four assembly names: six numbers,
    // 24 bytes.
    Bytes expected = Concat({Int(2), Int(low), Int(0), Int(high), Int(0), Int(4)});
    for (const EngineString& name : names)
    {
        expected = Concat({expected, Int((int32_t)name.size()), Bytes(name.begin(), name.end())});
        // Rounds up to a multiple of 4 with zeros. After the first name,
        // "ScriptingFixtureEngine.dll" with 26 characters, the size is 24 + 4 + 26 = 54 and
        // becomes 56.
        expected.resize((expected.size() + 3) & ~(size_t)3, 0);
    }
    EXPECT_EQ(bytes, expected);

    TypeTree tree = TreeOf(manager);
    EXPECT_EQ(std::string(tree.m_Type.c_str()), "MonoManager");
    EXPECT_EQ(tree.m_Version, 2);
    const TypeTree* scripts = tree.FindByPath("m_Scripts");
    ASSERT_NE(scripts, nullptr);
    EXPECT_EQ(std::string(scripts->m_Type.c_str()), "set");
    const TypeTree* element = tree.FindByPath("m_Scripts.Array.data");
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(std::string(element->m_Type.c_str()), "PPtr<MonoScript>");
    EXPECT_EQ(std::string(tree.FindByPath("m_AssemblyNames")->m_Type.c_str()), "vector");
    EXPECT_EQ(std::string(tree.FindByPath("m_AssemblyNames.Array.data")->m_Type.c_str()), "string");
    const std::string dump = Dump(tree, bytes);
    EXPECT_NE(dump.find("ScriptingFixtureScripts.dll"), std::string::npos) << dump;

    // Reading gives back the same set and names.
    {
        // Blocks of 8 bytes make the names run across block ends. The list and the set are cleared
        // below, so what is compared afterwards must come from the bytes.
        Source source(bytes, 8);
        manager.GetAssemblyNames().clear();
        manager.GetScripts().clear();
        manager.SerializeRead(source.transfer);
        EXPECT_FALSE(source.transfer.GetCursor().HasError());
    }
    EXPECT_EQ(manager.GetAssemblyNames(), names);
    EXPECT_EQ(manager.GetScripts().size(), 2u);
    EXPECT_EQ(manager.GetScripts().count(PPtr<MonoScript>(low)), 1u);
    EXPECT_EQ(manager.GetScripts().count(PPtr<MonoScript>(high)), 1u);
    DeleteObject(first);
    DeleteObject(second);
    // Restores the other tests' scripts. The assembly names need no such step, as the read has
    // already brought them back.
    manager.GetScripts() = otherScripts;
}

TEST(TextAssetTransfer, ContentThenPathAfterTheNameEachAligned)
{
    TextAsset* asset = static_cast<TextAsset*>(NewTestObject(TextAsset::kClassID));
    ASSERT_NE(asset, nullptr);
    asset->SetName("t");
    // The length is given because the zero in the middle would otherwise end the text after "a".
    asset->SetScriptDirect(EngineString("a\0b", 3));
    asset->SetPathName("p");

    const Bytes bytes = WriteObject(*asset);
    // Each string is padded on its own: 4 + 1 + 3 for the name, 4 + 3 + 1 for the content, whose
    // inner zero counts as a character, and 4 + 1 + 3 for the path, 24 bytes in all.
    EXPECT_EQ(bytes, Concat({Int(1), {'t', 0, 0, 0}, Int(3), {'a', 0, 'b', 0}, Int(1), {'p', 0, 0, 0}}));

    TypeTree tree = TreeOf(*asset);
    EXPECT_EQ(std::string(tree.m_Type.c_str()), "TextAsset");
    std::vector<std::string> fields;
    for (const TypeTree& child : tree.m_Children)
        fields.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Name:string", "m_Script:string", "m_PathName:string"}));
    EXPECT_EQ(tree.FindByPath("m_Script")->m_MetaFlag & kMetaFlagHideInEditor, (uint32_t)kMetaFlagHideInEditor);
    // The text is not needed; the call checks that the tree can decode these bytes.
    Dump(tree, bytes);

    TextAsset* copy = static_cast<TextAsset*>(NewTestObject(TextAsset::kClassID));
    {
        Source source(bytes, 256);
        copy->SerializeRead(source.transfer);
        EXPECT_FALSE(source.transfer.GetCursor().HasError());
        EXPECT_EQ(source.transfer.GetCursor().GetPosition(), bytes.size());
    }
    EXPECT_STREQ(copy->GetName(), "t");
    // Compared by data and size, since a comparison as C strings would stop at the inner zero and
    // miss a lost "b".
    EXPECT_EQ(std::string(copy->GetScript().data(), copy->GetScript().size()), std::string("a\0b", 3));
    EXPECT_EQ(copy->GetPathName(), "p");
    DeleteObject(copy);
    DeleteObject(asset);
}
