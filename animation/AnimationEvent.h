#pragma once

#include <cstdint>
#include <string>

#include "core/PPtr.h"
#include "core/serialize/SerializeTraits.h"

// One event of a clip: a time in the clip and the script method to call with at most one
// argument. `firingState` is set only while the event is being delivered (never serialized).
struct AnimationEvent
{
    float time = 0;
    std::string functionName;
    std::string data;
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0;
    int32_t intParameter = 0;
    int32_t messageOptions = 0;
    void* firingState = nullptr;

    static const char* GetTypeString() { return "AnimationEvent"; }
    static constexpr size_t kMinByteSize = 28;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(functionName, "functionName");
        transfer.Transfer(data, "data");
        transfer.Transfer(objectReferenceParameter, "objectReferenceParameter");
        transfer.Transfer(floatParameter, "floatParameter");
        transfer.Transfer(intParameter, "intParameter");
        transfer.Transfer(messageOptions, "messageOptions");
    }
};

namespace Quarn
{
class Component;
}
using Quarn::Component;

// Delivers one event to the scripts of the component's game object (0 when the game object is
// not active in the hierarchy, else 1). The scripting host installs the delivery; without it
// nothing is delivered and the result is 0.
typedef int (*AnimationEventDelivery)(AnimationEvent& event, void* firingState, Component& owner);
void SetAnimationEventDelivery(AnimationEventDelivery delivery);
int FireAnimationEvent(AnimationEvent& event, void* firingState, Component& owner);
