#pragma once

#include "player/AsyncOperation.h"

// The user's permissions for device capabilities (bit 1 the camera, bit 2 the microphone; other
// bits may be asked for): the granted mask, the mask of the one open request and the operation
// that completes when the request is answered. Process-wide, made on first use with both
// capabilities granted (mask 3) and no request. Main thread.
//
// The dialog that lets the user answer belongs to the immediate-mode GUI and is not made here; a
// request stays open until ReplyToUserAuthorizationRequest.
class UserAuthorizationManager
{
public:
    // An operation with one reference for the caller. With a request open: logs "A
    // RequestUserAuthorization is already pending." and returns an operation that is done at once,
    // leaving the open request as it is. When every bit of `mode` is granted: an operation done at
    // once, nothing logged. Otherwise opens a request for `mode` and returns its operation, done
    // when the request is answered (the manager holds a reference of its own until then).
    AsyncOperation* RequestUserAuthorization(int mode);
    // When granted, adds the requested bits to the granted mask; closes the request and completes
    // its operation (its waiting coroutine continues). `remember` is accepted and has no effect.
    void ReplyToUserAuthorizationRequest(bool granted, bool remember = false);
    // Every bit of `mode` granted (mode 0 gives true).
    bool HasUserAuthorization(int mode) const { return (m_Authorized & mode) == mode; }
    int GetAuthorizedMode() const { return m_Authorized; }
    // 0 when no request is open.
    int GetRequestedMode() const { return m_Requested; }
    bool HasPendingRequest() const { return m_Pending != nullptr; }
    // The open request's operation (the manager's reference); null without one.
    AsyncOperation* GetPendingOperation() const { return m_Pending; }

    // Back to the start state (granted 3, no request); an open request's operation is completed
    // and released. Tests.
    void Reset();

private:
    int m_Authorized = 3;
    int m_Requested = 0;
    AsyncOperation* m_Pending = nullptr;
};

UserAuthorizationManager& GetUserAuthorizationManager();
