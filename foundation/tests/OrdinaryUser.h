#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

// Root reads and writes every file, so a check of what an ordinary user may not do would see
// nothing there. Made in a test body as root, this forks: the child takes the ids of the "nobody"
// user and group and runs the rest of the body, and the parent waits and fails the test when the
// child did. In a process that is not root nothing forks and the body runs here.
//
//     const OrdinaryUser user;
//     if (!user)
//         return;  // the parent, the child's outcome taken
//     ... checks ...
//
// Make the files the checks look at before it, and let the child reach them: a folder it must
// pass through needs the others' search bit. The child ends in the destructor, so objects made
// before this one (a temporary folder) are the parent's to remove.
class OrdinaryUser
{
public:
    OrdinaryUser()
    {
        if (geteuid() != 0)
            return;
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid < 0)
        {
            ADD_FAILURE() << "could not fork to run the checks as an ordinary user";
            m_Parent = true;
            return;
        }
        if (pid == 0)
        {
            constexpr uid_t kNobody = 65534;
            constexpr gid_t kNoGroup = 65534;
            if (setgroups(0, nullptr) != 0 || setgid(kNoGroup) != 0 || setuid(kNobody) != 0 || geteuid() == 0)
            {
                std::fprintf(stderr, "could not take the ids of an ordinary user\n");
                _exit(2);
            }
            m_Child = true;
            return;
        }
        m_Parent = true;
        int status = -1;
        if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ADD_FAILURE() << "the checks failed as an ordinary user (status " << status << "; the child's output above)";
    }
    ~OrdinaryUser()
    {
        if (!m_Child)
            return;
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    // True where the checks run: in the child, or here when this process is not root.
    explicit operator bool() const { return !m_Parent; }

private:
    bool m_Parent = false;
    bool m_Child = false;
};
