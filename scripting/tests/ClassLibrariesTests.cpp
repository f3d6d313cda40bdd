/*
 * Tests the checks on managed class libraries with real assemblies that are cut, garbled, swapped
 * or removed. The helpers read and write whole files and find the places in the metadata that are
 * worth damaging. The tests go from one image in memory, over the search for a library's path, to
 * a copied library folder in which one file at a time is spoiled and put back, and end with the
 * identity an assembly carries. The libraries below QUARN_MONO_ROOT_DIR are the source and are
 * just read; everything written goes below a TempDirectory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/File.h"
#include "foundation/PathUtils.h"
#include "foundation/tests/ConsoleCapture.h"
#include "foundation/tests/TempDirectory.h"
#include "scripting/ClassLibraries.h"
#include "scripting/MonoManager.h"
#if QUARN_SCRIPTING_TEST_AOT
#include "QuarnAotModules.h"
#include "scripting/tests/ScriptingTestEnvironment.h"
#endif

namespace
{
typedef std::vector<uint8_t> Bytes;

// A file that cannot be opened gives no bytes and no error, so a wrong path shows up as an empty
// result.
Bytes ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    // Replaces what the file held; no bytes leave an empty file. The temporary stream closes at
    // the end of the statement, so the content is on disk before the caller goes on.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
}

// A real class library: what the player's runtime loads.
Bytes SystemLibrary()
{
    // Read from disk once; callers get copies, so damage done in one test does not reach another.
    static const Bytes bytes = ReadBytes(std::string(QUARN_MONO_ROOT_DIR) + "/mono/4.5/System.dll");
    return bytes;
}

#if QUARN_SCRIPTING_TEST_AOT
// The same assembly as if compiled again: one byte of its module version ID changed.
Bytes OfAnotherBuild(Bytes bytes)
{
    ManagedAssemblyIdentity identity;
    // No bytes here make the caller's case fail visibly: the check would then report an empty file
    // instead of another module ID.
    if (!ReadManagedAssemblyIdentity(bytes.data(), bytes.size(), identity) || !identity.hasModuleVersionId)
        return Bytes();
    // The ID is found by its own 16 bytes. Flipping one bit of it leaves the name, the version and
    // the layout as they were, so nothing but the comparison of IDs can tell the two files apart.
    const auto at = std::search(bytes.begin(), bytes.end(), identity.moduleVersionId, identity.moduleVersionId + 16);
    if (at != bytes.end())
        *at ^= 0x01;
    return bytes;
}
#endif

size_t Find(const Bytes& bytes, const char* text)
{
    const size_t n = std::strlen(text);
    // Adding n to i, rather than taking it from the size, keeps the unsigned arithmetic from
    // wrapping when the image is shorter than the text. The size itself means "not found".
    for (size_t i = 0; i + n <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, text, n) == 0)
            return i;
    return bytes.size();
}

// Where the metadata's table stream starts, from the metadata root's stream headers.
size_t TableStream(const Bytes& bytes, size_t metadata)
{
    // Little-endian, as the format stores it. The bytes are widened before the shift, since a top
    // byte of 0x80 or more would not fit a signed int. Offsets are not checked, so the image must
    // be a whole one.
    auto u32 = [&](size_t at) {
        return (uint32_t)bytes[at] | (uint32_t)bytes[at + 1] << 8 | (uint32_t)bytes[at + 2] << 16 |
               (uint32_t)bytes[at + 3] << 24;
    };
    // The version text starts at 16 and its padded length stands at 12. With a length of 12, the
    // flags are at 28, the stream count at 30 and the first stream header at 32.
    const size_t versionLength = u32(metadata + 12);
    size_t at = metadata + 16 + versionLength;
    const size_t streams = (size_t)bytes[at + 2] | (size_t)bytes[at + 3] << 8;
    at += 4;
    for (size_t i = 0; i < streams; ++i)
    {
        // Counted from the metadata root, not from the start of the file.
        const uint32_t offset = u32(at);
        const std::string name(reinterpret_cast<const char*>(&bytes[at + 8]));
        if (name == "#~")
            return metadata + offset;
        // A header is two 4-byte fields and the name with its terminator, padded to a multiple of
        // 4: "#~" takes 8 + 4 = 12 bytes, "#Strings" 8 + 12 = 20.
        at += 8 + ((name.size() + 4) & ~(size_t)3);
    }
    return bytes.size();
}

std::string Problem(const Bytes& bytes)
{
    return ManagedImageProblem(bytes.data(), bytes.size());
}
}

TEST(ClassLibraries, AWholeImagePassesAndEveryDamageToItsHeadersIsFound)
{
    const Bytes whole = SystemLibrary();
    // Fails early if the library was not read, and keeps the fixed offsets used below inside the
    // image.
    ASSERT_GT(whole.size(), 100000u);
    EXPECT_EQ(Problem(whole), "");
    const size_t metadata = Find(whole, "BSJB");
    ASSERT_LT(metadata, whole.size());
    const size_t tables = Find(whole, "#~");
    ASSERT_LT(tables, whole.size());
    const size_t tableStream = TableStream(whole, metadata);
    ASSERT_LT(tableStream + 64, whole.size());

    struct Case
    {
        const char* what;
        Bytes bytes;
    };
    // Needs n to be at most the image's size.
    auto cut = [&](size_t n) { return Bytes(whole.begin(), whole.begin() + (std::ptrdiff_t)n); };
    // The end is exclusive and is clipped to the image. XOR with a value other than 0 changes each
    // byte in the range, whatever it held, which plain overwriting would not ensure.
    auto xorRange = [&](size_t from, size_t to) {
        Bytes b = whole;
        for (size_t i = from; i < to && i < b.size(); ++i)
            b[i] ^= 0x5a;
        return b;
    };
    // Used on signatures and names, whose bytes are not 0, so the image really changes.
    auto zero = [&](size_t at, size_t n) {
        Bytes b = whole;
        std::memset(b.data() + at, 0, n);
        return b;
    };
    // Offsets are chosen by field. The cut at 0x3e splits the 4-byte PE offset at 0x3c, and the
    // one at metadata + 20 ends 4 bytes into the version text. In the table stream, the mask of
    // present tables is at 8 and the row counts start at 24, so 24 to 88 spans sixteen counts.
    // Byte 13 covers tables 40 to 47; 0x5a flips 41, 43, 44 and 46, and the metadata standard
    // defines no table 46.
    const Case cases[] = {
        {"empty", Bytes()},
        {"one byte", cut(1)},
        {"cut in the DOS header", cut(0x3e)},
        {"cut before the PE header", cut(0x80)},
        {"cut in the section table", cut(0x190)},
        {"cut to half", cut(whole.size() / 2)},
        {"cut by one byte", cut(whole.size() - 1)},
        {"cut inside the metadata header", cut(metadata + 20)},
        {"no DOS signature", zero(0, 2)},
        {"its PE header's offset garbled", xorRange(0x3c, 0x40)},
        {"its headers garbled (128 to 1024)", xorRange(128, 1024)},
        {"its first 4 KiB garbled", xorRange(0, 4096)},
        {"no metadata signature", zero(metadata, 4)},
        {"its stream headers garbled", xorRange(metadata + 16, metadata + 96)},
        {"its table stream's name gone", zero(tables, 2)},
        {"its tables' row counts garbled", xorRange(tableStream + 24, tableStream + 88)},
        {"an unknown table marked present", xorRange(tableStream + 13, tableStream + 14)},
    };
    // Asks for some problem, not a certain text, because one kind of damage can trip several
    // checks.
    for (const Case& c : cases)
        EXPECT_NE(Problem(c.bytes), "") << c.what;
}

TEST(ClassLibraries, TheRuntimesFilesAreFoundWhereItLoadsThem)
{
    TempDirectory root;
    const std::string managed = std::string(root.Path().c_str()) + "/Managed";
    const std::string extra = std::string(root.Path().c_str()) + "/Extra";
    ASSERT_TRUE(CreateDirectoryRecursive(managed.c_str()) && CreateDirectoryRecursive(extra.c_str()));
    // One byte is enough: the search goes by which files exist, not by what they hold.
    WriteBytes(managed + "/System.dll", Bytes{1});
    WriteBytes(managed + "/mscorlib.dll", Bytes{1});
    WriteBytes(extra + "/System.Xml.dll", Bytes{1});
    const std::vector<EngineString> folders = {managed.c_str(), extra.c_str()};
    // Nothing is written below mono/4.5, so the last two paths are given although no file is
    // there. The mscorlib.dll in the first folder is passed over.
    struct Case
    {
        const char* name;
        std::string path;
    } cases[] = {
        {"System", managed + "/System.dll"},
        {"System.Xml", extra + "/System.Xml.dll"},          // a later folder
        {"System.Core", managed + "/mono/4.5/System.Core.dll"}, // in no folder: the profile's
        {"mscorlib", managed + "/mono/4.5/mscorlib.dll"},    // always the profile's
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(ClassLibraryPath(folders, c.name).c_str()), c.path) << c.name;
    EXPECT_EQ(std::string(ClassLibraryPath({}, "System").c_str()), "");
}

// Every library whole: no line. One damaged or missing: one error naming its file, and false.
TEST(ClassLibraries, TheFirstDamagedOrMissingLibraryIsNamedOnce)
{
    TempDirectory root;
    const std::string managed = std::string(root.Path().c_str()) + "/Managed";
    ASSERT_TRUE(CreateDirectoryRecursive((managed + "/mono/4.5").c_str()));
    // Copies, so that the cases below can spoil them. The untouched set is checked first; a later
    // failure then comes from the one file its case changed.
    for (const char* name : kClassLibraryNames)
        WriteBytes(managed + "/mono/4.5/" + name + ".dll",
                   ReadBytes(std::string(QUARN_MONO_ROOT_DIR) + "/mono/4.5/" + name + ".dll"));
    const std::vector<EngineString> folders = {managed.c_str()};
    {
        ConsoleCapture console;
        EXPECT_TRUE(CheckClassLibraries(folders, false));
        EXPECT_EQ(console.size(), 0u);
    }
    const Bytes system = SystemLibrary();
    ASSERT_GT(system.size(), 100000u);
    auto library = [](const char* name) { return ReadBytes(std::string(QUARN_MONO_ROOT_DIR) + "/mono/4.5/" + name + ".dll"); };
    // Files below the first folder; the engine assembly is checked only when there.
    struct Case
    {
        const char* file;
        Bytes bytes;  // none: the file is removed
        // This flag alone decides: no bytes with false write an empty file, with true the file is
        // deleted, and the two give different messages.
        bool remove;
        const char* what;
    } cases[] = {
        {"mono/4.5/System.Xml.dll", Bytes(system.begin(), system.begin() + (std::ptrdiff_t)(system.size() / 2)), false,
         "cut short"},
        {"mono/4.5/mscorlib.dll", Bytes(system.begin(), system.begin() + 100), false, "cut short"},
        {"mono/4.5/Mono.Security.dll", Bytes(), false, "it is empty"},
        {"mono/4.5/System.Core.dll", Bytes(), true, "it is missing or not a file"},
        // Whole libraries under another library's name: the runtime would abort on the AOT
        // module of the name it then lacks.
        {"mono/4.5/Mono.Security.dll", library("System.Numerics"), false, "it is System.Numerics, not Mono.Security"},
        {"mono/4.5/System.Xml.dll", library("System.Configuration"), false, "it is System.Configuration, not System.Xml"},
        {"mono/4.5/mscorlib.dll", library("System"), false, "it is System, not mscorlib"},
        {"QuarnEngine.dll", library("System.Numerics"), false, "it is System.Numerics, not QuarnEngine"},
#if QUARN_SCRIPTING_TEST_AOT
        // A library of the right name from another build: the runtime would abort on its AOT
        // module, compiled from another image.
        {"mono/4.5/System.Xml.dll", OfAnotherBuild(library("System.Xml")), false,
         "it is from another build: its module ID is "},
#endif
    };
    for (const Case& c : cases)
    {
        const std::string path = managed + "/" + c.file;
        // QuarnEngine.dll is not there at the start, so its case has to end with the file deleted,
        // not rewritten.
        const bool existed = IsFileCreated(path.c_str());
        // Must be read before the file is spoiled.
        const Bytes kept = ReadBytes(path);
        if (c.remove)
            std::remove(path.c_str());
        else
            WriteBytes(path, c.bytes);
        ConsoleCapture console;
        EXPECT_FALSE(CheckClassLibraries(folders, false)) << c.file;
        const std::vector<std::string> texts = console.Texts();
        // Exactly one line: a check that went on after the first bad library, or reported it
        // twice, would give more.
        ASSERT_EQ(texts.size(), 1u) << c.file;
        // Finding the text at position 0 with rfind means that the line starts with it.
        EXPECT_EQ(texts[0].rfind("Loading class library \"" + path + "\" failed: ", 0), 0u) << texts[0];
        EXPECT_NE(texts[0].find(c.what), std::string::npos) << texts[0];
        // Several cases reuse the same file, and a leftover from one would be reported in the
        // next.
        if (existed)
            WriteBytes(path, kept);
        else
            std::remove(path.c_str());
    }
    // A damaged engine assembly is left to the script assemblies' load, which names it.
    WriteBytes(managed + "/QuarnEngine.dll", Bytes(system.begin(), system.begin() + 100));
    {
        ConsoleCapture console;
        // Unlike the QuarnEngine.dll case above, where a whole image carried the wrong name, this
        // one is cut to 100 bytes and must pass without a line.
        EXPECT_TRUE(CheckClassLibraries(folders, false));
        EXPECT_EQ(console.size(), 0u);
    }
    std::remove((managed + "/QuarnEngine.dll").c_str());
}

// The name and version an assembly gives itself, from its metadata's Assembly row; none from
// damaged bytes.
TEST(ClassLibraries, AnAssemblysNameAndVersionAreReadFromItsMetadata)
{
    for (const char* name : kClassLibraryNames)
    {
        const Bytes bytes = ReadBytes(std::string(QUARN_MONO_ROOT_DIR) + "/mono/4.5/" + name + ".dll");
        ManagedAssemblyIdentity identity;
        ASSERT_TRUE(ReadManagedAssemblyIdentity(bytes.data(), bytes.size(), identity)) << name;
        EXPECT_EQ(identity.name, name);
        EXPECT_EQ(identity.major, 4) << name;
        EXPECT_EQ(identity.minor, 0) << name;
    }
    const Bytes whole = SystemLibrary();
    for (const Bytes& bytes : {Bytes(), Bytes(whole.begin(), whole.begin() + (std::ptrdiff_t)(whole.size() / 2))})
    {
        ManagedAssemblyIdentity identity;
        // A marker: a failed read must leave the caller's identity as it was.
        identity.name = "kept";
        EXPECT_FALSE(ReadManagedAssemblyIdentity(bytes.data(), bytes.size(), identity));
        EXPECT_EQ(identity.name, "kept");
    }
    // The line break, the control byte and the byte above ASCII become one "?" each, so the length
    // stays 9.
    EXPECT_EQ(PrintableAssemblyName(std::string("Sys\ntem\x01\xff", 9)), "Sys?tem??");
    // Long names are cut to 128 characters.
    EXPECT_EQ(PrintableAssemblyName(std::string(300, 'a')).size(), 128u);
}

// The module version ID of an assembly's Module row, as text in the runtime's form; absent from an
// image without one; and, where the runtime runs ahead-of-time code, the very ID each linked
// module records of the file it was compiled from, so that a file of another compile is told.
TEST(ClassLibraries, AnAssemblysModuleVersionIdIsReadFromItsMetadata)
{
    struct Case
    {
        uint8_t guid[16];
        const char* text;
    };
    // The first three groups are stored little-endian and the last two in reading order. In the
    // third case 01 23 45 67 gives 67452301, 89 ab gives AB89 and cd ef gives EFCD, while fe dc
    // stays FEDC.
    const Case cases[] = {
        {{0xD3, 0xF9, 0xA7, 0x5B, 0xD3, 0x8D, 0x7D, 0x46, 0x8C, 0xD3, 0x31, 0x9F, 0x0C, 0x59, 0xD3, 0x3A},
         "5BA7F9D3-8DD3-467D-8CD3-319F0C59D33A"},
        {{0}, "00000000-0000-0000-0000-000000000000"},
        {{0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef, 0xfe, 0xdc, 0xba, 0x98, 0x76, 0x54, 0x32, 0x10},
         "67452301-AB89-EFCD-FEDC-BA9876543210"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ModuleVersionIdText(c.guid), c.text);

    // The ID's 16 bytes are the file's own (two libraries differ in them).
    ManagedAssemblyIdentity system, core;
    const Bytes systemBytes = SystemLibrary();
    const Bytes coreBytes = ReadBytes(std::string(QUARN_MONO_ROOT_DIR) + "/mono/4.5/System.Core.dll");
    ASSERT_TRUE(ReadManagedAssemblyIdentity(systemBytes.data(), systemBytes.size(), system));
    ASSERT_TRUE(ReadManagedAssemblyIdentity(coreBytes.data(), coreBytes.size(), core));
    ASSERT_TRUE(system.hasModuleVersionId);
    ASSERT_TRUE(core.hasModuleVersionId);
    // Would fail if the reader gave the same ID for every file.
    EXPECT_NE(ModuleVersionIdText(system.moduleVersionId), ModuleVersionIdText(core.moduleVersionId));
    // Finding the 16 bytes unchanged in the file shows that the reader keeps the stored order;
    // just the text form swaps bytes.
    EXPECT_NE(std::search(systemBytes.begin(), systemBytes.end(), system.moduleVersionId, system.moduleVersionId + 16),
              systemBytes.end());

    // Module information of another format is not read.
    const uint8_t other[512] = {170};
    // Here a failed read clears both texts, unlike ReadManagedAssemblyIdentity, which leaves its
    // result alone.
    std::string assembly = "kept", id = "kept";
    EXPECT_FALSE(ReadAotModuleIdentity(other, assembly, id));
    EXPECT_EQ(assembly, "");
    EXPECT_EQ(id, "");
    EXPECT_FALSE(ReadAotModuleIdentity(nullptr, assembly, id));

#if QUARN_SCRIPTING_TEST_AOT
    // The mono root comes first because the profile's path, mono/4.5, is formed below the first
    // folder.
    const std::vector<EngineString> folders = {QUARN_MONO_ROOT_DIR, JoinPath(FixtureFolder(), "Managed")};
    for (const QuarnAotModule& module : kQuarnAotModules)
    {
        // The ID has to agree in three places: the linked module's information, the assembly file
        // it was compiled from, and the registered module looked up by name.
        ASSERT_TRUE(ReadAotModuleIdentity(*module.info, assembly, id)) << module.assembly;
        EXPECT_EQ(assembly, module.assembly);
        const Bytes bytes = ReadBytes(ClassLibraryPath(folders, module.assembly).c_str());
        ManagedAssemblyIdentity file;
        ASSERT_TRUE(ReadManagedAssemblyIdentity(bytes.data(), bytes.size(), file)) << module.assembly;
        ASSERT_TRUE(file.hasModuleVersionId) << module.assembly;
        EXPECT_EQ(id, ModuleVersionIdText(file.moduleVersionId)) << module.assembly;
        EXPECT_EQ(RegisteredAotModuleVersionId(module.assembly), id) << module.assembly;
    }
#endif
    // Holds with or without ahead-of-time modules, so it stands outside the condition.
    EXPECT_EQ(RegisteredAotModuleVersionId("NoSuchAssembly"), "");
}
