/*
 * Reads a file only if it is a regular one within a size limit, and keeps files or bytes aside
 * under names made from the original path. ReadHostRegularFile reports the outcome as a
 * HostFileRead and leaves the output empty on anything but kRead. MoveHostFileAside and
 * CopyHostFileAside go through the names of AsideName until one is free, and return it, or an
 * empty string on failure.
 */
#include "platform/host/HostRegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// Numbered names tried for a copy kept aside before giving up: far more damage than any one home
// sees, and a bound on the probing.
constexpr int kMaxAsideNumber = 9999;

std::string KindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return "a regular file";
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

std::string AsideName(const std::string& path, const std::string& suffix, int number)
{
    // For the path "save" and the suffix ".bad" the names run "save.bad", "save.bad.1",
    // "save.bad.2".
    return number == 0 ? path + suffix : path + suffix + "." + std::to_string(number);
}

bool Exists(const std::string& path)
{
    struct stat st;
    // lstat also sees a dangling link. An error other than ENOENT counts as existing, so a name
    // that cannot be examined is not used.
    return lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}
}

HostFileRead ReadHostRegularFile(const std::string& path, size_t maxBytes, std::string* out, std::string* kind)
{
    out->clear();
    struct stat st;
    // Looks before opening, because opening a pipe or a device can itself block or have effects.
    if (stat(path.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? HostFileRead::kMissing : HostFileRead::kFailed;
    if (!S_ISREG(st.st_mode))
    {
        if (kind != nullptr)
            *kind = KindOfMode(st.st_mode);
        return HostFileRead::kNotRegular;
    }
    // Non-blocking, should a pipe have been put at the name since the stat.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? HostFileRead::kMissing : HostFileRead::kFailed;
    HostFileRead result = HostFileRead::kRead;
    // Asked again on the descriptor, since the name may have come to mean another file after the
    // stat.
    if (fstat(fd, &st) != 0)
        result = HostFileRead::kFailed;
    else if (!S_ISREG(st.st_mode))
    {
        if (kind != nullptr)
            *kind = KindOfMode(st.st_mode);
        result = HostFileRead::kNotRegular;
    }
    else if ((unsigned long long)st.st_size > maxBytes)
        result = HostFileRead::kTooLarge;
    else
    {
        out->resize((size_t)st.st_size);
        size_t done = 0;
        // One byte past the limit tells a file that grew beyond it while being read.
        for (;;)
        {
            // A full buffer must grow before the next read, as a read of 0 bytes would look like
            // the end of the file. With a limit of 10000 and 6000 bytes read, the new size is
            // min(10001, 10096) = 10001.
            if (done == out->size())
                out->resize(done < maxBytes ? std::min(maxBytes + 1, done + 4096) : maxBytes + 1);
            const ssize_t n = read(fd, &(*out)[done], out->size() - done);
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                result = HostFileRead::kFailed;
                break;
            }
            if (n == 0)
                break;
            done += (size_t)n;
            if (done > maxBytes)
            {
                result = HostFileRead::kTooLarge;
                break;
            }
        }
        // Cuts off the unused tail, or drops the partial content after a failure.
        out->resize(result == HostFileRead::kRead ? done : 0);
    }
    // close may change errno, which the caller may want after kFailed.
    const int cause = errno;
    close(fd);
    errno = cause;
    return result;
}

std::string DescribeHostFileKind(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return "nothing";
    return KindOfMode(st.st_mode);
}

std::string MoveHostFileAside(const std::string& path, const std::string& suffix)
{
    for (int number = 0; number <= kMaxAsideNumber; ++number)
    {
        const std::string aside = AsideName(path, suffix, number);
        // Tests the name and renames in one step, so a file that turns up there in the meantime is
        // not replaced.
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0)
            return aside;
        if (errno == EEXIST)
            continue;
        // These two mean that the flag or the call is not supported; another error would not be
        // cured by a new number, so the search ends.
        if (errno != EINVAL && errno != ENOSYS)
            return std::string();
        // A file system without the no-replace rename: a checked plain one (two processes keeping
        // the same file aside at once is the only race, and both copies are the same file).
        if (Exists(aside))
            continue;
        if (rename(path.c_str(), aside.c_str()) == 0)
            return aside;
        return std::string();
    }
    // Every name was taken. errno is set here because the lstat of the fallback may have left
    // another value.
    errno = EEXIST;
    return std::string();
}

std::string CopyHostFileAside(const std::string& path, const std::string& suffix, const std::string& bytes)
{
    for (int number = 0; number <= kMaxAsideNumber; ++number)
    {
        const std::string aside = AsideName(path, suffix, number);
        // O_EXCL claims the name in the same step that creates the file, and fails if anything is
        // there, even a dangling link.
        const int fd = open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return std::string();
        }
        size_t done = 0;
        bool ok = true;
        while (ok && done < bytes.size())
        {
            // A write may take only part of the bytes, so the loop goes on from `done`; a result
            // of 0 counts as failure, or it could repeat forever.
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                done += (size_t)n;
        }
        ok = ok && fsync(fd) == 0;
        const int cause = errno;
        ok = close(fd) == 0 && ok;
        if (!ok)
        {
            // Removes the incomplete copy, so that it is not mistaken for a good one and its name
            // is free again.
            unlink(aside.c_str());
            errno = cause;
            return std::string();
        }
        return aside;
    }
    errno = EEXIST;
    return std::string();
}
