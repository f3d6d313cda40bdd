/*
 * Keeps a behaviour's place in the update lists in step with its enabled flag and its game
 * object's activity: loading, enabling and deactivating end in UpdateManagerRegistration, which
 * acts only on a change.
 */
#include "core/Behaviour.h"

#include "core/BehaviourManager.h"
#include "core/EngineClasses.h"
#include "core/GameObject.h"

namespace Quarn
{
QUARN_IMPLEMENT_ABSTRACT_ENGINE_CLASS(Behaviour, &CreateBehaviourManagers, nullptr, &DestroyBehaviourManagers);
QUARN_IMPLEMENT_SERIALIZE(Behaviour)

void Behaviour::OnAfterLoad(AwakeFromLoadMode mode)
{
    // Must come first: it resolves the game object whose activity IsActive reports.
    Super::OnAfterLoad(mode);
    UpdateManagerRegistration(IsActive());
}

void Behaviour::Deactivate(int deactivateOperation)
{
    UpdateManagerRegistration(false);
}

void Behaviour::SetEnabled(bool enabled)
{
    const uint8_t state = enabled ? 1 : 0;
    if (state == m_Enabled)
        return;
    m_Enabled = state;
    UpdateManagerRegistration(IsActive());
}

void Behaviour::UpdateManagerRegistration(bool active)
{
    if (active)
    {
        if (m_IsAddedToManager == m_Enabled)
            return;
        if (m_Enabled)
        {
            // Set before the virtual call, so a nested registration update finds matching flags
            // and returns.
            m_IsAddedToManager = 1;
            AddToManager();
        }
        else
        {
            m_IsAddedToManager = 0;
            RemoveFromManager();
        }
    }
    else if (m_IsAddedToManager)
    {
        m_IsAddedToManager = 0;
        RemoveFromManager();
    }
}
}
