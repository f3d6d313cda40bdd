// The small helpers beside the liveness walk (the walk itself is tested from C# in the test host).
#include <gtest/gtest.h>

#include <string>

#include "scripting/Liveness.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/tests/ScriptingTestEnvironment.h"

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
        EXPECT_EQ(ProcessOutputOf([&] { PrintScriptingStringToStdout(managed); }), text);
    }
    EXPECT_EQ(ProcessOutputOf([] { PrintScriptingStringToStdout(nullptr); }), "");
}
