#pragma once

#include <cstddef>
#include <string>

// The application's own small files (its preferences store, the window's store, the scores' key,
// a scripted-input file) are read only when they are regular files. A named pipe in their place
// would block the start in open() with no writer, and a device (a link to /dev/zero) never ends;
// both are refused at once, before anything is opened, and the opened descriptor is checked again
// (the name may be replaced in between). A link to a regular file is read like the file itself.
enum class HostFileRead
{
    kRead,        // `out` holds the whole file
    kMissing,     // nothing at the path (or a folder on the way is missing)
    kNotRegular,  // a folder, named pipe, device or socket: not opened, or closed unread
    kTooLarge,    // a regular file larger than the limit: not read
    kFailed,      // it could not be opened or read; errno says why
};

// Reads the regular file at `path` of at most `maxBytes` bytes into `out` (cleared first). The size
// limit is checked on the opened file and again while reading, so a file that grows meanwhile is
// still refused. `kind`, when given, receives what stands at the path for kNotRegular (see
// DescribeHostFileKind).
HostFileRead ReadHostRegularFile(const std::string& path, size_t maxBytes, std::string* out, std::string* kind = nullptr);

// What stands at `path`, in words for a message: "a folder", "a named pipe", "a device", "a
// socket", "a regular file", "nothing" (links followed).
std::string DescribeHostFileKind(const std::string& path);

// Moves the file (or link, pipe, folder) at `path` to the first free name of "<path><suffix>",
// "<path><suffix>.1", "<path><suffix>.2", ... and returns that name; an earlier copy is never
// replaced. The empty text when it cannot be moved (errno says why).
std::string MoveHostFileAside(const std::string& path, const std::string& suffix);

// Writes `bytes` to a new file at the first free name of "<path><suffix>", "<path><suffix>.1", ...
// (created exclusively, flushed to disk) and returns that name; the empty text on failure.
std::string CopyHostFileAside(const std::string& path, const std::string& suffix, const std::string& bytes);
