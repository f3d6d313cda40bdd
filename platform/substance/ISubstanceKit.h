#pragma once
// Our stand-in for the procedural texture kit's linker and render engine: the operations the
// procedural materials call, each returning 0 on success. What passes and what callers rely on:
// - a linker context is created for an API version and a platform code, and calls back with
//   identifier changes through the callback installed for callback kind 4: kind 0 gives an
//   output's new identifier, kind 1 an input's;
// - a linker handle takes package graph data, copies outputs with a channel shuffle (giving the
//   new output's identifier), selects outputs (mode 2 with 0 clears the selection, mode 1 adds an
//   output), fixes inputs as constants, and links: the linked binary stays owned by the kit until
//   the handle is released;
// - an engine handle is started on linked data; its input descriptions are read by index and the
//   read fails past the last input.
// The kit's inner working, its data format and its codes are ours; nothing here reaches the engine.
#include <cstddef>
#include <cstdint>

using SubstanceLinkerCallback = void (*)(void* user, unsigned kind, uint32_t oldIdentifier, uint32_t newIdentifier);

struct SubstanceChannelDescription
{
    uint32_t outputIdentifier = 0;
    int sourceChannel = 0;
    float floats[2] = {0, 0};
    int flag = 0;
};

struct SubstanceInputDescription
{
    uint32_t identifier = 0;
    int type = 0;
};

struct SubstanceLinkerContext;
struct SubstanceLinkerHandle;
struct SubstanceEngineHandle;
struct SubstanceEngineContext;

class ISubstanceKit
{
public:
    virtual ~ISubstanceKit() = default;

    virtual int LinkerContextCreate(SubstanceLinkerContext** out, unsigned apiVersion, unsigned platform) = 0;
    virtual int LinkerContextSetCallback(SubstanceLinkerContext* context, unsigned kind, SubstanceLinkerCallback callback, void* user) = 0;
    virtual int LinkerHandleCreate(SubstanceLinkerHandle** out, SubstanceLinkerContext* context) = 0;
    virtual int LinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* data, size_t size) = 0;
    virtual int LinkerHandleCreateOutputCopy(SubstanceLinkerHandle* handle, uint32_t* outIdentifier, int formatCode, int reserved,
                                             int mode, const SubstanceChannelDescription channels[4]) = 0;
    virtual int LinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, int mode, uint32_t identifier) = 0;
    virtual int LinkerHandleSetConstantInput(SubstanceLinkerHandle* handle, uint32_t identifier, const int values[4]) = 0;
    virtual int LinkerHandleLink(SubstanceLinkerHandle* handle, const void** outData, size_t* outSize) = 0;
    virtual int LinkerHandleRelease(SubstanceLinkerHandle* handle) = 0;
    virtual int LinkerContextRelease(SubstanceLinkerContext* context) = 0;
    virtual int HandleInit(SubstanceEngineHandle** out, SubstanceEngineContext* engineContext, const void* data, size_t size, void* reserved) = 0;
    virtual int HandleRelease(SubstanceEngineHandle* handle) = 0;
    virtual int HandleGetInputDescription(SubstanceEngineHandle* handle, unsigned index, SubstanceInputDescription* out) = 0;
};
