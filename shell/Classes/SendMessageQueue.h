#pragma once

#include <vector>

#include "foundation/Mutex.h"
#include "scripting/ScriptingTypes.h"

namespace Quarn
{
class GameObject;
}

// Two ways from native code into scripts outside the scripts' own messages: a queue of named
// messages for game objects (native plug-ins add entries from any thread; the player loop delivers
// all of them once per frame), and four application events that platform callbacks raise and the
// player loop turns into calls of static managed methods.

// One argument of a queued message. Kinds: 0 and 1 none, 2 integer, 3 float, 4 string (length
// and bytes, embedded zeros kept), 5 array of arguments (each possibly an array again). Owns its
// string and elements.
struct QueuedArgument
{
    enum Kind
    {
        kNone = 0,
        kNoneAlt = 1,
        kInt = 2,
        kFloat = 3,
        kString = 4,
        kArray = 5,
    };

    int kind = kNone;
    int intValue = 0;
    float floatValue = 0.0f;
    int stringLength = 0;
    char* string = nullptr;  // null counts as the empty text
    int arrayCount = 0;
    QueuedArgument* array = nullptr;

    QueuedArgument() = default;
    QueuedArgument(const QueuedArgument& other);
    QueuedArgument& operator=(const QueuedArgument& other);
    ~QueuedArgument();

    static QueuedArgument Int(int value);
    static QueuedArgument Float(float value);
    static QueuedArgument String(const char* bytes, int length);
    static QueuedArgument Array(const QueuedArgument* elements, int count);
};

// One entry: object name, method name (each length and owned bytes) and the argument.
struct QueuedMessage
{
    int objectNameLength = 0;
    char* objectName = nullptr;
    int methodNameLength = 0;
    char* methodName = nullptr;
    QueuedArgument argument;

    QueuedMessage(const char* object, const char* method, const QueuedArgument& argument);
    QueuedMessage(const QueuedMessage&) = delete;
    QueuedMessage& operator=(const QueuedMessage&) = delete;
    ~QueuedMessage();
};

class SendMessageQueue
{
public:
    // Copies the names and the argument into a new entry, under the queue's lock. Any thread.
    void Add(const char* objectName, const char* methodName, const QueuedArgument& argument);
    size_t Count();

    Mutex mutex;  // recursive: a script may add an entry while the queue is being delivered
    std::vector<QueuedMessage*> entries;
};

// The process-wide queue, created on first use and never destroyed.
SendMessageQueue& GetSendMessageQueue();

// Delivers every entry in arrival order (entries added meanwhile are delivered in the same pass)
// and empties the queue, under its lock. An entry whose object is not an active game object prints
// "SendMessage: object %s not found!\n"; one that no script answered prints "SendMessage: object %s
// does not have receiver for function %s!\n". Main thread.
void ProcessSendMessageQueue(SendMessageQueue& queue);
// The player loop's step: ProcessSendMessageQueue on the process-wide queue.
void ProcessSendMessageQueue();

// The argument as a managed value: a boxed System.Int32 or System.Single, a string, an object
// array of the converted elements; none for the other kinds and beyond 10 levels of nesting.
ScriptingObjectPtr QueuedArgumentToManaged(const QueuedArgument& argument);

// How a message reaches the scripts of a game object: false when no script behaviour on it had a
// method of that name (or the game object is not active). Installed by the script behaviours;
// until then nothing answers.
typedef bool (*SendMessageToScriptsFunction)(Quarn::GameObject* gameObject, const char* methodName,
                                             ScriptingObjectPtr argument);
void SetSendMessageToScriptsFunction(SendMessageToScriptsFunction function);

// ----- Application events
// Raise a flag; delivered once in the next frame however often raised. Main thread.
void NotifyDisplayListChanged();
void NotifyBannerClicked();
void NotifyBannerLoaded();
void NotifyInterstitialLoaded();
// For each raised flag, in the order above, invokes its static managed method without
// arguments (Display.FireDisplaysUpdated, ADBannerView.FireBannerWasClicked,
// ADBannerView.FireBannerWasLoaded, ADInterstitialAd.FireInterstitialWasLoaded); then clears
// every flag. A method the engine assembly lacks is skipped.
void DeliverPendingApplicationMessages();
// Raises the display-list flag and hands the available screens to Display.RecreateDisplayList as
// an array of native pointers, in the platform's order.
void UpdateDisplayListInScripts();
