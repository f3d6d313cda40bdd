#pragma once
// A recording fake of the procedural texture kit for tests: every call is appended to a log by its
// role name, objects are counted while alive, and the call at a chosen step (1 = the first call)
// can be made to fail. A graph pushed into a linker handle is a list of input identifiers (one
// uint32 each); linking gives those identifiers, renumbered from 1000 and reported to the linker
// callback (kind 1), after the selected outputs' copies (kind 0); an engine handle started on
// linked data describes one input per identifier in it.
#include "platform/substance/ISubstanceKit.h"

#include <string>
#include <vector>

class RecordingSubstanceKit : public ISubstanceKit
{
public:
    std::vector<std::string> calls;
    int failAtStep = 0;        // 0: never
    int liveObjects = 0;       // contexts, handles and engine handles not yet released

    int LinkerContextCreate(SubstanceLinkerContext** out, unsigned apiVersion, unsigned platform) override;
    int LinkerContextSetCallback(SubstanceLinkerContext* context, unsigned kind, SubstanceLinkerCallback callback, void* user) override;
    int LinkerHandleCreate(SubstanceLinkerHandle** out, SubstanceLinkerContext* context) override;
    int LinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* data, size_t size) override;
    int LinkerHandleCreateOutputCopy(SubstanceLinkerHandle* handle, uint32_t* outIdentifier, int formatCode, int reserved, int mode,
                                     const SubstanceChannelDescription channels[4]) override;
    int LinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, int mode, uint32_t identifier) override;
    int LinkerHandleSetConstantInput(SubstanceLinkerHandle* handle, uint32_t identifier, const int values[4]) override;
    int LinkerHandleLink(SubstanceLinkerHandle* handle, const void** outData, size_t* outSize) override;
    int LinkerHandleRelease(SubstanceLinkerHandle* handle) override;
    int LinkerContextRelease(SubstanceLinkerContext* context) override;
    int HandleInit(SubstanceEngineHandle** out, SubstanceEngineContext* engineContext, const void* data, size_t size, void* reserved) override;
    int HandleRelease(SubstanceEngineHandle* handle) override;
    int HandleGetInputDescription(SubstanceEngineHandle* handle, unsigned index, SubstanceInputDescription* out) override;

    // How many recorded calls have this role name.
    int CountCalls(const std::string& role) const;

private:
    // Records the call; true when this step is the one made to fail.
    bool Step(const char* role);
};
