#pragma once

#include <gtest/gtest.h>

#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Some tests need a process of their own: they check once-only start-up (the memory manager's
// first initialisation, the class registry's passes) or leave process-wide state behind that the
// engine has no way to undo. CTest runs every test alone, so there they simply run. When the
// running selection holds other tests as well (the whole executable run by hand), such a test
// runs itself again alone, in a child process of this executable, and fails with the child's
// output when the child fails.
//
// Returns true when the test ran in a child: the caller skips its own run then (GTEST_SKIP in a
// fixture's SetUp, or return from a test body; QUARN_TEST_IN_A_FRESH_PROCESS does the latter).
inline bool RanInAFreshChildProcess()
{
    const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
    if (unit->test_to_run_count() <= 1)
        return false;
    const ::testing::TestInfo* test = unit->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    const std::string filter = "--gtest_filter=" + name;
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    int pipeEnds[2];
    if (length <= 0 || pipe(pipeEnds) != 0)
    {
        ADD_FAILURE() << "could not start " << name << " in a process of its own";
        return true;
    }
    self[length] = '\0';
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    char* arguments[] = {self, const_cast<char*>(filter.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeEnds[0], buffer, sizeof(buffer))) > 0)
        output.append(buffer, (size_t)n);
    close(pipeEnds[0]);
    int status = -1;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid)
        ADD_FAILURE() << "could not run " << name << " in a process of its own";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        ADD_FAILURE() << name << " failed in a process of its own (status " << status << "):\n" << output;
    return true;
}

// First statement of a test that needs a process of its own (see RanInAFreshChildProcess).
#define QUARN_TEST_IN_A_FRESH_PROCESS() \
    do \
    { \
        if (RanInAFreshChildProcess()) \
            return; \
    } while (0)
