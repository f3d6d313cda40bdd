/*
 * Ties a component to its game object through one lazily resolved reference, and passes name,
 * activity and message requests on to that object. These calls accept a detached component: the
 * name falls back to the class name, activity is false, and renames and messages do nothing.
 * SetGameObjectInternal changes only the component's side of the link, and CheckConsistency
 * restores the other side.
 */
#include "core/Component.h"

#include <string>

#include "core/GameObject.h"
#include "core/serialize/ConsistencyRepairs.h"
#include "foundation/Log.h"

namespace Quarn
{
QUARN_IMPLEMENT_SERIALIZE(Component)

GameObject* Component::GetGameObjectPtr() const
{
    return m_GameObject.Resolve();
}

void Component::OnAfterLoad(AwakeFromLoadMode mode)
{
    m_GameObject.Resolve();
}

void Component::CheckConsistency()
{
    if (m_GameObject.IsNull())
        return;
    GameObject* gameObject = m_GameObject.Resolve();
    if (gameObject == nullptr)
        return;
    // A negative index means the game object does not list this component although the component
    // points to it. The component's reference is taken as right and the list is repaired from it.
    if (gameObject->GetComponentIndex(this) >= 0)
        return;
    std::string text = std::string("CheckConsistency: GameObject does not reference component ") + GetClassName() +
                       ". Fixing." + RepairSourceText();
    LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, gameObject->GetInstanceID(), 0);
    NoteConsistencyRepair();
    gameObject->AddComponentInternal(this);
}

const char* Component::GetName() const
{
    GameObject* gameObject = m_GameObject.Resolve();
    return gameObject != nullptr ? gameObject->GetName() : GetClassName();
}

void Component::SetName(const char* name)
{
    if (GameObject* gameObject = m_GameObject.Resolve())
        gameObject->SetName(name);
}

bool Component::IsActive() const
{
    GameObject* gameObject = m_GameObject.Resolve();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

void Component::SetGameObjectInternal(GameObject* gameObject)
{
    m_GameObject.Set(gameObject);
}

void Component::SendMessage(const EngineMessage& message, MessageData& data)
{
    if (GameObject* gameObject = m_GameObject.Resolve())
        gameObject->SendMessage(message, data);
}
}
