#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <set>

#include "foundation/EngineString.h"

// The engine's layer over C library file streams and the POSIX file system.
//
// Relative paths are resolved against one process-wide base directory (MakeAbsolutePath). Only
// the failures named below are logged; seek, read and write failures of an open file are not.

// A path starting with "/" unchanged; any other (the empty one included) joined to the base
// directory.
EngineString MakeAbsolutePath(const EngineString& path);
void SetBaseDirectory(const EngineString& path);
void ClearBaseDirectory();
const EngineString& GetBaseDirectory();

enum FileMode
{
    kReadPermission = 0,        // "rb"
    kWritePermission = 1,       // "wb"
    kReadWritePermission = 2,   // "r+b"
    kAppendPermission = 3,      // "ab"
};

enum FileOpenFlags
{
    kFileFlagSilentReturnOnOpenFail = 1 << 0,
    kFileFlagRetryOnOpenFail = 1 << 1,      // up to 4 further attempts, 0.2 s apart
};

// Opens the absolute form of the path; null on failure.
FILE* OpenFileStream(const EngineString& path, int mode);

// A file handle with positioned reads and writes. Positions are 64-bit. The position is the
// offset the next positioned access starts from; it is -1 after a failed seek, read or write,
// which makes the next access seek again. Destroying a File does not close its stream: owners
// call Close.
class File
{
public:
    File();

    // Closes any open stream first. On success the position is 0, or the end of the file in
    // append mode. Without kFileFlagSilentReturnOnOpenFail a final failure logs
    // "Failed to open file at path: <path>".
    bool Open(const EngineString& path, int mode, int flags = 0);
    // Closes the stream when open; a failing close is logged. Always true.
    bool Close();

    // Reads up to length bytes at offset; returns the count read. End of file gives a short
    // count (position advanced by it); a seek or stream failure gives 0 with position -1.
    // Without an open stream logs "Reading failed because the file was not opened" and gives 0.
    size_t Read(int64_t offset, void* buffer, size_t length);
    // True only when every byte was written at offset; otherwise position -1. Without an open
    // stream logs "Writing failed because the file was not opened".
    bool Write(int64_t offset, const void* data, size_t length);
    // Writes at the current stream position; true when every byte was written.
    bool Append(const void* data, size_t length);

    int64_t GetPosition() const { return m_Position; }
    const EngineString& GetPath() const { return m_Path; }
    bool IsOpen() const { return m_Stream != nullptr; }

private:
    friend bool IsFileInUse(const EngineString& path);
    bool SeekTo(int64_t offset);

    int64_t m_Position;
    EngineString m_Path;
    FILE* m_Stream;
};

// Whole files. Paths are made absolute first.
// Reads the whole file; false (text emptied) when it cannot be opened or fewer bytes arrive.
bool ReadFileToString(EngineString& out, const EngineString& path);
// True when the file holds at least length bytes and exactly length bytes were read from its start.
bool ReadFileBytes(const EngineString& path, void* buffer, size_t length);
// Creates or truncates the file and writes the bytes; the open failure is logged.
bool WriteBytesToFile(const void* data, size_t length, const EngineString& path);
// The end position of the file; 0 when it cannot be opened.
int64_t GetFileLength(const EngineString& path);

// Directories.
bool IsFileCreated(const EngineString& path);
bool IsDirectoryCreated(const EngineString& path);
// False when a regular file is there; true when the directory exists or was created (0755, not
// recursive).
bool CreateDirectory(const EngineString& path);
// Deletes a file, or a directory with everything below it (symbolic links are removed, not
// followed). Stops at the first failure and returns false.
bool DeleteFileOrDirectory(const EngineString& path);
// Adds JoinPath(path, name) of every entry except ".", ".." and ignored names; not recursive.
// False when the directory cannot be opened.
bool GetDirectoryEntries(const EngineString& path, std::set<EngineString>& entries);
// True for names that listings skip: empty, starting with ".", "cvs" in any letter case, ending
// with "~", or ending with ".tmp" in any letter case.
bool IsIgnoredFileName(const char* name, size_t length);
// A directory is in use when any entry below it is; a regular file when an exclusive
// non-blocking advisory lock cannot be taken (or it cannot be opened for reading, which is logged).
bool IsFileInUse(const EngineString& path);
// True when the rename succeeded.
bool MoveFileOrDirectory(const EngineString& from, const EngineString& to);
// Marks the path as not to be backed up (extended attribute); the result is not reported.
void SetExcludedFromBackup(const EngineString& path);
