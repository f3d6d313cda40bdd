/*
 * Carries native data into managed code by two paths that share only the cached scripting classes.
 * Add copies names and argument into a heap entry, so the caller's buffers may go away at once;
 * ProcessSendMessageQueue later finds the object by path, converts the argument and hands both to
 * the installed delivery function. The application events carry no data: a Notify function sets a
 * flag, and DeliverPendingApplicationMessages turns it into a static managed call.
 * UpdateDisplayListInScripts uses both styles, rebuilding the managed display list at once and
 * leaving the change event to the next delivery.
 */
#include "shell/Classes/SendMessageQueue.h"

#include <cstring>

#include "core/GameObject.h"
#include "core/Transform.h"
#include "foundation/Log.h"
#include "platform/app/HostView.h"
#include "shell/Classes/Quarn/DisplayManager.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingInvocation.h"
#include "scripting/ScriptingManager.h"

namespace
{
SendMessageToScriptsFunction g_SendMessageToScripts = nullptr;
// Number of QueuedArgumentToManaged calls now on the stack; it is back at 0 once the outermost one
// returns.
int g_ConversionDepth = 0;

// The four application events, in delivery order.
enum ApplicationEvent
{
    kDisplayListChanged = 0,
    kBannerClicked,
    kBannerLoaded,
    kInterstitialLoaded,
    kApplicationEventCount
};
// Indexed by ApplicationEvent. A flag holds no count, so two raises before a delivery give one
// call.
bool g_PendingEvents[kApplicationEventCount] = {};

char* CopyBytes(const char* bytes, int length)
{
    // Empty input gives null rather than a zero-length block, and no terminator is added, so the
    // length must travel with the copy.
    if (bytes == nullptr || length <= 0)
        return nullptr;
    char* copy = new char[length];
    std::memcpy(copy, bytes, (size_t)length);
    return copy;
}

const CommonScriptingClasses* CommonClasses()
{
    ScriptingManager* scripting = GetScriptingManagerIfExists();
    return scripting != nullptr ? &scripting->GetCommonClasses() : nullptr;
}

void InvokeIfPresent(ScriptingMethod* method)
{
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.Invoke();
}
}

// ----- QueuedArgument

QueuedArgument::QueuedArgument(const QueuedArgument& other)
{
    *this = other;
}

QueuedArgument& QueuedArgument::operator=(const QueuedArgument& other)
{
    // Without this check a self-assignment would free the string and elements before copying them.
    if (this == &other)
        return *this;
    // The copy constructor also comes through here; the member initialisers have already set both
    // pointers to null, so these deletes then do nothing.
    delete[] string;
    delete[] array;
    kind = other.kind;
    intValue = other.intValue;
    floatValue = other.floatValue;
    stringLength = other.stringLength;
    string = CopyBytes(other.string, other.stringLength);
    arrayCount = other.array != nullptr && other.arrayCount > 0 ? other.arrayCount : 0;
    array = nullptr;
    if (arrayCount > 0)
    {
        // Each element assignment runs this operator again, so nested arrays are copied to their
        // full depth and no two arguments share memory.
        array = new QueuedArgument[arrayCount];
        for (int i = 0; i < arrayCount; ++i)
            array[i] = other.array[i];
    }
    return *this;
}

QueuedArgument::~QueuedArgument()
{
    delete[] string;
    delete[] array;
    string = nullptr;
    array = nullptr;
}

QueuedArgument QueuedArgument::Int(int value)
{
    QueuedArgument a;
    a.kind = kInt;
    a.intValue = value;
    return a;
}

QueuedArgument QueuedArgument::Float(float value)
{
    QueuedArgument a;
    a.kind = kFloat;
    a.floatValue = value;
    return a;
}

QueuedArgument QueuedArgument::String(const char* bytes, int length)
{
    QueuedArgument a;
    a.kind = kString;
    // A null pointer or negative length is stored as length 0, so String("abc", -1) becomes a
    // managed empty string, not null.
    a.stringLength = bytes != nullptr && length > 0 ? length : 0;
    a.string = CopyBytes(bytes, a.stringLength);
    return a;
}

QueuedArgument QueuedArgument::Array(const QueuedArgument* elements, int count)
{
    QueuedArgument a;
    a.kind = kArray;
    a.arrayCount = elements != nullptr && count > 0 ? count : 0;
    if (a.arrayCount > 0)
    {
        a.array = new QueuedArgument[a.arrayCount];
        for (int i = 0; i < a.arrayCount; ++i)
            a.array[i] = elements[i];
    }
    return a;
}

// ----- QueuedMessage

QueuedMessage::QueuedMessage(const char* object, const char* method, const QueuedArgument& arg) : argument(arg)
{
    // The stored length leaves out the terminator but the copy includes it: "Gun" gives length 3
    // and 4 bytes. A null name becomes "", so both names can be used as C strings.
    objectNameLength = object != nullptr ? (int)std::strlen(object) : 0;
    objectName = new char[objectNameLength + 1];
    std::memcpy(objectName, object != nullptr ? object : "", (size_t)objectNameLength + 1);
    methodNameLength = method != nullptr ? (int)std::strlen(method) : 0;
    methodName = new char[methodNameLength + 1];
    std::memcpy(methodName, method != nullptr ? method : "", (size_t)methodNameLength + 1);
}

QueuedMessage::~QueuedMessage()
{
    delete[] objectName;
    delete[] methodName;
}

// ----- The queue

void SendMessageQueue::Add(const char* objectName, const char* methodName, const QueuedArgument& argument)
{
    Mutex::AutoLock lock(mutex);
    entries.push_back(new QueuedMessage(objectName, methodName, argument));
}

size_t SendMessageQueue::Count()
{
    Mutex::AutoLock lock(mutex);
    return entries.size();
}

SendMessageQueue& GetSendMessageQueue()
{
    static SendMessageQueue* queue = new SendMessageQueue();
    return *queue;
}

void SetSendMessageToScriptsFunction(SendMessageToScriptsFunction function)
{
    g_SendMessageToScripts = function;
}

void ProcessSendMessageQueue(SendMessageQueue& queue)
{
    // Held for the whole pass, script calls included. A script on this thread can still add
    // entries because the mutex is recursive, while Add on another thread waits until the pass
    // ends.
    Mutex::AutoLock lock(queue.mutex);
    // The count is read again after every entry: entries added during delivery go out now too.
    for (size_t i = 0; i < queue.entries.size(); ++i)
    {
        // Refers to the heap entry, not the vector slot. A script that adds a message may make the
        // vector reallocate, and this reference stays valid.
        QueuedMessage& entry = *queue.entries[i];
        Transform* transform = FindGameObjectByPath(entry.objectName);
        Quarn::GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
        {
            PrintConsole("SendMessage: object %s not found!\n", entry.objectName);
            // The entry is not retried; it is freed with the others after the loop.
            continue;
        }
        ScriptingObjectPtr value = QueuedArgumentToManaged(entry.argument);
        const bool received =
            g_SendMessageToScripts != nullptr && g_SendMessageToScripts(gameObject, entry.methodName, value);
        if (!received)
            PrintConsole("SendMessage: object %s does not have receiver for function %s!\n", entry.objectName,
                         entry.methodName);
    }
    // Freed only after the loop, so indexes don't shift while scripts run and entries added during
    // delivery are released too.
    for (QueuedMessage* entry : queue.entries)
        delete entry;
    queue.entries.clear();
}

void ProcessSendMessageQueue()
{
    ProcessSendMessageQueue(GetSendMessageQueue());
}

ScriptingObjectPtr QueuedArgumentToManaged(const QueuedArgument& argument)
{
    struct DepthGuard
    {
        DepthGuard() { ++g_ConversionDepth; }
        ~DepthGuard() { --g_ConversionDepth; }
    } guard;
    // The guard has already counted this call, so the outermost one sees 1. A value inside 9
    // arrays is converted at depth 10; inside 10 arrays it reaches 11 and becomes null. The
    // guard's destructor restores the count on this early return as well.
    if (g_ConversionDepth > 10)
        return nullptr;

    const CommonScriptingClasses* classes = CommonClasses();
    switch (argument.kind)
    {
    case QueuedArgument::kInt:
    {
        int32_t value = argument.intValue;
        return classes != nullptr ? ScriptingBoxValue(classes->int32, &value) : nullptr;
    }
    case QueuedArgument::kFloat:
    {
        float value = argument.floatValue;
        return classes != nullptr ? ScriptingBoxValue(classes->floatSingle, &value) : nullptr;
    }
    case QueuedArgument::kString:
        return reinterpret_cast<ScriptingObjectPtr>(CreateScriptingStringWithLength(
            argument.string != nullptr ? argument.string : "", argument.string != nullptr ? (size_t)argument.stringLength : 0));
    case QueuedArgument::kArray:
    {
        if (classes == nullptr || classes->systemObject == nullptr)
            return nullptr;
        // A count of 0 gives an empty managed array, not null. An element that can't be converted
        // leaves null in its slot, so the other indexes hold.
        ScriptingArrayPtr array = CreateScriptingArray(classes->systemObject, (size_t)argument.arrayCount);
        for (int i = 0; i < argument.arrayCount; ++i)
            SetScriptingArrayElement(array, (size_t)i, QueuedArgumentToManaged(argument.array[i]));
        return reinterpret_cast<ScriptingObjectPtr>(array);
    }
    default:
        return nullptr;
    }
}

// ----- Application events

void NotifyDisplayListChanged()
{
    g_PendingEvents[kDisplayListChanged] = true;
}

void NotifyBannerClicked()
{
    g_PendingEvents[kBannerClicked] = true;
}

void NotifyBannerLoaded()
{
    g_PendingEvents[kBannerLoaded] = true;
}

void NotifyInterstitialLoaded()
{
    g_PendingEvents[kInterstitialLoaded] = true;
}

void DeliverPendingApplicationMessages()
{
    const CommonScriptingClasses* classes = CommonClasses();
    // The rows must follow the order of ApplicationEvent, since one index selects both flag and
    // method.
    ScriptingMethod* const methods[kApplicationEventCount] = {
        classes != nullptr ? classes->fireDisplaysUpdated : nullptr,
        classes != nullptr ? classes->fireBannerWasClicked : nullptr,
        classes != nullptr ? classes->fireBannerWasLoaded : nullptr,
        classes != nullptr ? classes->fireInterstitialWasLoaded : nullptr,
    };
    for (int i = 0; i < kApplicationEventCount; ++i)
    {
        if (g_PendingEvents[i])
            InvokeIfPresent(methods[i]);
        // Cleared even when the method is missing, so an event isn't saved for a later frame.
        g_PendingEvents[i] = false;
    }
}

void UpdateDisplayListInScripts()
{
    // Raised before the early return, so the change event is still delivered when the list can't
    // be rebuilt here.
    NotifyDisplayListChanged();
    const CommonScriptingClasses* classes = CommonClasses();
    if (classes == nullptr || classes->intPtr == nullptr || classes->recreateDisplayList == nullptr)
        return;

    const std::vector<HostScreen*> screens = HostScreen::Screens();
    // The managed array is sized up front, so this count and the filling loop must use the same
    // test. With three screens and the second unavailable, the size is 2 and the first and third
    // screens fill slots 0 and 1.
    size_t available = 0;
    for (HostScreen* screen : screens)
        available += IsDisplayAvailable(screen) ? 1 : 0;
    ScriptingArrayPtr array = CreateScriptingArray(classes->intPtr, available);
    size_t next = 0;
    for (HostScreen* screen : screens)
        if (IsDisplayAvailable(screen))
            *GetScriptingArrayElementPtr<void*>(array, next++) = screen;

    ScriptingInvocation invocation(classes->recreateDisplayList);
    invocation.AddArray(array);
    invocation.Invoke();
}
