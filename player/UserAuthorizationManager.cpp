/*
 * Keeps at most one permission request open and ties its answer to an operation that a coroutine
 * can wait on. The operation reads the manager's requested mask to know whether it is done, so the
 * reply clears that mask before it continues the coroutine.
 */
#include "player/UserAuthorizationManager.h"

#include "foundation/Log.h"

namespace
{
// The operation of an open request: done once the manager has no request open.
class UserAuthorizationManagerOperation : public AsyncOperation
{
public:
    explicit UserAuthorizationManagerOperation(const UserAuthorizationManager& manager) : m_Manager(manager) {}
    bool IsDone() override { return m_Manager.GetRequestedMode() == 0; }
    float GetProgress() override { return 0.0f; }

private:
    const UserAuthorizationManager& m_Manager;
};

// The answer to a request that opens nothing: done at once.
class UserAuthorizationManagerErrorOperation : public AsyncOperation
{
public:
    bool IsDone() override { return true; }
    float GetProgress() override { return 0.0f; }
};
}

AsyncOperation* UserAuthorizationManager::RequestUserAuthorization(int mode)
{
    if (m_Pending != nullptr)
    {
        LogMessage("A RequestUserAuthorization is already pending.", 0, "", 0, kLogModeError, 0, 0);
        return new UserAuthorizationManagerErrorOperation();
    }
    // Mode 0 ends here too, so an open request has a non-zero mask, which IsDone relies on.
    if (HasUserAuthorization(mode))
        return new UserAuthorizationManagerErrorOperation();
    m_Requested = mode;
    m_Pending = new UserAuthorizationManagerOperation(*this);
    m_Pending->Retain();
    return m_Pending;
}

void UserAuthorizationManager::ReplyToUserAuthorizationRequest(bool granted, bool remember)
{
    (void)remember;
    if (granted)
        m_Authorized |= m_Requested;
    m_Requested = 0;
    if (AsyncOperation* pending = m_Pending)
    {
        // Cleared before the coroutine continues, so that it can open a new request from there;
        // the local pointer still holds the manager's reference to release.
        m_Pending = nullptr;
        pending->InvokeCoroutine();
        pending->Release();
    }
}

void UserAuthorizationManager::Reset()
{
    ReplyToUserAuthorizationRequest(false);
    m_Authorized = 3;
}

UserAuthorizationManager& GetUserAuthorizationManager()
{
    static UserAuthorizationManager* manager = new UserAuthorizationManager();
    return *manager;
}
