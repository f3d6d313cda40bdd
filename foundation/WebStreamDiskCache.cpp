/*
 * Writes the packed files of a cached container download into a temporary folder and moves that
 * folder into the cache once the download has finished. The two stream kinds read the directory
 * from the first payload piece, check the space, and hand each piece with its payload position to
 * their WebStreamCacheWriter, which cuts it along the directory's file ranges. Finish then checks
 * the CRC over the files and moves the folder to its cache entry. Failures become the stream's
 * error message, which prevents the move; the writer's destructor deletes a folder that was not
 * moved.
 */
#include "foundation/WebStreamDiskCache.h"

#include <algorithm>

#include "foundation/Log.h"
#include "foundation/PathUtils.h"
#include "foundation/StringUtils.h"
#include "foundation/WebStream.h"

namespace
{
// Kept as a pointer, not a copy: the struct has to outlive its installation. Null means that no
// cache is installed.
const WebStreamCacheServices* g_Services = nullptr;

FileStream* CreateDiskCacheStream(bool compressed, const EngineString& url, int version)
{
    if (g_Services == nullptr)
        return nullptr;
    if (compressed)
        return new CompressedFileStreamDiskCache(url, version);
    return new UncompressedFileStreamDiskCache(url, version);
}
}

void SetWebStreamCacheServices(const WebStreamCacheServices* services)
{
    g_Services = services;
    // The factory goes in and out together with the services, so cached downloads get a disk
    // stream only while there are services to write through.
    SetWebStreamDiskCacheFactory(services != nullptr ? CreateDiskCacheStream : nullptr);
}

// ---------------------------------------------------------------------------------------------

WebStreamCacheWriter::WebStreamCacheWriter(const EngineString& url, int version)
    : m_URL(url), m_Version(version), m_BytesWritten(0)
{
    // A missing folder is not reported here, where no stream is at hand; it leaves m_TempFolder
    // empty and CheckSpace turns that into the error.
    if (g_Services != nullptr && g_Services->getTemporaryFolder != nullptr)
        m_TempFolder = g_Services->getTemporaryFolder();
    // The open "__lock" marks the folder as in use for the cache's clean-up and eviction.
    if (!m_TempFolder.empty())
        m_LockFile.Open(JoinPath(m_TempFolder, "__lock"), kWritePermission, kFileFlagSilentReturnOnOpenFail);
}

// Cleans up after a download that failed or was abandoned. Files are closed first because some
// platforms refuse to delete open ones. After a successful move m_TempFolder is empty, so the
// cached entry is left alone.
WebStreamCacheWriter::~WebStreamCacheWriter()
{
    m_DataFile.Close();
    m_LockFile.Close();
    if (!m_TempFolder.empty() && IsDirectoryCreated(m_TempFolder))
        DeleteFileOrDirectory(m_TempFolder);
}

bool WebStreamCacheWriter::CheckSpace(FileStream& stream, int64_t bytes)
{
    if (m_TempFolder.empty() || !m_LockFile.IsOpen())
    {
        stream.SetErrorMessage("Couldn't write to cache file!");
        return false;
    }
    // Eviction is asked for only when the free bytes fall short: with 50 free and 80 needed
    // freeSpace(80) decides, with 100 free it is not called.
    if (g_Services->getFreeBytes() < bytes && !g_Services->freeSpace(bytes))
    {
        stream.SetErrorMessage("Not enough space in cache to write file.");
        return false;
    }
    return true;
}

// Cuts the piece along the files' ranges. For the piece [1000, 1500) with files A [200, 1200) and
// B [1200, 1800), A gets 200 bytes at file position 800, reaches its end and closes; B then opens
// and gets the remaining 300 at position 0, staying open for the next piece.
void WebStreamCacheWriter::WritePiece(FileStream& stream, const std::vector<DirectoryEntry>& directory, uint32_t at,
                                      const uint8_t* bytes, uint32_t length)
{
    const uint64_t pieceEnd = (uint64_t)at + length;
    // Each entry is written at most once per piece; a pass that writes nothing ends the loop, so
    // entries out of payload order or overlapping each other cannot make it spin.
    std::vector<bool> written(directory.size(), false);
    for (;;)
    {
        bool anotherPass = false;
        bool progress = false;
        for (size_t i = 0; i < directory.size(); ++i)
        {
            const DirectoryEntry& entry = directory[i];
            if (written[i] || entry.offset > pieceEnd || entry.end <= at || entry.end == entry.offset)
                continue;
            if (entry.name != m_CurrentFile)
            {
                // Just one data file is open at a time. An entry met while another file is
                // unfinished waits for a further pass, which can open it if that file was
                // completed in this one.
                if (m_DataFile.IsOpen())
                {
                    anotherPass = true;
                    continue;
                }
                if (!m_DataFile.Open(JoinPath(m_TempFolder, entry.name), kWritePermission,
                                     kFileFlagSilentReturnOnOpenFail))
                {
                    stream.SetErrorMessage("Couldn't write to cache file!");
                    written[i] = true;
                    continue;
                }
                m_CurrentFile = entry.name;
            }
            // At most one of the two is above 0: the piece starts inside the file, or the file
            // starts inside the piece.
            const uint32_t filePosition = at > entry.offset ? at - entry.offset : 0;
            const uint32_t piecePosition = entry.offset > at ? entry.offset - at : 0;
            if (piecePosition >= length)
            {
                written[i] = true;
                continue;
            }
            const uint32_t count =
                std::min(entry.end - entry.offset - filePosition, length - piecePosition);
            if (!m_DataFile.Write(filePosition, bytes + piecePosition, count))
                stream.SetErrorMessage("Couldn't write to cache file!");
            m_BytesWritten += count;
            written[i] = true;
            progress = true;
            if (filePosition + count == entry.end - entry.offset)
            {
                m_DataFile.Close();
                m_CurrentFile.clear();
            }
        }
        if (!anotherPass || !progress)
            break;
    }
}

void WebStreamCacheWriter::MoveIntoCache(FileStream& stream, const std::vector<DirectoryEntry>& directory)
{
    if (stream.HasError() || g_Services == nullptr)
        return;
    m_DataFile.Close();
    m_CurrentFile.clear();

    // The written files are checked like an in-memory download's blocks before they are kept.
    if (stream.GetExpectedCRC() != 0)
    {
        // Same start value, final XOR and directory order as FileStream::CheckCRC, so one expected
        // CRC fits both ways of storing.
        uint32_t crc = 0xFFFFFFFFu;
        std::vector<uint8_t> buffer(kWebStreamBlockSize);
        for (const DirectoryEntry& entry : directory)
        {
            File file;
            if (!file.Open(JoinPath(m_TempFolder, entry.name), kReadPermission, kFileFlagSilentReturnOnOpenFail))
                continue;
            const uint32_t size = entry.end - entry.offset;
            for (uint32_t done = 0; done < size;)
            {
                const size_t got = file.Read(done, buffer.data(), std::min<uint32_t>(size - done, kWebStreamBlockSize));
                if (got == 0)
                    break;
                crc = CRC32Update(crc, buffer.data(), got);
                done += (uint32_t)got;
            }
            file.Close();
        }
        crc ^= 0xFFFFFFFFu;
        if (crc != stream.GetExpectedCRC())
        {
            stream.SetErrorMessage(FormatString("CRC Mismatch. Expected %lx, got %lx. Will not load AssetBundle",
                                                (unsigned long)stream.GetExpectedCRC(), (unsigned long)crc));
            return;
        }
    }

    const EngineString cacheFolder = g_Services->getCacheFolder(true);
    std::vector<EngineString> names;
    for (const DirectoryEntry& entry : directory)
        names.push_back(entry.name);
    const uint32_t infoBytes = cacheFolder.empty() ? 0 : g_Services->writeEntryInfo(m_TempFolder, names);
    if (infoBytes == 0)
    {
        stream.SetErrorMessage("Couldn't write cache header file.");
        return;
    }
    m_BytesWritten += infoBytes;
    const EngineString destination = JoinPath(cacheFolder, g_Services->getEntryName(m_URL, m_Version));
    // An older entry of the same name goes only now, after the CRC and the info file are done: a
    // download that fails before this leaves it in place.
    if (IsDirectoryCreated(destination) && !DeleteFileOrDirectory(destination))
    {
        stream.SetErrorMessage("Couldn't remove existing cached file.");
        return;
    }
    // The lock has to be closed and gone before the move, or it would end up inside the cache
    // entry.
    m_LockFile.Close();
    DeleteFileOrDirectory(JoinPath(m_TempFolder, "__lock"));
    if (!MoveFileOrDirectory(m_TempFolder, destination))
    {
        stream.SetErrorMessage("Couldn't move cache data into place.");
        return;
    }
    // The folder belongs to the cache now; an empty name keeps the destructor from touching it.
    m_TempFolder.clear();
    for (const EngineString& name : names)
        SetExcludedFromBackup(JoinPath(destination, name));
    PrintConsole("%s cached to %s\n", m_URL.c_str(), destination.c_str());
    g_Services->addEntry(destination, m_BytesWritten);
}

// ---------------------------------------------------------------------------------------------

namespace
{
// Lists an entry at once, whether or not its bytes have come, because WritePiece needs the ranges
// before the data. The blocks stay unset: the data lives in files.
void AddEntryWithoutBlocks(std::vector<DirectoryEntry>& directory, const EngineString& name, uint32_t offset,
                           uint32_t end)
{
    DirectoryEntry entry;
    entry.name = name;
    entry.offset = offset;
    entry.end = end;
    directory.push_back(entry);
}
}

CompressedFileStreamDiskCache::CompressedFileStreamDiskCache(const EngineString& url, int version)
    : m_Writer(url, version)
{
}

void CompressedFileStreamDiskCache::AddDirectoryEntry(const EngineString& name, uint32_t offset, uint32_t end)
{
    AddEntryWithoutBlocks(m_Directory, name, offset, end);
}

// Runs before ProcessData raises m_ProducedSize, so that count is the payload position of this
// piece, and 0 marks the first one.
void CompressedFileStreamDiskCache::StoreDecompressedData(uint32_t length)
{
    const uint32_t at = m_ProducedSize.load(std::memory_order_relaxed);
    if (at == 0)
    {
        if (!m_Writer.CheckSpace(*this, m_TotalSize))
            return;
        // The directory must lie in the first output piece.
        if (!ReadDirectory(m_Output, length))
            return;
    }
    length = std::min(length, m_TotalSize - at);
    m_Writer.WritePiece(*this, GetDirectory(), at, m_Output, length);
}

void CompressedFileStreamDiskCache::Finish()
{
    m_Writer.MoveIntoCache(*this, GetDirectory());
    CompressedFileStream::Finish();
}

UncompressedFileStreamDiskCache::UncompressedFileStreamDiskCache(const EngineString& url, int version)
    : m_Writer(url, version), m_DirectoryRead(false)
{
}

void UncompressedFileStreamDiskCache::AddDirectoryEntry(const EngineString& name, uint32_t offset, uint32_t end)
{
    AddEntryWithoutBlocks(m_Directory, name, offset, end);
}

void UncompressedFileStreamDiskCache::ProcessData(const uint8_t* bytes, uint32_t length)
{
    if (HasError() || length == 0)
        return;
    if (!m_DirectoryRead && !AcceptPayloadSize(m_ExpectedSize))
        return;
    uint32_t received = m_ReceivedSize.load(std::memory_order_relaxed);
    if ((uint64_t)received + length > m_ExpectedSize)
    {
        LogMessage(FormatString("Processing more than expected, %d < %d", (int)((uint64_t)received + length),
                                (int)m_ExpectedSize)
                       .c_str(),
                   0, "", __LINE__, kLogModeError, 0, 0);
        return;
    }
    while (length > 0 && !HasError())
    {
        // Cut to the size of the compressed stream's output buffer; the directory has to fit into
        // the first piece.
        const uint32_t piece = std::min(length, kWebStreamDecodeBufferSize);
        if (!m_DirectoryRead)
        {
            if (!ReadDirectory(bytes, piece) || !m_Writer.CheckSpace(*this, m_ExpectedSize))
                return;
            m_DirectoryRead = true;
        }
        m_Writer.WritePiece(*this, GetDirectory(), received, bytes, piece);
        received += piece;
        m_ReceivedSize.store(received, std::memory_order_release);
        bytes += piece;
        length -= piece;
    }
}

void UncompressedFileStreamDiskCache::Finish()
{
    m_Writer.MoveIntoCache(*this, GetDirectory());
}
