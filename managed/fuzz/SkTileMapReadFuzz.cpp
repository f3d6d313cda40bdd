// Arbitrary bytes as the stored fields of a sprite kit tile map (SkTileMapBehaviour: its size and
// partition, layers with their chunk arrays and tile words, corner colours, tile object records)
// followed by those of its data asset (SkTileMapData: tile size and origin, layout, chunk order,
// layer and sprite records), read with the script-object read; the map then wakes, is rebuilt,
// changed and built again (drivers/SkTileMapDriver.cs). A managed exception fails the input, a
// hang times out.
#include <cstddef>
#include <cstdint>

#include "managed/fuzz/ScriptFuzzHost.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartScriptFuzzHost();
    WriteSeedsIfAsked("SkTileMapDriver");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ScriptingObjectPtr holder = CallFuzzDriver("SkTileMapDriver", "Create", nullptr);
    ScriptingObjectPtr objects[] = {CallFuzzDriver("SkTileMapDriver", "MapOf", holder),
                                    CallFuzzDriver("SkTileMapDriver", "DataOf", holder)};
    ReadScriptFields(data, size, objects, 2);
    CallFuzzDriver("SkTileMapDriver", "Exercise", holder);
    return 0;
}
