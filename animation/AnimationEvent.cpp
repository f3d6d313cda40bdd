/*
 * Keeps one process-wide delivery callback and forwards fired events to it; passing null stops
 * delivery again.
 */
#include "animation/AnimationEvent.h"

namespace
{
AnimationEventDelivery g_Delivery = nullptr;
}

void SetAnimationEventDelivery(AnimationEventDelivery delivery)
{
    g_Delivery = delivery;
}

int FireAnimationEvent(AnimationEvent& event, void* firingState, Component& owner)
{
    return g_Delivery != nullptr ? g_Delivery(event, firingState, owner) : 0;
}
