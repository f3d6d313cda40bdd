/*
 * Numbers the engine messages by name, collects handler functions per class, and turns both into a
 * lookup that tells whether a class takes a message and calls its handler. The order of calls
 * matters: initialising gives the messages their indices, registration files handlers under those
 * indices in a pending array, and building merges in the base classes' handlers, copies the result
 * to the table and computes one support bit per message and class. Sending then tests that bit
 * before it calls anything. The state is held in three globals, which are null before
 * initialisation and after freeing.
 */
#include "core/MessageHandler.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "core/ClassRegistry.h"
#include "core/Object.h"
#include "foundation/Log.h"

namespace
{
MessageHandlerTable* g_Table;
// One list per class ID, filled by the register calls and emptied when BuildMessageHandlerTable
// has copied it into the table.
dynamic_array<MessageHandlerList>* g_Pending;
// The name -> index map, ordered by byte-wise comparison.
std::map<std::string, int>* g_NameMap;

// A null equals only another null; strcmp must not be given one.
bool SameText(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b;
    return std::strcmp(a, b) == 0;
}

// The index copied here may be out of date; IndexEngineMessages overwrites it once the order is
// known.
EngineMessageEntry CopyOf(const EngineMessage& message)
{
    return EngineMessageEntry{message.name, message.scriptParameterName, message.index, message.parameterKind,
                              message.options};
}

// std::string compares through char_traits<char>, which orders bytes as unsigned values: byte-wise.
typedef std::map<std::string, EngineMessageEntry> MessagesByName;

// The list is circular, with its head as an end mark that carries no message. The first definition
// of a name is the one kept; a later one that differs is logged and otherwise ignored.
void CollectEngineMessagesByName(MessagesByName& out)
{
    EngineMessageListNode* head = GetEngineMessageList();
    for (EngineMessageListNode* node = head->next; node != head; node = node->next)
    {
        const EngineMessage& message = *node->message;
        if (message.HasOption(kMessageDontIndex))
            continue;
        auto found = out.find(message.name);
        if (found == out.end())
        {
            out.emplace(message.name, CopyOf(message));
            continue;
        }
        const EngineMessageEntry& first = found->second;
        if (first.parameterKind != message.parameterKind ||
            !SameText(first.scriptParameterName, message.scriptParameterName))
        {
            std::string text = std::string("There are conflicting definitions of the message: ") + message.name +
                               ". The parameter of one message has to be the same across all definitions of that message.";
            LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, 0, 0);
        }
        if (first.options != message.options)
        {
            std::string text = std::string("There are conflicting options of the message: ") + message.name;
            LogMessage(text.c_str(), 0, "", __LINE__, kLogModeError, 0, 0);
        }
    }
}

// Indices run from 0 without gaps in the map's name order, so definitions in the order B, A, B
// give A 0 and both Bs 1. Handlers registered before a repeated call stay filed under the old
// numbers.
void IndexEngineMessages()
{
    MessagesByName byName;
    CollectEngineMessagesByName(byName);
    g_Table->messageEntries.clear();
    g_NameMap->clear();
    g_Table->messageEntries.resize_initialized(byName.size(), EngineMessageEntry{});
    int k = 0;
    for (auto& entry : byName)
    {
        (*g_NameMap)[entry.first] = k;
        entry.second.index = k;
        g_Table->messageEntries[k] = entry.second;
        ++k;
    }
    g_Table->messageCount = k;
    EngineMessageListNode* head = GetEngineMessageList();
    for (EngineMessageListNode* node = head->next; node != head; node = node->next)
    {
        auto found = g_NameMap->find(node->message->name);
        // The index goes back into each definition, duplicates included, because registering and
        // sending read it from there. A message left out of the index gets -1, unless an indexed
        // one has the same name.
        node->message->index = found == g_NameMap->end() ? -1 : found->second;
    }
}

// Growing straight to the highest component class spares a resize for each registration: with a
// highest ID of 200, registering class 114 makes 201 lists.
void GrowPending(int classID)
{
    const size_t wanted = (size_t)std::max(classID, GetHighestComponentClassID()) + 1;
    if (g_Pending->size() < wanted)
        g_Pending->resize_initialized(wanted);
}
}

void MessageHandlerList::Init()
{
    m_Handlers.clear();
    m_ParameterKinds.clear();
    m_AllMessagesHandler = nullptr;
    m_HandlesPredicate = nullptr;
}

// The two arrays always grow together, so an index valid in one is valid in the other. A first
// handler at index 5 makes both six long, with null and 0 in the gaps. A second handler for the
// same index replaces the first.
void MessageHandlerList::SetHandler(int index, MessageHandlerFunc handler, int parameterKind)
{
    if (index < 0)
        return;
    if ((size_t)index >= m_Handlers.size())
    {
        m_Handlers.resize_initialized((size_t)index + 1, nullptr);
        m_ParameterKinds.resize_initialized((size_t)index + 1, 0);
    }
    m_Handlers[index] = handler;
    m_ParameterKinds[index] = parameterKind;
}

void MessageHandlerList::SetAllMessagesHandler(MessageHandlerFunc handler, MessageHandlesPredicate predicate)
{
    m_AllMessagesHandler = handler;
    m_HandlesPredicate = predicate;
}

// Fills only the gaps: own handlers [A, null] with base [X, Y, Z] become [A, Y, Z]. A handler
// brings its parameter kind along, and the all-messages handler its predicate, since each pair
// must come from the same class.
void MessageHandlerList::InheritFrom(const MessageHandlerList& base)
{
    const size_t size = std::max(m_Handlers.size(), base.m_Handlers.size());
    m_Handlers.resize_initialized(size, nullptr);
    m_ParameterKinds.resize_initialized(size, 0);
    for (size_t i = 0; i < base.m_Handlers.size(); ++i)
    {
        if (m_Handlers[i] == nullptr && base.m_Handlers[i] != nullptr)
        {
            m_Handlers[i] = base.m_Handlers[i];
            m_ParameterKinds[i] = base.m_ParameterKinds[i];
        }
    }
    if (m_AllMessagesHandler == nullptr)
    {
        m_AllMessagesHandler = base.m_AllMessagesHandler;
        m_HandlesPredicate = base.m_HandlesPredicate;
    }
}

// The answer for the class as a whole: an all-messages handler counts for every message open to
// scripts, though a given object may not want it.
bool MessageHandlerList::Handles(const EngineMessageEntry& message) const
{
    if (HasOwnHandler(message.index))
        return true;
    return m_AllMessagesHandler != nullptr && (message.options & kMessageSendToScripts) != 0;
}

bool MessageHandlerList::HandlesForObject(void* object, const EngineMessageEntry& message) const
{
    if (HasOwnHandler(message.index))
        return true;
    if (m_AllMessagesHandler == nullptr || (message.options & kMessageSendToScripts) == 0)
        return false;
    // Without a predicate there is no way to ask the object, so the answer here is no where
    // Handles says yes.
    if (m_HandlesPredicate == nullptr)
        return false;
    MessageData none;
    return m_HandlesPredicate(object, message.index, none);
}

MessageHandlerTable::MessageHandlerTable()
    : classLists(kMemNewDelete), classCount(0), messageCount(0), messageEntries(kMemNewDelete)
{
}

// classCount is 0 until the table is built, so the answer is false before then.
bool MessageHandlerTable::HandlesForObject(void* object, int classID, int messageIndex) const
{
    if (classID < 0 || classID >= classCount || messageIndex < 0 || messageIndex >= messageCount)
        return false;
    return classLists[classID].HandlesForObject(object, messageEntries[messageIndex]);
}

// The name must not be null, as the lookup makes a std::string of it.
int MessageHandlerTable::FindMessageIndex(const char* name) const
{
    if (g_NameMap == nullptr)
        return -1;
    auto found = g_NameMap->find(name);
    return found == g_NameMap->end() ? -1 : found->second;
}

void InitMessageHandlerTable()
{
    if (g_Table == nullptr)
    {
        void* memory = AllocateWithLabel(sizeof(MessageHandlerTable), 16, kMemNewDelete, 0, "", __LINE__);
        g_Table = new (memory) MessageHandlerTable();
        memory = AllocateWithLabel(sizeof(dynamic_array<MessageHandlerList>), 16, kMemNewDelete, 0, "", __LINE__);
        g_Pending = new (memory) dynamic_array<MessageHandlerList>(kMemNewDelete);
        g_NameMap = new std::map<std::string, int>();
    }
    IndexEngineMessages();
}

void FreeMessageHandlerTable()
{
    if (g_Table != nullptr)
    {
        // Placed by hand in labelled memory, so the destructor call and the release are separate;
        // the name map came from plain new.
        g_Table->~MessageHandlerTable();
        FreeWithLabel(g_Table, kMemNewDelete);
        g_Table = nullptr;
    }
    if (g_Pending != nullptr)
    {
        g_Pending->~dynamic_array<MessageHandlerList>();
        FreeWithLabel(g_Pending, kMemNewDelete);
        g_Pending = nullptr;
    }
    delete g_NameMap;
    g_NameMap = nullptr;
}

MessageHandlerTable* GetMessageHandlerTable()
{
    return g_Table;
}

int GetHighestComponentClassID()
{
    // Worked out on the first call and kept, even when no class is found (0), so the classes must
    // be registered before that call.
    static int highest = -1;
    if (highest < 0)
    {
        dynamic_array<int32_t> classes(kMemTempOverflow);
        FindAllDerivedClasses(2, classes, false);
        highest = 0;
        for (int32_t id : classes)
            highest = std::max(highest, (int)id);
    }
    return highest;
}

void RegisterMessageHandler(int classID, const EngineMessage& message, MessageHandlerFunc handler, int parameterKind)
{
    if (g_Pending == nullptr || classID < 0 || message.index < 0)
        return;
    GrowPending(classID);
    (*g_Pending)[classID].SetHandler(message.index, handler, parameterKind);
}

void RegisterAllMessagesHandler(int classID, MessageHandlerFunc handler, MessageHandlesPredicate predicate)
{
    if (g_Pending == nullptr || classID < 0)
        return;
    GrowPending(classID);
    (*g_Pending)[classID].SetAllMessagesHandler(handler, predicate);
}

void BuildMessageHandlerTable()
{
    if (g_Table == nullptr)
        return;
    int highest = 0;
    for (int id = 0; id < kClassIDLimit; ++id)
        if (FindObjectClass(id) != nullptr)
            highest = id;
    const size_t listCount = FindObjectClass(highest) != nullptr ? (size_t)highest + 1 : 1;
    g_Pending->resize_initialized(listCount);

    // The order of class IDs does not matter: a base that has already merged its own bases offers
    // the same handlers that the walk would reach later.
    for (size_t i = 0; i < listCount; ++i)
    {
        if (FindObjectClass((int)i) == nullptr)
            continue;
        // Nearest base first, so nearer handlers win over farther ones.
        for (int base = GetBaseClassID((int)i); base != 0; base = GetBaseClassID(base))
            if ((size_t)base < listCount)
                (*g_Pending)[i].InheritFrom((*g_Pending)[base]);
    }

    MessageHandlerTable& table = *g_Table;
    table.classLists = *g_Pending;
    table.classCount = (int)table.classLists.size();
    table.messageCount = (int)table.messageEntries.size();
    table.supportBits.Resize(0);
    table.supportBits.Resize((size_t)table.messageCount * table.classCount, false);
    for (int i = 0; i < table.classCount; ++i)
    {
        const MessageHandlerList& list = table.classLists[i];
        for (int j = 0; j < table.messageCount; ++j)
        {
            const EngineMessageEntry& message = table.messageEntries[j];
            bool handles = list.Handles(message);
            if (handles && (size_t)j < list.GetHandlerCount())
            {
                const int p = list.GetParameterKind(j);
                // Kind 0 is not checked. On a mismatch the support bit stays off, so
                // SendMessageToObject does not pass the handler data of another type; an inherited
                // handler is checked again for each class that has it.
                if (p != 0 && p != message.parameterKind)
                {
                    char text[512];
                    snprintf(text, sizeof text,
                             "The message: %s in the class with classID: %d uses a parameter type that is different "
                             "from the message's parameter type: %d != %d.",
                             message.name, i, p, message.parameterKind);
                    LogMessage(text, 0, "", __LINE__, kLogModeError, 0, 0);
                    handles = false;
                }
            }
            // Bits are grouped by message: with 300 classes, message 2 and class 5 use bit 605.
            table.supportBits.Set((size_t)j * table.classCount + i, handles);
        }
    }
    // The table has its own copy by now. Another build would start from only what is registered
    // after this point.
    g_Pending->clear_dealloc();
}

// The class's handler for the message goes before the all-messages one, and with neither the call
// does nothing. Support is not tested here; SendMessageToObject does that first.
void CallMessageHandler(const MessageHandlerList& list, void* object, int messageIndex, MessageData& data)
{
    MessageHandlerFunc handler = list.GetHandler(messageIndex);
    if (handler == nullptr)
        handler = list.GetAllMessagesHandler();
    if (handler != nullptr)
        handler(object, messageIndex, data);
}

void SendMessageToObject(Object* object, const EngineMessage& message, MessageData& data)
{
    if (object == nullptr || g_Table == nullptr)
        return;
    const int classID = object->GetClassID();
    if (g_Table->HasSupport(message.index, classID))
        CallMessageHandler(g_Table->classLists[classID], object, message.index, data);
}
