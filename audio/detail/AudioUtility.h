#pragma once

#include "audio/AudioManager.h"
#include "core/Behaviour.h"
#include "core/ClassRegistry.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/math/Vector3.h"

// The first component of the game object whose class derives from classID, or null.
inline Component* FindComponentDerivedFrom(Quarn::GameObject& gameObject, int classID)
{
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), classID))
            return gameObject.GetComponentPtrAtIndex(i);
    return nullptr;
}

// The world position of a component's game object; zero when detached or without transform.
inline Vector3f WorldPositionOf(const Component& component)
{
    Quarn::GameObject* gameObject = component.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

inline bool IsActiveAndEnabled(Behaviour& behaviour)
{
    Quarn::GameObject* gameObject = behaviour.GetGameObjectPtr();
    return behaviour.GetEnabled() && gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

// 1 / the current step's delta time from the time manager (1 when there is none).
float AudioInverseDeltaTime();

// Listeners and sources decide their velocity update mode on their first update and keep it.
inline int DecideVelocityUpdateMode(int& mode, Behaviour& behaviour)
{
    if (mode == kVelocityUpdateModeAuto && behaviour.GetGameObjectPtr() != nullptr)
        if (AudioManager* manager = GetAudioManagerIfExists())
            mode = manager->GetVelocityUpdateMode(behaviour.GetGameObject());
    return mode;
}
