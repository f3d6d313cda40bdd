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

std::string ManagedImageProblem(const uint8_t* data, size_t size)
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
        tables |= name == "#~" || name == "#-";
        strings |= name == "#Strings";
        at += (nameLength + 4) & ~(uint64_t)3;
    }
    if (!tables || !strings)
        return "its metadata is damaged (its tables or strings are missing)";
    return std::string();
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
