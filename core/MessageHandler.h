#pragma once

#include "core/EngineMessages.h"
#include "foundation/DynamicArray.h"
#include "foundation/DynamicBitset.h"

// The message table: for every engine class and every indexed message, whether the class handles
// it and through which function. Classes register handlers from their initialize functions
// (between InitMessageHandlerTable and BuildMessageHandlerTable); building lets every class inherit
// the handlers of its bases and sets one support bit per (message, class), so a delivery costs one
// bit test per receiver. Main thread only; no lock.
//
// Failures are logged errors that never stop start-up: conflicting message definitions (the first
// definition is indexed) and a handler registered with another parameter kind than its message's
// (that class's support bit stays clear).

class Object;

// Called with (receiver, message index, argument block).
typedef void (*MessageHandlerFunc)(void* receiver, int messageIndex, MessageData& data);
// Tells whether one receiver really answers a message that only its all-messages handler covers.
typedef bool (*MessageHandlesPredicate)(void* receiver, int messageIndex, MessageData& data);

class MessageHandlerList
{
public:
    MessageHandlerList() : m_Handlers(kMemNewDelete), m_ParameterKinds(kMemNewDelete) {}

    void Init();
    // Grows both arrays to index + 1 when needed (new entries none and 0), then sets both entries.
    void SetHandler(int index, MessageHandlerFunc handler, int parameterKind);
    void SetAllMessagesHandler(MessageHandlerFunc handler, MessageHandlesPredicate predicate);
    // Takes the base's handler (and kind) wherever this list has none, and the base's all-messages
    // handler with its predicate when this list has none.
    void InheritFrom(const MessageHandlerList& base);
    // An own handler, or an all-messages handler for a message with option 1.
    bool Handles(const EngineMessageEntry& message) const;
    // Like Handles, but for an all-messages handler the predicate decides for this object.
    bool HandlesForObject(void* object, const EngineMessageEntry& message) const;

    bool HasOwnHandler(int index) const
    {
        return index >= 0 && (size_t)index < m_Handlers.size() && m_Handlers[index] != nullptr;
    }
    // The own handler at the index (or none).
    MessageHandlerFunc GetHandler(int index) const { return HasOwnHandler(index) ? m_Handlers[index] : nullptr; }
    int GetParameterKind(int index) const
    {
        return index >= 0 && (size_t)index < m_ParameterKinds.size() ? m_ParameterKinds[index] : 0;
    }
    size_t GetHandlerCount() const { return m_Handlers.size(); }
    MessageHandlerFunc GetAllMessagesHandler() const { return m_AllMessagesHandler; }
    MessageHandlesPredicate GetHandlesPredicate() const { return m_HandlesPredicate; }

private:
    dynamic_array<MessageHandlerFunc> m_Handlers;
    dynamic_array<int> m_ParameterKinds;
    MessageHandlerFunc m_AllMessagesHandler = nullptr;
    MessageHandlesPredicate m_HandlesPredicate = nullptr;
};

class MessageHandlerTable
{
public:
    MessageHandlerTable();

    // Bit (message index × class count + class ID).
    DynamicBitset supportBits;
    dynamic_array<MessageHandlerList> classLists;
    int classCount;
    int messageCount;
    dynamic_array<EngineMessageEntry> messageEntries;

    bool HasSupport(int messageIndex, int classID) const
    {
        return messageIndex >= 0 && classID >= 0 && classID < classCount && messageIndex < messageCount &&
               supportBits.Test((size_t)messageIndex * classCount + classID);
    }
    bool HandlesForObject(void* object, int classID, int messageIndex) const;
    const char* GetMessageName(int index) const { return messageEntries[index].name; }
    int GetMessageParameterClassID(int index) const { return messageEntries[index].parameterKind; }
    EngineMessageEntry GetMessageEntry(int index) const { return messageEntries[index]; }
    // The index of the message with that name, or -1.
    int FindMessageIndex(const char* name) const;
};

// Creates the table and the pending registrations, then indexes the messages.
void InitMessageHandlerTable();
// Lets every class inherit its bases' handlers and sets the support bits; empties the pending lists.
void BuildMessageHandlerTable();
// Frees the table (the game-object class cleanup does so). Nothing when there is none.
void FreeMessageHandlerTable();
// Null before InitMessageHandlerTable and after FreeMessageHandlerTable.
MessageHandlerTable* GetMessageHandlerTable();

// Registration; only indexed messages can be registered (others are ignored).
void RegisterMessageHandler(int classID, const EngineMessage& message, MessageHandlerFunc handler, int parameterKind);
void RegisterAllMessagesHandler(int classID, MessageHandlerFunc handler, MessageHandlesPredicate predicate);

// The highest registered class ID derived from Component; computed on first use and kept.
int GetHighestComponentClassID();

// The list's own handler at the index, else its all-messages handler; callers test the support
// bit first.
void CallMessageHandler(const MessageHandlerList& list, void* object, int messageIndex, MessageData& data);
// Delivers to one object when its class has the support bit.
void SendMessageToObject(Object* object, const EngineMessage& message, MessageData& data);
