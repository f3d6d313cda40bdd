/*
 * Runs managed enumerators as coroutines of a MonoBehaviour. CreateCoroutine makes a record, links
 * it into the behaviour's ring and runs the first step; ProcessCoroutine calls MoveNext, and
 * ProcessCoroutineCurrent turns the yielded value into a wait that later comes back through
 * ContinueCoroutine. A record lives by referenceCount, which covers running steps and pending
 * waits, and by heldByManaged, set while a managed Coroutine object points at it. It ends when the
 * count reaches zero and is freed once the managed side has let go too. Managed releases from
 * other threads wait in a queue for the main thread.
 */
#include "scripting/Coroutine.h"

#include <cstring>
#include <vector>

#include "core/DelayedCallManager.h"
#include "core/LiveObject.h"
#include "core/GameObject.h"
#include "foundation/Log.h"
#include "foundation/Mutex.h"
#include "foundation/StringUtils.h"
#include "foundation/Thread.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/InternalCalls.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/detail/Mono.h"

namespace
{
// Delayed-call modes of the waits: the next frame after the update pass; after the next fixed
// step; at the end of the frame.
constexpr int kNextFrameMode = 10;
constexpr int kFixedStepMode = 1;
constexpr int kEndOfFrameMode = 32;

CoroutineDownloadResolver g_DownloadResolver = nullptr;
CoroutineCallback g_DownloadWaitCallback = nullptr;

// Records whose managed object was finalized on another thread, waiting for the main thread.
Mutex g_PendingReleasesMutex;
std::vector<Coroutine*>* g_PendingReleases = nullptr;

const CommonScriptingClasses& Common()
{
    return GetScriptingManager().GetCommonClasses();
}

// Accepts the class itself and classes derived from it; the false argument leaves interfaces out.
// A null entry in the common table matches nothing, so a value of a missing wait class ends up
// with the plain next-frame wait.
bool IsOfClass(ScriptingClassPtr klass, ScriptingClassPtr expected)
{
    return klass != nullptr && expected != nullptr && mono_class_is_subclass_of(klass, expected, false) != 0;
}

// The address of the first instance field of the object's class (the yield classes keep their
// native record or their seconds there).
void* FirstFieldAddress(ScriptingObjectPtr object)
{
    MonoClass* klass = mono_object_get_class(ToMono(object));
    void* iterator = nullptr;
    while (MonoClassField* field = mono_class_get_fields(klass, &iterator))
    {
        if (mono_field_get_flags(field) & MONO_FIELD_ATTR_STATIC)
            continue;
        // Mono counts a field's offset from the start of the object, header included, so it is
        // added to the object's own address.
        return reinterpret_cast<char*>(ToMono(object)) + mono_field_get_offset(field);
    }
    return nullptr;
}

// Puts the coroutine to sleep until a delayed call fires. The call gets a reference of its own,
// with ReleaseCoroutineReference as the cleanup that gives it back. The behaviour must not be
// null, so callers check it after running managed code.
void Schedule(Coroutine* coroutine, float delay, int mode)
{
    ++coroutine->referenceCount;
    GetDelayedCallManager().ScheduleCall(&ContinueCoroutine, PPtr<Object>(coroutine->behaviour->GetInstanceID()), delay, coroutine,
                                         0.0f, &ReleaseCoroutineReference, mode);
}

void LogAgainst(const char* text, int mode, Coroutine* coroutine)
{
    const int32_t context = coroutine->behaviour != nullptr ? coroutine->behaviour->GetInstanceID() : 0;
    LogMessage(text, 0, "", __LINE__, mode, context, 0);
}

void FreeRecord(Coroutine* coroutine)
{
    delete coroutine;
}

// Turns a yielded object into a wait. Whatever will resume the coroutine gets a reference; without
// one, the caller's release would end the record. An unrecognized value, such as a boxed int,
// waits for the next frame.
void HandleCoroutineReturnValue(Coroutine* coroutine, ScriptingObjectPtr value)
{
    const CommonScriptingClasses& common = Common();
    ScriptingClassPtr klass = GetScriptingObjectClass(value);

    if (IsOfClass(klass, common.waitForSeconds))
    {
        float seconds = 0.0f;
        // A WaitForSeconds made with 2.5 keeps that float in its first instance field, so the call
        // is queued with a delay of 2.5.
        if (void* field = FirstFieldAddress(value))
            std::memcpy(&seconds, field, sizeof seconds);
        Schedule(coroutine, seconds, kNextFrameMode);
        return;
    }
    if (IsOfClass(klass, common.waitForFixedUpdate))
    {
        Schedule(coroutine, 0.0f, kFixedStepMode);
        return;
    }
    if (IsOfClass(klass, common.waitForEndOfFrame))
    {
        Schedule(coroutine, 0.0f, kEndOfFrameMode);
        return;
    }
    if (IsOfClass(klass, common.coroutine))
    {
        Coroutine* awaited = nullptr;
        if (void* field = FirstFieldAddress(value))
            std::memcpy(&awaited, field, sizeof awaited);
        // A record can be done and still exist because its managed object holds it. There is
        // nothing to wait for, so the next step runs inside this call. The extra reference keeps
        // the record valid through that step; after the release it may be gone.
        if (awaited == nullptr || awaited->done)
        {
            ++coroutine->referenceCount;
            ContinueCoroutine(coroutine->behaviour, coroutine);
            ReleaseCoroutineReference(coroutine);
            return;
        }
        // A record has room for one waiter. If A already waits for C and B yields C too,
        // overwriting C's waiter would strand A along with its reference.
        if (awaited->waiter != nullptr)
        {
            // Logged, and the coroutine goes on next frame instead of staying stuck.
            LogAgainst("Another coroutine is already waiting for this coroutine!\nCurrently only one coroutine can "
                       "wait for another coroutine!",
                       kLogModeLog, coroutine);
            Schedule(coroutine, 0.0f, kNextFrameMode);
            return;
        }
        // This reference belongs to the link between the two records. It is given back by
        // ProcessCoroutine after waking the waiter, by ReleaseCoroutineReference when the awaited
        // record ends without waking it, or by RemoveCoroutine when the waiter is stopped.
        ++coroutine->referenceCount;
        awaited->waiter = coroutine;
        coroutine->awaited = awaited;
        return;
    }
    if (IsOfClass(klass, common.www))
    {
        ICoroutineDownload* download = g_DownloadResolver != nullptr ? g_DownloadResolver(value) : nullptr;
        if (download == nullptr)
        {
            LogAgainst("The WWW object this coroutine yields has no download; the coroutine continues next frame.",
                       kLogModeError, coroutine);
            Schedule(coroutine, 0.0f, kNextFrameMode);
            return;
        }
        ++coroutine->referenceCount;
        if (!download->CallWhenDone(&ContinueCoroutine, coroutine->behaviour, coroutine, &ReleaseCoroutineReference))
        {
            LogAgainst("Another coroutine is already waiting for this WWW object; the coroutine continues next frame.",
                       kLogModeError, coroutine);
            // The reference taken for the download serves the continuation instead.
            GetDelayedCallManager().ScheduleCall(&ContinueCoroutine, PPtr<Object>(coroutine->behaviour->GetInstanceID()), 0.0f,
                                                 coroutine, 0.0f, &ReleaseCoroutineReference, kNextFrameMode);
        }
        return;
    }
    if (IsOfClass(klass, common.asyncOperation))
    {
        AsyncOperation* operation = nullptr;
        if (void* field = FirstFieldAddress(value))
            std::memcpy(&operation, field, sizeof operation);
        if (operation != nullptr)
        {
            if (operation->IsDone())
                Schedule(coroutine, 0.0f, kNextFrameMode);
            else if (!operation->HasCoroutineCallback())
            {
                ++coroutine->referenceCount;
                operation->SetCoroutineCallback(&ContinueCoroutine, coroutine->behaviour, coroutine,
                                                &ReleaseCoroutineReference);
                // Remembered so that ReleaseCoroutineReference can take the callback off the
                // operation; Retain keeps the operation in existence until the Release there.
                coroutine->awaitedOperation = operation;
                operation->Retain();
            }
            else
            {
                LogAgainst("This asynchronous operation is already being yielded from another coroutine. An "
                           "asynchronous operation can only be yielded once.",
                           kLogModeError, coroutine);
                Schedule(coroutine, 0.0f, kNextFrameMode);
            }
            return;
        }
    }
    Schedule(coroutine, 0.0f, kNextFrameMode);
}

// Reads the enumerator's Current and arranges the next wait. The caller must hold a reference and
// have checked the behaviour. On an exception nothing is queued, so the coroutine ends when its
// last holder lets go.
void ProcessCoroutineCurrent(Coroutine* coroutine)
{
    ScriptingInvocationNoArgs invocation(coroutine->current);
    invocation.object = coroutine->enumerator;
    invocation.SetReceiver(*coroutine->behaviour);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr value = invocation.Invoke(&exception);
    // A getter that destroyed the behaviour stopped the coroutine with it (no behaviour to wait for).
    if (exception != nullptr || coroutine->behaviour == nullptr)
        return;
    if (value != nullptr)
        HandleCoroutineReturnValue(coroutine, value);
    else
        Schedule(coroutine, 0.0f, kNextFrameMode);
}

// Drops the managed side's hold. With references left, clearing the flag is enough, because the
// last ReleaseCoroutineReference then frees the record. With none left the coroutine has already
// ended, so the record is freed here.
void ReleaseFromManagedNow(Coroutine* coroutine)
{
    if (coroutine->heldByManaged == 0)
        return;
    if (coroutine->referenceCount > 0)
    {
        coroutine->heldByManaged = 0;
        return;
    }
    if (coroutine->IsInList())
    {
        ErrorString("coroutine->IsInList()");
        coroutine->RemoveFromList();
    }
    FreeRecord(coroutine);
}

void LogCoroutineError(const EngineString& text, int32_t context)
{
    LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, context, 0);
}

// A coroutine started from an enumerator has a null method, so no name matches it and
// StopCoroutine can't find it.
bool IsCoroutineNamed(void* userData, void* name)
{
    Coroutine* coroutine = static_cast<Coroutine*>(userData);
    return coroutine->method != nullptr && std::strcmp(GetMethodName(coroutine->method), (const char*)name) == 0;
}

// The behaviour behind `self` (its cached pointer, else its instance ID resolved). None raises
// NullReferenceException with an empty message; an object that is not a behaviour with an
// instance ID raises ArgumentException. Null when raised.
MonoBehaviour* BehaviourOfSelf(ScriptingObjectPtr self)
{
    Object* object = ScriptingObjectToObject<Object>(self);
    if (object == nullptr)
        return nullptr;
    if (object->GetInstanceID() == 0 || !IsDerivedFrom(object->GetClassID(), MonoBehaviour::kClassID))
    {
        RaiseArgumentException("Coroutines can only be started from a MonoBehaviour");
        return nullptr;
    }
    return static_cast<MonoBehaviour*>(object);
}
}

// Leaves the node pointing at itself, so a second removal changes nothing. RemoveCoroutine
// followed by the final ReleaseCoroutineReference relies on this.
void Coroutine::RemoveFromList()
{
    previous->next = next;
    next->previous = previous;
    previous = this;
    next = this;
}

// Inserting before the head appends at the end of the ring: head, A becomes head, A, B. Walks from
// head.next thus meet the oldest coroutine first. The node must not be linked elsewhere, as its
// old neighbours aren't updated.
void Coroutine::InsertBefore(Coroutine& head)
{
    previous = head.previous;
    next = &head;
    head.previous->next = this;
    head.previous = this;
}

void SetCoroutineDownloadResolver(CoroutineDownloadResolver resolver, CoroutineCallback waitCallback)
{
    g_DownloadResolver = resolver;
    g_DownloadWaitCallback = waitCallback;
}

// Entry point for waits that have fired. A null object, or one that isn't the record's behaviour,
// means there is no owner to run for, and the step is skipped. The wait's reference isn't released
// here; that is left to the release callback registered with it.
void ContinueCoroutine(Object* object, void* record)
{
    Coroutine* coroutine = static_cast<Coroutine*>(record);
    if (object == nullptr || object != coroutine->behaviour)
    {
        ErrorString("Coroutine continue failure");
        return;
    }
    ProcessCoroutine(coroutine);
}

// Gives back one reference; the last one ends the coroutine. The record is unhooked from its
// waiter, awaited coroutine, ring and operation before it can be deleted, since they may point to
// it. Don't use the record afterwards unless another reference is known to exist.
void ReleaseCoroutineReference(void* record)
{
    Coroutine* coroutine = static_cast<Coroutine*>(record);
    if (--coroutine->referenceCount > 0)
        return;
    coroutine->done = true;
    // A waiter still present here means the coroutine ended without finishing normally, for
    // example by an exception. The waiter gets no further step: its wait reference is dropped,
    // which ends it as well if that was its last.
    if (Coroutine* waiter = coroutine->waiter)
    {
        coroutine->waiter = nullptr;
        waiter->awaited = nullptr;
        ReleaseCoroutineReference(waiter);
    }
    if (Coroutine* awaited = coroutine->awaited)
    {
        awaited->waiter = nullptr;
        coroutine->awaited = nullptr;
    }
    coroutine->RemoveFromList();
    if (AsyncOperation* operation = coroutine->awaitedOperation)
    {
        coroutine->awaitedOperation = nullptr;
        operation->SetCoroutineCallback(nullptr, nullptr, nullptr, nullptr);
        operation->Release();
    }
    if (coroutine->enumeratorHandle != 0)
    {
        ScriptingGCHandleFree(coroutine->enumeratorHandle);
        coroutine->enumeratorHandle = 0;
        coroutine->enumerator = nullptr;
    }
    // While a managed Coroutine object points here, the record stays with done set, so a later
    // yield on it can see that it has finished.
    if (coroutine->heldByManaged == 0)
        FreeRecord(coroutine);
}

// Runs the enumerator up to its next yield. The reference taken here keeps the record valid while
// managed code runs, since that code may stop this very coroutine.
void ProcessCoroutine(Coroutine* coroutine)
{
    ++coroutine->referenceCount;
    ScriptingInvocationNoArgs invocation(coroutine->moveNext);
    invocation.object = coroutine->enumerator;
    if (coroutine->behaviour != nullptr)
        invocation.SetReceiver(*coroutine->behaviour);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    const bool moved =
        exception == nullptr && result != nullptr && *static_cast<uint8_t*>(mono_object_unbox(ToMono(result))) != 0;

    // Read ahead of the release: a count of 1 means the release ends the record, which may then be
    // freed. An exception also stops here, before the waiter could be woken.
    const int count = coroutine->referenceCount;
    ReleaseCoroutineReference(coroutine);
    if (count == 1 || exception != nullptr)
        return;

    if (moved)
    {
        if (coroutine->behaviour != nullptr)
            ProcessCoroutineCurrent(coroutine);
        return;
    }
    if (Coroutine* waiter = coroutine->waiter)
    {
        // The enumerator ran to its end, so the waiter takes its next step inside this call. The
        // link is cut first, as that step may set up a new wait. The last release returns the
        // reference taken when the wait began.
        waiter->awaited = nullptr;
        coroutine->waiter = nullptr;
        if (waiter->behaviour != nullptr)
            ProcessCoroutine(waiter);
        ReleaseCoroutineReference(waiter);
    }
}

// Wraps the record in a managed Coroutine object whose first field gets the pointer. If the object
// can't be created, heldByManaged stays as it was and the coroutine runs on without a managed
// owner.
ScriptingObjectPtr CreateManagedCoroutine(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return nullptr;
    ScriptingObjectPtr managed = CreateScriptingObject(Common().coroutine);
    if (managed == nullptr)
        return nullptr;
    coroutine->heldByManaged = 1;
    if (void* field = FirstFieldAddress(managed))
        std::memcpy(field, &coroutine, sizeof coroutine);
    return managed;
}

void ReleaseCoroutineFromManaged(Coroutine* coroutine)
{
    if (coroutine == nullptr)
        return;
    // Record fields have no lock, so a finalizer on another thread just queues the pointer.
    if (!Thread::CurrentThreadIsMainThread())
    {
        Mutex::AutoLock lock(g_PendingReleasesMutex);
        if (g_PendingReleases == nullptr)
            g_PendingReleases = new std::vector<Coroutine*>();
        g_PendingReleases->push_back(coroutine);
        return;
    }
    ReleaseFromManagedNow(coroutine);
}

void DrainManagedCoroutineReleases()
{
    std::vector<Coroutine*> pending;
    {
        Mutex::AutoLock lock(g_PendingReleasesMutex);
        if (g_PendingReleases == nullptr || g_PendingReleases->empty())
            return;
        // Swapping empties the shared list under the lock and lets the records be freed outside
        // it.
        pending.swap(*g_PendingReleases);
    }
    for (Coroutine* coroutine : pending)
        ReleaseFromManagedNow(coroutine);
}

int GetPendingManagedCoroutineReleaseCount()
{
    Mutex::AutoLock lock(g_PendingReleasesMutex);
    return g_PendingReleases != nullptr ? (int)g_PendingReleases->size() : 0;
}

// ---- The behaviour's side -------------------------------------------------------------------------

Coroutine* MonoBehaviour::CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethod* method)
{
    DrainManagedCoroutineReleases();
    const CommonScriptingClasses& common = Common();
    ScriptingMethodRegistry& registry = GetScriptingManager().GetMethodRegistry();
    // The table holds the interface's methods; these handles are the implementations for this
    // enumerator, resolved once and reused by later steps.
    ScriptingMethod* moveNext = GetVirtualMethodHandle(enumerator, common.iEnumerator_MoveNext, registry);
    ScriptingMethod* current = GetVirtualMethodHandle(enumerator, common.iEnumerator_Current, registry);
    if (moveNext == nullptr || current == nullptr)
    {
        const EngineString text = method != nullptr
                                      ? FormatString("Coroutine '%s' couldn't be started!", GetMethodName(method))
                                      : EngineString("Coroutine couldn't be started!");
        LogMessage(text.c_str(), 0, "", __LINE__, kLogModeLog, GetInstanceID(), 0);
        return nullptr;
    }
    Coroutine* coroutine = new Coroutine();
    coroutine->enumerator = enumerator;
    // Mono's collector doesn't track pointers in native heap memory, so the handle is what keeps
    // the enumerator alive between steps.
    coroutine->enumeratorHandle = ScriptingGCHandleNew(enumerator);
    coroutine->method = method;
    coroutine->moveNext = moveNext;
    coroutine->current = current;
    coroutine->behaviour = this;
    // This function's own reference, which keeps the record readable after the first step. Linking
    // also comes before that step, so that a StopAllCoroutines called from inside it finds the
    // coroutine.
    coroutine->referenceCount = 1;
    coroutine->InsertBefore(m_Coroutines);

    ProcessCoroutine(coroutine);

    // Shows whether the first step left a wait behind. With a yielded null the count goes 1, 2
    // during the step, 1, then 2 for the delayed call; the release makes it 1 and the record is
    // returned. If the enumerator finished at once the count is 1 here, the release ends the
    // record and the result is null.
    const int count = coroutine->referenceCount;
    ReleaseCoroutineReference(coroutine);
    return count < 2 ? nullptr : coroutine;
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineManaged(ScriptingObjectPtr enumerator)
{
    if (!IsActive())
    {
        LogCoroutineError(FormatString("Coroutine couldn't be started because the the game object '%s' is inactive!", GetName()),
                 GetInstanceID());
        return nullptr;
    }
    return CreateManagedCoroutine(CreateCoroutine(enumerator, nullptr));
}

Coroutine* MonoBehaviour::StartCoroutineByName(const char* name, ScriptingObjectPtr value)
{
    if (!IsActive())
    {
        LogCoroutineError(FormatString("Coroutine '%s' couldn't be started because the the game object '%s' is inactive!", name,
                              GetName()),
                 GetInstanceID());
        return nullptr;
    }
    ScriptingMethod* method = FindMethod(name);
    if (method == nullptr)
    {
        LogCoroutineError(FormatString("Coroutine '%s' couldn't be started!", name).c_str(), GetInstanceID());
        return nullptr;
    }
    return InvokeMethodOrCoroutine(method, value);
}

ScriptingObjectPtr MonoBehaviour::StartCoroutineByNameManaged(const char* name, ScriptingObjectPtr value)
{
    return CreateManagedCoroutine(StartCoroutineByName(name, value));
}

// The called method may destroy this behaviour, so the LiveObject is asked before members are used
// again. Null is also the normal result for a method that isn't a coroutine, and doesn't by itself
// mean failure.
Coroutine* MonoBehaviour::InvokeMethodOrCoroutine(ScriptingMethod* method, ScriptingObjectPtr value)
{
    const LiveObject self(*this);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = CallMethod(method, value, &exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, self.GetLiveInstanceID(), nullptr);
        return nullptr;
    }
    if (result == nullptr || !self.IsAlive())
        return nullptr;
    return TryStartCoroutineFromResult(method, result);
}

Coroutine* MonoBehaviour::TryStartCoroutineFromResult(ScriptingMethod* method, ScriptingObjectPtr result)
{
    // Goes by the declared return type, and exactly: a method declared to return object isn't
    // started as a coroutine even if it hands back an enumerator.
    if (GetMethodReturnClass(method) != Common().iEnumerator)
        return nullptr;
    return CreateCoroutine(result, method);
}

// Detaches a stopped coroutine. It gives back the reference of a wait on a coroutine or an
// operation; those of delayed calls are left to their cleanup callback, and both callers cancel
// such calls first. The record may be gone when this returns.
void MonoBehaviour::RemoveCoroutine(Coroutine* coroutine)
{
    coroutine->RemoveFromList();
    coroutine->behaviour = nullptr;
    if (Coroutine* awaited = coroutine->awaited)
    {
        awaited->waiter = nullptr;
        coroutine->awaited = nullptr;
        ReleaseCoroutineReference(coroutine);
    }
    else if (coroutine->awaitedOperation != nullptr)
        ReleaseCoroutineReference(coroutine);
}

void MonoBehaviour::StopAllCoroutines()
{
    if (!m_Coroutines.IsInList())
        return;
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCallsOfObject(PPtr<Object>(GetInstanceID()), &ContinueCoroutine,
                                   g_DownloadWaitCallback != nullptr ? g_DownloadWaitCallback : &ContinueCoroutine);
    // The head is read anew for each pass, as the removed record may already be freed.
    // RemoveCoroutine unlinks before anything else, so the loop moves on.
    while (m_Coroutines.IsInList())
        RemoveCoroutine(m_Coroutines.next);
}

void MonoBehaviour::StopCoroutine(const char* name)
{
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCalls(PPtr<Object>(GetInstanceID()), &ContinueCoroutine, &IsCoroutineNamed, const_cast<char*>(name));
    for (Coroutine* coroutine = m_Coroutines.next; coroutine != &m_Coroutines; coroutine = coroutine->next)
    {
        // Stops the first match, which is the oldest, and returns at once: the record may be
        // freed, so its next pointer can't be followed.
        if (IsCoroutineNamed(coroutine, const_cast<char*>(name)))
        {
            RemoveCoroutine(coroutine);
            return;
        }
    }
}

int MonoBehaviour::GetCoroutineCount() const
{
    int count = 0;
    for (const Coroutine* coroutine = m_Coroutines.next; coroutine != &m_Coroutines; coroutine = coroutine->next)
        ++count;
    return count;
}

void MonoBehaviour::GetCoroutineEnumerators(std::vector<ScriptingObjectPtr>& enumerators) const
{
    for (const Coroutine* coroutine = m_Coroutines.next; coroutine != &m_Coroutines; coroutine = coroutine->next)
    {
        ScriptingObjectPtr enumerator =
            coroutine->enumeratorHandle != 0 ? ScriptingGCHandleGetTarget(coroutine->enumeratorHandle) : coroutine->enumerator;
        if (enumerator != nullptr)
            enumerators.push_back(enumerator);
    }
}

// ---- Natives of the managed API -------------------------------------------------------------------

ScriptingObjectPtr MonoBehaviour_StartCoroutine_Auto(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    if (enumerator == nullptr)
    {
        RaiseNullException("(null)");
        return nullptr;
    }
    // BehaviourOfSelf raises the exception itself when it returns null, so nothing is added here.
    MonoBehaviour* behaviour = BehaviourOfSelf(self);
    if (behaviour == nullptr)
        return nullptr;
    return behaviour->StartCoroutineManaged(enumerator);
}

ScriptingObjectPtr MonoBehaviour_StartCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                                ScriptingObjectPtr value)
{
    if (methodName == nullptr)
    {
        RaiseNullException("(null)");
        return nullptr;
    }
    MonoBehaviour* behaviour = BehaviourOfSelf(self);
    if (behaviour == nullptr)
        return nullptr;
    const EngineString name = ScriptingStringToEngineString(methodName);
    return behaviour->StartCoroutineByNameManaged(name.c_str(), value);
}

void MonoBehaviour_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    if (methodName == nullptr)
    {
        RaiseNullException("(null)");
        return;
    }
    MonoBehaviour* behaviour = BehaviourOfSelf(self);
    if (behaviour == nullptr)
        return;
    const EngineString name = ScriptingStringToEngineString(methodName);
    behaviour->StopCoroutine(name.c_str());
}

void MonoBehaviour_StopAllCoroutines(ScriptingObjectPtr self)
{
    if (MonoBehaviour* behaviour = BehaviourOfSelf(self))
        behaviour->StopAllCoroutines();
}

void Coroutine_ReleaseCoroutine(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    Coroutine* coroutine = nullptr;
    if (void* field = FirstFieldAddress(self))
    {
        std::memcpy(&coroutine, field, sizeof coroutine);
        // The managed object lets go of the record once: a second call finds nothing.
        std::memset(field, 0, sizeof coroutine);
    }
    // Null is accepted here, and is what a second call reads from the zeroed field.
    ReleaseCoroutineFromManaged(coroutine);
}
