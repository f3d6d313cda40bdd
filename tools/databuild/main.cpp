// databuild [--default-managers] MANIFEST DATA_FOLDER
// databuild --component-fields
// databuild --messages
//
// Builds every file the manifest lists (see DataBuilder.h for the source format) and moves them
// into DATA_FOLDER together, so the folder holds either the old build or the whole new one. Script
// components are made through the managed runtime, started from DATA_FOLDER/Managed (which must
// hold the manifest's assemblies and the class library, as in the player's bundle). On a bad
// source prints "<source>:<line>: <what is wrong>" and exits with 1. With --default-managers the
// main data gets a default object of each global manager its source leaves out (what a game
// folder's build asks for: scripts/game.py passes it; the puzzle game's build does not).
//
// --component-fields prints the fields a source may set on each engine component
// (ComponentFields.h), which the API reference lists (tools/apiref/); --messages prints the
// messages scripts receive (MessageList.h), for its message page.
#include <cstdio>
#include <cstring>

#include "tools/ToolEngine.h"
#include "tools/databuild/ComponentFields.h"
#include "tools/databuild/DataBuilder.h"
#include "tools/databuild/MessageList.h"
#include "tools/databuild/ScriptHost.h"

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--component-fields") == 0)
    {
        ToolEngine engine;
        std::fputs(FormatComponentFields(ListComponentFields()).c_str(), stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--messages") == 0)
    {
        ToolEngine engine;
        std::fputs(FormatMessageList().c_str(), stdout);
        return 0;
    }
    const bool defaultManagers = argc == 4 && std::strcmp(argv[1], "--default-managers") == 0;
    if (argc != 3 && !defaultManagers)
    {
        std::fprintf(stderr, "usage: databuild [--default-managers] MANIFEST DATA_FOLDER\n"
                             "       databuild --component-fields\n"
                             "       databuild --messages\n");
        return 2;
    }
    const char* manifest = argv[argc - 2];
    const char* dataFolder = argv[argc - 1];
    ToolEngine engine;
    ScriptHost scripts(dataFolder);
    DataBuilder builder(&scripts);
    builder.SetDefaultManagers(defaultManagers);
    if (!builder.BuildAll(manifest, dataFolder))
    {
        std::fprintf(stderr, "%s\n", builder.GetError().c_str());
        return 1;
    }
    return 0;
}
