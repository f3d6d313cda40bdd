/*
 * Plays the kit's link and render steps in memory, with plain vectors of identifiers in place of
 * real package data. Each kit operation passes through Step first, which logs it and decides
 * whether it fails, so refused calls appear in the log too. Identifiers pushed into a linker
 * handle are renumbered by the link, and an engine handle then copies them out of the linked
 * bytes. The creating calls raise liveObjects and the releasing ones lower it, so a balanced run
 * ends at zero.
 */
#include "platform/substance/RecordingSubstanceKit.h"

#include <algorithm>
#include <cstring>

struct SubstanceLinkerContext
{
    SubstanceLinkerCallback callback = nullptr;
    void* user = nullptr;
};

struct SubstanceLinkerHandle
{
    // Borrowed, not owned: linking reads the callback through it, so the context must outlive the
    // last link.
    SubstanceLinkerContext* context = nullptr;
    std::vector<uint32_t> inputs;
    std::vector<uint32_t> outputs;   // copies made
    std::vector<uint32_t> selected;
    // LinkerHandleLink hands out a pointer into this vector, so it holds until the handle is
    // linked again or released.
    std::vector<uint32_t> linked;    // the linked binary: renumbered input identifiers
    // Counted per handle, so the first copy made on any handle is 5000.
    uint32_t nextOutput = 5000;
};

struct SubstanceEngineHandle
{
    std::vector<uint32_t> inputs;
};

bool RecordingSubstanceKit::Step(const char* role)
{
    // Logged before the comparison, so calls.size() is already the number of this call: with
    // failAtStep 3, two calls pass and the third fails.
    calls.push_back(role);
    return failAtStep != 0 && int(calls.size()) == failAtStep;
}

int RecordingSubstanceKit::CountCalls(const std::string& role) const
{
    return int(std::count(calls.begin(), calls.end(), role));
}

int RecordingSubstanceKit::LinkerContextCreate(SubstanceLinkerContext** out, unsigned, unsigned)
{
    if (Step("LinkerContextCreate"))
        return 1;
    *out = new SubstanceLinkerContext();
    liveObjects++;
    return 0;
}

int RecordingSubstanceKit::LinkerContextSetCallback(SubstanceLinkerContext* context, unsigned kind, SubstanceLinkerCallback callback, void* user)
{
    // Step stands first in the condition so that a call with a wrong kind is still logged.
    if (Step("LinkerContextSetCallback") || kind != 4)
        return 1;
    context->callback = callback;
    context->user = user;
    return 0;
}

int RecordingSubstanceKit::LinkerHandleCreate(SubstanceLinkerHandle** out, SubstanceLinkerContext* context)
{
    if (Step("LinkerHandleCreate"))
        return 1;
    *out = new SubstanceLinkerHandle();
    (*out)->context = context;
    liveObjects++;
    return 0;
}

int RecordingSubstanceKit::LinkerHandlePushAssemblyMemory(SubstanceLinkerHandle* handle, const void* data, size_t size)
{
    if (Step("LinkerHandlePushAssemblyMemory") || (size != 0 && data == nullptr))
        return 1;
    // The division drops a trailing partial identifier: 10 bytes give 2 identifiers.
    const size_t count = size / sizeof(uint32_t);
    for (size_t i = 0; i < count; i++)
    {
        uint32_t id;
        // Copied bytewise because the caller's data need not be aligned for uint32_t.
        std::memcpy(&id, static_cast<const char*>(data) + i * sizeof(uint32_t), sizeof(id));
        handle->inputs.push_back(id);
    }
    return 0;
}

int RecordingSubstanceKit::LinkerHandleCreateOutputCopy(SubstanceLinkerHandle* handle, uint32_t* outIdentifier, int, int, int,
                                                        const SubstanceChannelDescription[4])
{
    if (Step("LinkerHandleCreateOutputCopy"))
        return 1;
    *outIdentifier = handle->nextOutput++;
    handle->outputs.push_back(*outIdentifier);
    return 0;
}

int RecordingSubstanceKit::LinkerHandleSelectOutputs(SubstanceLinkerHandle* handle, int mode, uint32_t identifier)
{
    if (Step("LinkerHandleSelectOutputs"))
        return 1;
    if (mode == 2)
        handle->selected.clear();
    else if (mode == 1)
        handle->selected.push_back(identifier);
    else
        return 1;
    return 0;
}

int RecordingSubstanceKit::LinkerHandleSetConstantInput(SubstanceLinkerHandle*, uint32_t, const int[4])
{
    return Step("LinkerHandleSetConstantInput") ? 1 : 0;
}

int RecordingSubstanceKit::LinkerHandleLink(SubstanceLinkerHandle* handle, const void** outData, size_t* outSize)
{
    if (Step("LinkerHandleLink"))
        return 1;
    // A repeated link starts afresh and numbers from 1000 again. With output 5000 selected and
    // inputs 11, 12, 13, the callback gets (0, 5000, 1000), then (1, 11, 1001) up to (1, 13,
    // 1003), and the binary holds 1001, 1002, 1003.
    handle->linked.clear();
    uint32_t next = 1000;
    for (uint32_t output : handle->selected)
        if (handle->context && handle->context->callback)
            handle->context->callback(handle->context->user, 0, output, next++);
    // Outputs and inputs share one counter, so the first input's number depends on how many
    // outputs are selected. Output numbers are reported but not stored in the binary.
    for (uint32_t input : handle->inputs)
    {
        if (handle->context && handle->context->callback)
            handle->context->callback(handle->context->user, 1, input, next);
        // The counter moves here and not in the callback's arguments, so numbering is the same
        // with or without a callback.
        handle->linked.push_back(next++);
    }
    *outData = handle->linked.data();
    *outSize = handle->linked.size() * sizeof(uint32_t);
    return 0;
}

int RecordingSubstanceKit::LinkerHandleRelease(SubstanceLinkerHandle* handle)
{
    // The result of Step is ignored: a release picked as the failing step still frees the object
    // and returns 0.
    Step("LinkerHandleRelease");
    delete handle;
    liveObjects--;
    return 0;
}

int RecordingSubstanceKit::LinkerContextRelease(SubstanceLinkerContext* context)
{
    Step("LinkerContextRelease");
    delete context;
    liveObjects--;
    return 0;
}

int RecordingSubstanceKit::HandleInit(SubstanceEngineHandle** out, SubstanceEngineContext*, const void* data, size_t size, void*)
{
    // Null data with size 0 is accepted, since linking a graph without inputs may give exactly
    // that.
    if (Step("HandleInit") || (size != 0 && data == nullptr))
        return 1;
    *out = new SubstanceEngineHandle();
    // The identifiers are copied, so the engine handle does not depend on the linker handle that
    // owns the linked bytes.
    const size_t count = size / sizeof(uint32_t);
    for (size_t i = 0; i < count; i++)
    {
        uint32_t id;
        std::memcpy(&id, static_cast<const char*>(data) + i * sizeof(uint32_t), sizeof(id));
        (*out)->inputs.push_back(id);
    }
    liveObjects++;
    return 0;
}

int RecordingSubstanceKit::HandleRelease(SubstanceEngineHandle* handle)
{
    Step("HandleRelease");
    delete handle;
    liveObjects--;
    return 0;
}

int RecordingSubstanceKit::HandleGetInputDescription(SubstanceEngineHandle* handle, unsigned index, SubstanceInputDescription* out)
{
    // Callers find the end of the inputs by this failure; out is left as it was.
    if (Step("HandleGetInputDescription") || index >= handle->inputs.size())
        return 1;
    out->identifier = handle->inputs[index];
    out->type = 0;
    return 0;
}
