#include "scripting/ClassLibraries.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "foundation/File.h"
#include "foundation/Log.h"
#include "foundation/PathUtils.h"
#include "scripting/MonoManager.h"
#include "scripting/detail/Mono.h"

const char* const kClassLibraryNames[8] = {
    "mscorlib", "System", "System.Core", "Mono.Security", "System.Configuration", "System.Numerics",
    "System.Security", "System.Xml",
};

namespace
{
// The runtime's profile folder under its root: where mscorlib and the libraries no folder holds
// are found.
const char kProfileFolder[] = "mono/4.5";

// Little-endian fields of an image, every read checked against its size.
class ImageBytes
{
public:
    ImageBytes(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    bool Has(uint64_t offset, uint64_t count) const { return offset <= m_Size && count <= m_Size - offset; }
    bool U16(uint64_t offset, uint32_t& out) const
    {
        if (!Has(offset, 2))
            return false;
        out = (uint32_t)m_Data[offset] | (uint32_t)m_Data[offset + 1] << 8;
        return true;
    }
    bool U32(uint64_t offset, uint32_t& out) const
    {
        if (!Has(offset, 4))
            return false;
        out = (uint32_t)m_Data[offset] | (uint32_t)m_Data[offset + 1] << 8 | (uint32_t)m_Data[offset + 2] << 16 |
              (uint32_t)m_Data[offset + 3] << 24;
        return true;
    }
    const uint8_t* At(uint64_t offset) const { return m_Data + offset; }
    size_t Size() const { return m_Size; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
};

struct Section
{
    uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

// The file offset of `count` bytes at `rva`, when one section holds them in its raw data.
bool RvaToOffset(const std::vector<Section>& sections, const ImageBytes& image, uint32_t rva, uint32_t count,
                 uint64_t& offset)
{
    for (const Section& s : sections)
    {
        if (rva < s.virtualAddress || (uint64_t)rva - s.virtualAddress >= s.rawSize)
            continue;
        const uint64_t inSection = (uint64_t)rva - s.virtualAddress;
        if (count > s.rawSize - inSection)
            return false;
        offset = (uint64_t)s.rawOffset + inSection;
        return image.Has(offset, count);
    }
    return false;
}

// A file mapped for reading while this lives; empty when it cannot be opened or is no regular file.
class MappedFile
{
public:
    explicit MappedFile(const char* path)
    {
        const int fd = open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        {
            m_Opened = true;
            m_FileSize = (size_t)st.st_size;
            if (st.st_size > 0)
            {
                void* data = mmap(nullptr, (size_t)st.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
                if (data != MAP_FAILED)
                {
                    m_Data = static_cast<const uint8_t*>(data);
                    m_Size = (size_t)st.st_size;
                }
            }
        }
        close(fd);
    }
    ~MappedFile()
    {
        if (m_Data != nullptr)
            munmap(const_cast<uint8_t*>(m_Data), m_Size);
    }
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    bool Opened() const { return m_Opened; }
    const uint8_t* Data() const { return m_Data; }
    size_t Size() const { return m_Size; }
    size_t FileSize() const { return m_FileSize; }

private:
    bool m_Opened = false;
    size_t m_FileSize = 0;
    const uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
};


// ---- The metadata tables' extent -----------------------------------------------------------------
// The table stream's header gives each present table's row count; with the index sizes these
// imply, the tables must fit in the stream. A garbled count would otherwise send the runtime's
// first row read (the module's name) past the file.

// Column kinds: fixed sizes, heap indexes, a simple index of one table, a coded index.
enum ColumnKind : uint8_t
{
    kU1, kU2, kU4, kString, kGuid, kBlob, kTable, kCoded,
};
struct Column
{
    ColumnKind kind;
    uint8_t which;  // the table of kTable, the coded index of kCoded
};

// The coded indexes: their tag bits and the tables they may point into.
struct CodedIndex
{
    uint8_t tagBits;
    uint8_t tableCount;
    uint8_t tables[22];
};
constexpr uint8_t kNoTable = 0xff;
enum CodedIndexID : uint8_t
{
    kTypeDefOrRef, kHasConstant, kHasCustomAttribute, kHasFieldMarshal, kHasDeclSecurity, kMemberRefParent,
    kHasSemantics, kMethodDefOrRef, kMemberForwarded, kImplementation, kCustomAttributeType, kResolutionScope,
    kTypeOrMethodDef,
};
const CodedIndex kCodedIndexes[] = {
    {2, 3, {0x02, 0x01, 0x1b}},
    {2, 3, {0x04, 0x08, 0x17}},
    {5, 22, {0x06, 0x04, 0x01, 0x02, 0x08, 0x09, 0x0a, 0x00, 0x0e, 0x17, 0x14, 0x11, 0x1a, 0x1b, 0x20, 0x23, 0x26,
             0x27, 0x28, 0x2a, 0x2c, 0x2b}},
    {1, 2, {0x04, 0x08}},
    {2, 3, {0x02, 0x06, 0x20}},
    {3, 5, {0x02, 0x01, 0x1a, 0x06, 0x1b}},
    {1, 2, {0x14, 0x17}},
    {1, 2, {0x06, 0x0a}},
    {1, 2, {0x04, 0x06}},
    {2, 3, {0x26, 0x23, 0x27}},
    {3, 5, {kNoTable, kNoTable, 0x06, 0x0a, kNoTable}},
    {2, 4, {0x00, 0x1a, 0x23, 0x01}},
    {1, 2, {0x02, 0x06}},
};

constexpr size_t kTableCount = 0x2d;
constexpr Column U1{kU1, 0}, U2{kU2, 0}, U4{kU4, 0}, Str{kString, 0}, Guid{kGuid, 0}, Blob{kBlob, 0};
constexpr Column T(uint8_t table) { return Column{kTable, table}; }
constexpr Column C(uint8_t coded) { return Column{kCoded, coded}; }
struct TableSchema
{
    uint8_t count;
    Column columns[9];
};
const TableSchema kTables[kTableCount] = {
    {5, {U2, Str, Guid, Guid, Guid}},                         // Module
    {3, {C(kResolutionScope), Str, Str}},                     // TypeRef
    {6, {U4, Str, Str, C(kTypeDefOrRef), T(0x04), T(0x06)}},  // TypeDef
    {1, {T(0x04)}},                                           // FieldPtr
    {3, {U2, Str, Blob}},                                     // Field
    {1, {T(0x06)}},                                           // MethodPtr
    {6, {U4, U2, U2, Str, Blob, T(0x08)}},                    // MethodDef
    {1, {T(0x08)}},                                           // ParamPtr
    {3, {U2, U2, Str}},                                       // Param
    {2, {T(0x02), C(kTypeDefOrRef)}},                         // InterfaceImpl
    {3, {C(kMemberRefParent), Str, Blob}},                    // MemberRef
    {4, {U1, U1, C(kHasConstant), Blob}},                     // Constant
    {3, {C(kHasCustomAttribute), C(kCustomAttributeType), Blob}},
    {2, {C(kHasFieldMarshal), Blob}},                         // FieldMarshal
    {3, {U2, C(kHasDeclSecurity), Blob}},                     // DeclSecurity
    {3, {U2, U4, T(0x02)}},                                   // ClassLayout
    {2, {U4, T(0x04)}},                                       // FieldLayout
    {1, {Blob}},                                              // StandAloneSig
    {2, {T(0x02), T(0x14)}},                                  // EventMap
    {1, {T(0x14)}},                                           // EventPtr
    {3, {U2, Str, C(kTypeDefOrRef)}},                         // Event
    {2, {T(0x02), T(0x17)}},                                  // PropertyMap
    {1, {T(0x17)}},                                           // PropertyPtr
    {3, {U2, Str, Blob}},                                     // Property
    {3, {U2, T(0x06), C(kHasSemantics)}},                     // MethodSemantics
    {3, {T(0x02), C(kMethodDefOrRef), C(kMethodDefOrRef)}},   // MethodImpl
    {1, {Str}},                                               // ModuleRef
    {1, {Blob}},                                              // TypeSpec
    {4, {U2, C(kMemberForwarded), Str, T(0x1a)}},             // ImplMap
    {2, {U4, T(0x04)}},                                       // FieldRVA
    {2, {U4, U4}},                                            // EncLog
    {1, {U4}},                                                // EncMap
    {9, {U4, U2, U2, U2, U2, U4, Blob, Str, Str}},            // Assembly
    {1, {U4}},                                                // AssemblyProcessor
    {3, {U4, U4, U4}},                                        // AssemblyOS
    {9, {U2, U2, U2, U2, U4, Blob, Str, Str, Blob}},          // AssemblyRef
    {2, {U4, T(0x23)}},                                       // AssemblyRefProcessor
    {4, {U4, U4, U4, T(0x23)}},                               // AssemblyRefOS
    {3, {U4, Str, Blob}},                                     // File
    {5, {U4, U4, Str, Str, C(kImplementation)}},              // ExportedType
    {4, {U4, U4, Str, C(kImplementation)}},                   // ManifestResource
    {2, {T(0x02), T(0x02)}},                                  // NestedClass
    {4, {U2, U2, C(kTypeOrMethodDef), Str}},                  // GenericParam
    {2, {C(kMethodDefOrRef), Blob}},                          // MethodSpec
    {2, {T(0x2a), C(kTypeDefOrRef)}},                         // GenericParamConstraint
};

// Where each table starts in the table stream, from its header's row counts and the index sizes
// these imply. Empty (with what is wrong) unless every table lies inside the stream.
struct TableLayout
{
    uint32_t rows[kTableCount] = {};
    uint64_t offsets[kTableCount] = {};
    uint32_t rowSizes[kTableCount] = {};
    uint32_t stringSize = 2;
    uint32_t guidSize = 2;
};

std::string ReadTableLayout(const uint8_t* stream, size_t size, TableLayout& layout)
{
    layout = TableLayout();
    const ImageBytes tables(stream, size);
    if (!tables.Has(0, 24))
        return "its metadata tables are cut short";
    const uint8_t heapSizes = stream[6];
    uint64_t valid = 0;
    for (int i = 7; i >= 0; --i)
        valid = valid << 8 | stream[8 + i];
    if ((valid >> kTableCount) != 0)
        return "its metadata tables are damaged (unknown tables)";
    uint32_t* rows = layout.rows;
    uint64_t at = 24;
    for (size_t t = 0; t < kTableCount; ++t)
    {
        if ((valid >> t & 1) == 0)
            continue;
        if (!tables.U32(at, rows[t]) || rows[t] > 0xffffff)
            return "its metadata tables are damaged (a row count)";
        at += 4;
    }
    if (heapSizes & 0x40)
        at += 4;  // the extra data some compilers add after the counts
    const uint32_t stringSize = heapSizes & 0x01 ? 4 : 2;
    const uint32_t guidSize = heapSizes & 0x02 ? 4 : 2;
    layout.guidSize = guidSize;
    const uint32_t blobSize = heapSizes & 0x04 ? 4 : 2;
    layout.stringSize = stringSize;
    uint64_t total = 0;
    for (size_t t = 0; t < kTableCount; ++t)
    {
        uint32_t rowSize = 0;
        for (uint8_t c = 0; c < kTables[t].count; ++c)
        {
            const Column& column = kTables[t].columns[c];
            switch (column.kind)
            {
            case kU1: rowSize += 1; break;
            case kU2: rowSize += 2; break;
            case kU4: rowSize += 4; break;
            case kString: rowSize += stringSize; break;
            case kGuid: rowSize += guidSize; break;
            case kBlob: rowSize += blobSize; break;
            case kTable: rowSize += rows[column.which] < 0x10000 ? 2 : 4; break;
            case kCoded:
            {
                const CodedIndex& coded = kCodedIndexes[column.which];
                uint32_t largest = 0;
                for (uint8_t i = 0; i < coded.tableCount; ++i)
                    if (coded.tables[i] != kNoTable && rows[coded.tables[i]] > largest)
                        largest = rows[coded.tables[i]];
                rowSize += largest < (1u << (16 - coded.tagBits)) ? 2 : 4;
                break;
            }
            }
        }
        layout.rowSizes[t] = rowSize;
        layout.offsets[t] = at + total;
        total += (uint64_t)rowSize * rows[t];
    }
    if (!tables.Has(at, total))
        return "its metadata tables are damaged (they end past their stream)";
    return std::string();
}

// What the image's headers lead to: the metadata's table stream and string heap.
struct ImageStreams
{
    const uint8_t* tables = nullptr;
    size_t tablesSize = 0;
    const uint8_t* strings = nullptr;
    size_t stringsSize = 0;
    const uint8_t* guids = nullptr;  // the #GUID heap, when the image has one
    size_t guidsSize = 0;
    TableLayout layout;
};

// The engine assembly the player links the AOT module of.
const char kEngineAssemblyName[] = "QuarnEngine";

// Empty when the whole image in `file` names itself `expected` and, where an AOT module of that
// name is registered, is the compile the module was made from (the runtime aborts on a module
// whose image is of another); else what it is instead.
std::string IdentityProblem(const MappedFile& file, const char* expected)
{
    ManagedAssemblyIdentity identity;
    if (!ReadManagedAssemblyIdentity(file.Data(), file.Size(), identity))
        return "its metadata names no assembly";
    if (identity.name != expected)
        return "it is " + PrintableAssemblyName(identity.name) + ", not " + expected;
    const std::string compiled = RegisteredAotModuleVersionId(expected);
    const std::string found =
        identity.hasModuleVersionId ? ModuleVersionIdText(identity.moduleVersionId) : std::string("none");
    if (compiled.empty() || found == compiled)
        return std::string();
    return "it is from another build: its module ID is " + found + ", the player's compiled code is for " + compiled;
}

bool ReportDamaged(const EngineString& path, const std::string& what)
{
    EngineString text = "Loading class library \"";
    text += path;
    text += "\" failed: ";
    text += what.c_str();
    LogMessage(text.c_str(), 0, "", 0, kLogModeError, 0, 0);
    return false;
}
}

EngineString ClassLibraryPath(const std::vector<EngineString>& folders, const char* name)
{
    if (folders.empty())
        return EngineString();
    const EngineString file = EngineString(name) + ".dll";
    const EngineString profile = JoinPath(folders[0], kProfileFolder);
    if (std::strcmp(name, "mscorlib") != 0)
        for (const EngineString& folder : folders)
            if (IsFileCreated(JoinPath(folder, file)))
                return JoinPath(folder, file);
    return JoinPath(profile, file);
}

namespace
{
// Walks the image's headers to its metadata streams, checking each on the way; empty when the
// walk reached the table stream (its tables inside it) and the string heap.
std::string ReadImage(const uint8_t* data, size_t size, ImageStreams& streams)
{
    const ImageBytes image(data, size);
    uint32_t peOffset = 0;
    if (!image.Has(0, 2) || data[0] != 'M' || data[1] != 'Z')
        return "not a managed image (no DOS header)";
    if (!image.U32(0x3c, peOffset))
        return "cut short in its DOS header";
    if (!image.Has(peOffset, 24))
        return "cut short before its PE header";
    if (std::memcmp(image.At(peOffset), "PE\0\0", 4) != 0)
        return "not a managed image (no PE signature)";

    // The file header, then the optional header with its data directories.
    uint32_t sectionCount = 0, optionalSize = 0, magic = 0;
    image.U16(peOffset + 6, sectionCount);
    image.U16(peOffset + 20, optionalSize);
    const uint64_t optional = (uint64_t)peOffset + 24;
    if (!image.U16(optional, magic) || (magic != 0x10b && magic != 0x20b))
        return "not a managed image (bad optional header)";
    const uint64_t countField = optional + (magic == 0x10b ? 92 : 108);
    const uint64_t directories = countField + 4;
    uint32_t directoryCount = 0;
    constexpr uint32_t kCliDirectory = 14;
    if (!image.U32(countField, directoryCount) || directoryCount <= kCliDirectory ||
        directories + (uint64_t)(kCliDirectory + 1) * 8 > optional + optionalSize)
        return "not a managed image (no CLI header directory)";

    const uint64_t sectionTable = optional + optionalSize;
    if (sectionCount == 0 || sectionCount > 96 || !image.Has(sectionTable, (uint64_t)sectionCount * 40))
        return "cut short in its section table";
    std::vector<Section> sections(sectionCount);
    for (uint32_t i = 0; i < sectionCount; ++i)
    {
        const uint64_t at = sectionTable + (uint64_t)i * 40;
        image.U32(at + 8, sections[i].virtualSize);
        image.U32(at + 12, sections[i].virtualAddress);
        image.U32(at + 16, sections[i].rawSize);
        image.U32(at + 20, sections[i].rawOffset);
        if (!image.Has(sections[i].rawOffset, sections[i].rawSize))
            return "cut short (a section ends past the file)";
    }

    // The CLI header, and the metadata it points at.
    uint32_t cliRva = 0, cliSize = 0;
    image.U32(directories + kCliDirectory * 8, cliRva);
    image.U32(directories + kCliDirectory * 8 + 4, cliSize);
    uint64_t cli = 0;
    if (cliRva == 0 || cliSize < 72 || !RvaToOffset(sections, image, cliRva, 72, cli))
        return "not a managed image (no CLI header)";
    uint32_t metadataRva = 0, metadataSize = 0;
    image.U32(cli + 8, metadataRva);
    image.U32(cli + 12, metadataSize);
    uint64_t metadata = 0;
    if (metadataSize < 32 || !RvaToOffset(sections, image, metadataRva, metadataSize, metadata))
        return "its metadata lies outside the file";
    const ImageBytes root(image.At(metadata), metadataSize);
    uint32_t signature = 0, versionLength = 0, streamCount = 0;
    root.U32(0, signature);
    root.U32(12, versionLength);
    if (signature != 0x424A5342)
        return "its metadata is damaged (no metadata signature)";
    if (versionLength > 255 || !root.U16(16 + (uint64_t)versionLength + 2, streamCount) || streamCount == 0 ||
        streamCount > 16)
        return "its metadata is damaged (bad metadata header)";

    // The stream headers: offset, size, a NUL-ended name padded to four bytes.
    uint64_t at = 16 + (uint64_t)versionLength + 4;
    bool tables = false, strings = false;
    for (uint32_t i = 0; i < streamCount; ++i)
    {
        uint32_t offset = 0, length = 0;
        if (!root.U32(at, offset) || !root.U32(at + 4, length))
            return "its metadata is damaged (stream headers cut short)";
        if (!root.Has(offset, length))
            return "its metadata is damaged (a stream ends past the metadata)";
        at += 8;
        size_t nameLength = 0;
        while (nameLength < 32 && root.Has(at + nameLength, 1) && root.At(at + nameLength)[0] != 0)
            ++nameLength;
        if (nameLength == 32 || !root.Has(at + nameLength, 1))
            return "its metadata is damaged (a stream name is not ended)";
        const std::string name(reinterpret_cast<const char*>(root.At(at)), nameLength);
        if (name == "#~" || name == "#-")
        {
            tables = true;
            const std::string problem = ReadTableLayout(root.At(offset), length, streams.layout);
            if (!problem.empty())
                return problem;
            streams.tables = root.At(offset);
            streams.tablesSize = length;
        }
        if (name == "#Strings")
        {
            strings = true;
            streams.strings = root.At(offset);
            streams.stringsSize = length;
        }
        if (name == "#GUID")
        {
            streams.guids = root.At(offset);
            streams.guidsSize = length;
        }
        at += (nameLength + 4) & ~(uint64_t)3;
    }
    if (!tables || !strings)
        return "its metadata is damaged (its tables or strings are missing)";
    return std::string();
}
}

std::string ManagedImageProblem(const uint8_t* data, size_t size)
{
    ImageStreams streams;
    return ReadImage(data, size, streams);
}

bool ReadManagedAssemblyIdentity(const uint8_t* data, size_t size, ManagedAssemblyIdentity& identity)
{
    ImageStreams streams;
    if (!ReadImage(data, size, streams).empty())
        return false;
    // The Assembly table's first row: hash algorithm (4), version (4 x 2), flags (4), public key
    // (a blob index), name (a string index), culture. ReadTableLayout kept the table inside its stream.
    constexpr size_t kAssemblyTable = 0x20;
    const TableLayout& layout = streams.layout;
    if (layout.rows[kAssemblyTable] == 0)
        return false;
    const ImageBytes tables(streams.tables, streams.tablesSize);
    const uint64_t row = layout.offsets[kAssemblyTable];
    const uint32_t blobSize = layout.rowSizes[kAssemblyTable] - 16 - 2 * layout.stringSize;
    uint32_t major = 0, minor = 0, build = 0, revision = 0, name = 0;
    if (!tables.U16(row + 4, major) || !tables.U16(row + 6, minor) || !tables.U16(row + 8, build) ||
        !tables.U16(row + 10, revision))
        return false;
    const uint64_t nameAt = row + 16 + blobSize;
    if (layout.stringSize == 4 ? !tables.U32(nameAt, name) : !tables.U16(nameAt, name))
        return false;
    // A NUL-ended string inside the heap.
    if (name >= streams.stringsSize)
        return false;
    const char* text = reinterpret_cast<const char*>(streams.strings + name);
    const void* end = std::memchr(text, 0, streams.stringsSize - name);
    if (end == nullptr)
        return false;
    identity.name.assign(text, static_cast<const char*>(end));
    identity.major = (uint16_t)major;
    identity.minor = (uint16_t)minor;
    identity.build = (uint16_t)build;
    identity.revision = (uint16_t)revision;

    // The Module table's first row: generation (2), name (a string index), then the module version
    // ID, a 1-based index of a 16-byte entry of the GUID heap. A new one is made by every compile.
    identity.hasModuleVersionId = false;
    constexpr size_t kModuleTable = 0x00;
    uint32_t guid = 0;
    const uint64_t guidAt = layout.offsets[kModuleTable] + 2 + layout.stringSize;
    if (layout.rows[kModuleTable] != 0 && streams.guids != nullptr &&
        (layout.guidSize == 4 ? tables.U32(guidAt, guid) : tables.U16(guidAt, guid)) && guid != 0 &&
        (uint64_t)guid * 16 <= streams.guidsSize)
    {
        std::memcpy(identity.moduleVersionId, streams.guids + (size_t)(guid - 1) * 16, 16);
        identity.hasModuleVersionId = true;
    }
    return true;
}

std::string ModuleVersionIdText(const uint8_t* guid)
{
    // The first three fields are stored little-endian, the last two as bytes in order.
    static const uint8_t order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (int i = 0; i < 16; ++i)
    {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        text += digits[guid[order[i]] >> 4];
        text += digits[guid[order[i]] & 15];
    }
    return text;
}

std::string PrintableAssemblyName(const std::string& name)
{
    std::string printable = name.substr(0, 128);
    for (char& c : printable)
        if ((unsigned char)c < 0x20 || (unsigned char)c > 0x7e)
            c = '?';
    return printable;
}

bool CheckClassLibraries(const std::vector<EngineString>& folders, bool runtimeStarted)
{
    for (const char* name : kClassLibraryNames)
    {
        const EngineString path = ClassLibraryPath(folders, name);
        const MappedFile file(path.c_str());
        if (!file.Opened())
            return ReportDamaged(path, "it is missing or not a file");
        if (file.Data() == nullptr)
            return ReportDamaged(path, file.FileSize() == 0 ? "it is empty" : "it cannot be read");
        const std::string problem = ManagedImageProblem(file.Data(), file.Size());
        if (!problem.empty())
            return ReportDamaged(path, problem);
        const std::string identityProblem = IdentityProblem(file, name);
        if (!identityProblem.empty())
            return ReportDamaged(path, identityProblem);
        // mscorlib is the runtime's first load: it cannot be opened again before the runtime
        // runs, and once it runs it has been read.
        if (!runtimeStarted || std::strcmp(name, "mscorlib") == 0)
            continue;
        // The runtime reads the image's metadata tables as it opens it; the mapped bytes outlive
        // the image (no copy), which is closed again at once (the real load opens the file anew).
        MonoImageOpenStatus status = MONO_IMAGE_OK;
        MonoImage* image = mono_image_open_from_data_with_name(
            reinterpret_cast<char*>(const_cast<uint8_t*>(file.Data())), (uint32_t)file.Size(), false, &status, false,
            path.c_str());
        if (image != nullptr)
            mono_image_close(image);
        if (image == nullptr || status != MONO_IMAGE_OK)
            return ReportDamaged(path, "the runtime cannot read its metadata");
    }
    if (!runtimeStarted && !folders.empty())
    {
        const EngineString path = JoinPath(folders[0], EngineString(kEngineAssemblyName) + ".dll");
        const MappedFile file(path.c_str());
        ManagedAssemblyIdentity identity;
        if (file.Data() != nullptr && ReadManagedAssemblyIdentity(file.Data(), file.Size(), identity) &&
            identity.name != kEngineAssemblyName)
            return ReportDamaged(path, IdentityProblem(file, kEngineAssemblyName));
    }
    return true;
}

bool StartPlayerRuntime(const std::vector<EngineString>& folders, const EngineString& configFolder)
{
    if (!CheckClassLibraries(folders, false))
        return false;
    if (!InitializeMono(folders, configFolder))
        return false;
    return CheckClassLibraries(folders, true);
}
