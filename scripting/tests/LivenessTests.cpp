// The small helpers beside the liveness walk (the walk itself is tested from C# in the test host).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "scripting/Liveness.h"
#include "scripting/ScriptingBridge.h"

namespace
{
// What `write` sends to standard output (file descriptor 1).
template <class Write>
std::string StandardOutputOf(Write write)
{
    std::fflush(stdout);
    char path[] = "/tmp/quarn_stdout_XXXXXX";
    const int file = mkstemp(path);
    EXPECT_GE(file, 0);
    const int saved = dup(1);
    dup2(file, 1);
    write();
    dup2(saved, 1);
    close(saved);
    std::string text;
    char buffer[256];
    lseek(file, 0, SEEK_SET);
    ssize_t n;
    while ((n = read(file, buffer, sizeof(buffer))) > 0)
        text.append(buffer, (size_t)n);
    close(file);
    unlink(path);
    return text;
}
}  // namespace

TEST(Liveness, CreateMonoStringGivesANewManagedStringEachCall)
{
    ScriptingStringPtr first = CreateMonoString();
    ScriptingStringPtr second = CreateMonoString();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(ScriptingStringToUTF8(first), "mono");
    EXPECT_EQ(ScriptingStringToUTF8(second), "mono");
    EXPECT_NE(first, second);
}

TEST(Liveness, PrintScriptingStringWritesItsUTF8TextToStandardOutputAtOnce)
{
    const char* const texts[] = {"mono", "", "Grüße, 世界 ✓\n", "two\nlines"};
    for (const char* text : texts)
    {
        ScriptingStringPtr managed = ScriptingStringFromUTF8(text);
        // The text is in the file before standard output is flushed again by anyone else.
        EXPECT_EQ(StandardOutputOf([&] { PrintScriptingStringToStdout(managed); }), text);
    }
    EXPECT_EQ(StandardOutputOf([] { PrintScriptingStringToStdout(nullptr); }), "");
}
