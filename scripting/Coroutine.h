#pragma once

#include <cstdint>

#include "player/AsyncOperation.h"
#include "scripting/ScriptingTypes.h"

class Object;
class MonoBehaviour;
struct ScriptingMethod;

// Coroutines: script enumerators that the engine steps. Each MoveNext runs the script up to its
// next yield; the yielded value says when to step again (next frame, after seconds of game time,
// after the next fixed step, at the end of the frame, when another coroutine ends, when a download
// ends, when an asynchronous operation completes). The delayed-call queue times the steps.
//
// A record is reference-counted: the starter holds one reference during the first step, every
// scheduled continuation holds one (released by the continuation's clean-up), a coroutine waiting
// for another holds one on itself, a download or operation wait holds one. At 0 the record is
// finished (done, unlinked, enumerator released) and freed, unless a managed QuarnEngine.Coroutine
// still points at it; then the managed object's finalizer frees it. Main thread only, except
// ReleaseCoroutineFromManaged, which the finalizer thread may call: it only queues the record, and
// the main thread finishes the release (DrainManagedCoroutineReleases).

typedef void (*CoroutineCallback)(Object* object, void* userData);
typedef void (*CoroutineCleanup)(void* userData);

struct Coroutine
{
    // Membership in the owning behaviour's list (circular; a record alone points at itself).
    Coroutine* previous = this;
    Coroutine* next = this;

    ScriptingObjectPtr enumerator = nullptr;
    ScriptingGCHandle enumeratorHandle = 0;
    // The script method that made the enumerator (started by name, or a message or Start); null
    // otherwise. Stop-by-name matches its name.
    ScriptingMethod* method = nullptr;
    ScriptingMethod* moveNext = nullptr;
    ScriptingMethod* current = nullptr;
    // The owner; cleared when the coroutine is stopped.
    MonoBehaviour* behaviour = nullptr;
    int32_t referenceCount = 0;
    int32_t heldByManaged = 0;
    bool done = false;
    // The one coroutine waiting for this one, and the one this one waits for.
    Coroutine* waiter = nullptr;
    Coroutine* awaited = nullptr;
    // The asynchronous operation this one waits for (a reference is held on it).
    AsyncOperation* awaitedOperation = nullptr;

    bool IsInList() const { return next != this; }
    // Unlinks it from whatever list holds it.
    void RemoveFromList();
    // Appends it before the head (at the tail of the list).
    void InsertBefore(Coroutine& head);
};

// A download as a coroutine waits for it.
class ICoroutineDownload
{
public:
    virtual ~ICoroutineDownload() {}
    // Polls once per frame (a delayed call of the object with the download-wait callback) and runs
    // the callback, then the clean-up, when the download is done. False when another coroutine
    // already waits for it: nothing is scheduled and the clean-up is not run.
    virtual bool CallWhenDone(CoroutineCallback callback, Object* object, void* userData, CoroutineCleanup cleanup) = 0;
};

// The native download behind a managed WWW object; installed by the download code. Null (the
// default) means the managed object holds none. (A managed AsyncOperation holds its native
// operation in its first field.)
typedef ICoroutineDownload* (*CoroutineDownloadResolver)(ScriptingObjectPtr managed);
// `waitCallback` is the delayed-call callback the download polls with; stopping a behaviour's
// coroutines cancels those calls too.
void SetCoroutineDownloadResolver(CoroutineDownloadResolver resolver, CoroutineCallback waitCallback);

// The continuation of every wait: steps the record when the object is still its behaviour, else
// logs "Coroutine continue failure".
void ContinueCoroutine(Object* object, void* record);
// Drops one reference; at 0 finishes the record (and frees it unless held by a managed object).
void ReleaseCoroutineReference(void* record);
// One step: MoveNext and, when it moved, the wait its yielded value asks for; when it ended, the
// waiting coroutine's step.
void ProcessCoroutine(Coroutine* coroutine);

// The managed QuarnEngine.Coroutine for the record (null for null); marks the record held.
ScriptingObjectPtr CreateManagedCoroutine(Coroutine* coroutine);
// The managed object is gone. On the main thread the release happens now; on any other thread
// (the finalizer's) the record is queued for DrainManagedCoroutineReleases.
void ReleaseCoroutineFromManaged(Coroutine* coroutine);
// Finishes the releases queued by other threads; the player loop calls it once per frame, and
// every coroutine start does too.
void DrainManagedCoroutineReleases();
// Records queued and not yet drained (tests).
int GetPendingManagedCoroutineReleaseCount();

// Natives of the managed API's coroutine calls, for the internal-call bindings. In this order they
// raise NullReferenceException ("(null)") for a null enumerator or name, NullReferenceException
// (empty message) when `self` names no engine object, and ArgumentException ("Coroutines can only
// be started from a MonoBehaviour") when that object is not a behaviour with an instance ID.
ScriptingObjectPtr MonoBehaviour_StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr enumerator);
ScriptingObjectPtr MonoBehaviour_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                                ScriptingObjectPtr value);
void MonoBehaviour_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName);
void MonoBehaviour_StopAllCoroutines(ScriptingObjectPtr self);
// QuarnEngine.Coroutine::ReleaseCoroutine, called by the managed finalizer.
void Coroutine_ReleaseCoroutine(ScriptingObjectPtr self);
