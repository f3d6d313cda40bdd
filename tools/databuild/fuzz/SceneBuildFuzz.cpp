// Feeds arbitrary bytes, as the text of one scene source, to the data builder: written to a file of
// a scratch folder and built as a level ("level0", which also gets the level's lighting managers),
// as databuild builds a game folder's scene. The build must write the level, or refuse the source
// with one line "<file>:<line>: <what is wrong>" and write nothing: never crash, throw, leak or
// hang. Every input makes a builder of its own (the objects it made go with it), without the
// scripting host, so script entries are refused as in a game folder without assemblies.
//
// The bounds of a source are lowered so that no input is slow: its generated pictures and sounds
// to 2^22 pixels and samples, its entries to 10,000 (an alias repeats a whole component list per
// object); the builder's own bound of 64 MiB of text is far above any input.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "core/EngineRuntime.h"
#include "foundation/Log.h"
#include "platform/host/fuzz/FuzzScratchFolder.h"
#include "tools/databuild/DataBuilder.h"

namespace
{
int Silent(int, const char*, va_list)
{
    return 0;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// "<file>:<line>: <what>" on one line.
bool IsOneErrorLine(const std::string& error)
{
    if (error.empty() || error.find('\n') != std::string::npos)
        return false;
    const size_t what = error.find(": ");
    if (what == std::string::npos)
        return false;
    const size_t colon = error.rfind(':', what - 1);
    if (colon == std::string::npos || colon == 0 || colon + 1 >= what)
        return false;
    for (size_t i = colon + 1; i < what; ++i)
        if (error[i] < '0' || error[i] > '9')
            return false;
    return true;
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartEngineRuntime();
    // A refused source may make the engine's classes log as they are made and read.
    SetConsolePrintHook(&Silent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzScratchFolder folder("quarn-scenebuild-fuzz-");
    folder.Clear();
    const std::string source = folder.Path("scene.yaml");
    const std::string output = folder.Path("level0");
    FILE* file = std::fopen(source.c_str(), "wb");
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0)
        std::abort();

    DataBuilder builder;
    builder.SetGeneratedWorkLimit(1ull << 22);
    builder.SetSourceLimits(DataBuilder::kSourceByteLimit, 10000);
    const bool built = builder.BuildFile(source, "level0", output);
    if (built != Exists(output))
        std::abort();
    if (!built && !IsOneErrorLine(builder.GetError()))
        std::abort();
    return 0;
}
