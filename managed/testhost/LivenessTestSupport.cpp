// The test natives around the liveness walk: one Begin, an optional walk from the statics, walks
// from given roots, End; what the callback received comes back to the test.
#include <vector>

#include "scripting/InternalCalls.h"
#include "scripting/Liveness.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingManager.h"
#include "managed/testhost/TestSupport.h"

namespace
{
struct Received
{
    std::vector<int32_t> words;
    std::vector<int> batches;
};

// Keeps the word the walk read from each object; the objects themselves may move meanwhile.
void OnBatch(ScriptingObjectPtr*, const int32_t* instanceIDs, int count, void* userData)
{
    Received& received = *static_cast<Received*>(userData);
    received.batches.push_back(count);
    received.words.insert(received.words.end(), instanceIDs, instanceIDs + count);
}

// info (at least 4 entries) gets: the reached list's and the stack's capacities after Begin, the
// number of batches, and the size of the last one. Back come, in report order, the first int
// field of each reported object (where an engine object keeps its instance ID).
ScriptingArrayPtr Native_LivenessWalk(ScriptingObjectPtr filterSample, int expectedCount, bool fromStatics,
                                      ScriptingArrayPtr roots, ScriptingArrayPtr info)
{
    Received received;
    ScriptingClassPtr filter = filterSample != nullptr ? GetScriptingObjectClass(filterSample) : nullptr;
    LivenessState* state = LivenessCalculationBegin(filter, expectedCount, &OnBatch, &received);
    int32_t* out = GetScriptingArrayElementPtr<int32_t>(info, 0);
    out[0] = (int32_t)LivenessReachedCapacity(state);
    out[1] = (int32_t)LivenessStackCapacity(state);
    if (fromStatics)
        LivenessCalculationFromStatics(state);
    const size_t rootCount = roots != nullptr ? GetScriptingArraySize(roots) : 0;
    for (size_t i = 0; i < rootCount; ++i)
        LivenessCalculationFromRoot(GetScriptingArrayElement(roots, i), state);
    LivenessCalculationEnd(state);
    out[2] = (int32_t)received.batches.size();
    out[3] = received.batches.empty() ? 0 : received.batches.back();

    ScriptingArrayPtr result = CreateScriptingArray(GetScriptingManager().GetCommonClasses().int32, received.words.size());
    for (size_t i = 0; i < received.words.size(); ++i)
        *GetScriptingArrayElementPtr<int32_t>(result, i) = received.words[i];
    return result;
}
}  // namespace

void RegisterLivenessTestBindings()
{
    RegisterInternalCall("QuarnEngine.Tests.LivenessNative::Walk", &Native_LivenessWalk);
}
