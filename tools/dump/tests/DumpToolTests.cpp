// Runs quarn-dump on files written with the engine's serialized-file writer.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "core/ClassRegistry.h"
#include "core/EngineRuntime.h"
#include "core/EditorExtension.h"
#include "core/serialize/SerializedFileWriter.h"
#include "foundation/MemoryManager.h"
#include "foundation/RuntimeCallbacks.h"
#include "foundation/Thread.h"
#include "foundation/tests/TempDirectory.h"

namespace
{
struct ToolRun
{
    int status;
    std::string output;
};

// Runs the tool as a separate process and collects its exit code and its text. A status of -1
// means the pipe could not be opened or the shell did not exit normally.
ToolRun RunTool(const std::string& argument)
{
    // The quotes keep a path with spaces as one argument. popen reads only standard output, so
    // 2>&1 is needed to catch the tool's "cannot be opened" message, which goes to stderr.
    std::string command = std::string(QUARN_DUMP_TOOL) + " '" + argument + "' 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ToolRun run{-1, ""};
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    size_t got;
    // Reads to end of file before pclose, so the tool can finish writing however much it prints.
    while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
        run.output.append(buffer, got);
    int status = pclose(pipe);
    // pclose returns a wait status, which has to be unpacked before it can be compared with 0 or
    // 1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class DumpTool : public ::testing::Test
{
protected:
    // Runs once for the suite; the writer used below works in this process, while the tool starts
    // its own engine.
    static void SetUpTestSuite()
    {
        EngineRuntimeOptions options;
        options.initializeClasses = false;
        StartEngineRuntime(options);
    }

    // One empty EditorExtension (path 1), 8 bytes of a class the tool cannot make (path 2) and an
    // external reference.
    std::string WriteSample(std::vector<uint8_t>* bytesOut = nullptr)
    {
        SerializedFileWriter writer;
        writer.AddObjectData(1, EditorExtension::kClassID, "", 0);
        writer.AddObjectData(2, 999, "\x01\x02\x03\x04\x05\x06\x07\x08", 8);
        FileIdentifier other;
        other.pathName = "sharedassets0.assets";
        writer.AddExternalReference(other);
        std::vector<uint8_t> bytes;
        writer.WriteToMemory(bytes);
        if (bytesOut != nullptr)
            *bytesOut = bytes;
        // Built from a range, not a C string, since the file holds zero bytes that would cut it
        // short.
        return m_Temp.WriteFile("level0", EngineString(bytes.begin(), bytes.end())).c_str();
    }

    // Each test gets a new fixture and so its own directory, which must outlive the tool's run.
    TempDirectory m_Temp;
};
}

TEST_F(DumpTool, PrintsHeaderTableReferencesAndEngineMessages)
{
    ToolRun run = RunTool(WriteSample());
    EXPECT_EQ(0, run.status) << run.output;
    // Each text is searched for separately, so their order is not checked. Object 2 cannot be
    // made, yet the exit code stays 0 and its 8 bytes, under the tool's limit of 64, print in full
    // without " ...".
    for (const char* expected : {"Format version: 9\n", "Byte order: little-endian\n", "Engine version: \"4.3.3f1\"\n",
                                 "Target platform: 9\n", "Objects: 2\n", "EditorExtension\n", "(unknown class)\n",
                                 "External references: 1\n", "  1: \"sharedassets0.assets\" type 0",
                                 "Object 1: EditorExtension (class 18), 0 bytes\n",
                                 "Object 2: (unknown class) (class 999), 8 bytes\n",
                                 "Could not produce class with ID 999\n", "  bytes: 0102030405060708\n"})
        EXPECT_NE(std::string::npos, run.output.find(expected)) << expected << "\n" << run.output;
}

TEST_F(DumpTool, FilesThatCannotBeOpenedExitWithOne)
{
    ToolRun missing = RunTool((m_Temp / "nothing-here").c_str());
    EXPECT_EQ(1, missing.status);
    EXPECT_NE(std::string::npos, missing.output.find("cannot be opened as a serialized file")) << missing.output;

    std::vector<uint8_t> bytes;
    WriteSample(&bytes);
    // The index is 40. The file is little-endian, so this is the count's low byte and the count
    // goes from 2 to 127.
    bytes[20 + 8 + 4 + 4 + 4] = 0x7f;  // an object count the metadata cannot hold
    std::string corrupt = m_Temp.WriteFile("corrupt", EngineString(bytes.begin(), bytes.end())).c_str();
    ToolRun run = RunTool(corrupt);
    EXPECT_EQ(1, run.status);
    EXPECT_NE(std::string::npos, run.output.find("Failed to read file '" + corrupt + "' because it is corrupted.\n"))
        << run.output;
}
