/*
 * Builds tab-separated text by walking two engine tables in turn: the fixed slots of script
 * methods, then the linked list of engine messages. A helper turns each engine message's parameter
 * kind into the type name a script would write.
 */
#include "tools/databuild/MessageList.h"

#include "core/ClassRegistry.h"
#include "core/EngineMessages.h"
#include "scripting/ScriptMessages.h"

namespace
{
// The managed type a script's method takes for the message, as the script check names it.
std::string ParameterTypeName(const EngineMessage& message)
{
    // A name given on the message itself wins over the one its parameter kind would lead to.
    if (message.scriptParameterName != nullptr)
        return message.scriptParameterName;
    switch (message.parameterKind)
    {
    case kNoMessageParameter:
        return "";
    case kIntMessageParameter:
        return "int";
    case kBoolMessageParameter:
        return "bool";
    case kFloatMessageParameter:
        return "float";
    case kControllerColliderHitMessageParameter:
        return "ControllerColliderHit";
    case kCollisionMessageParameter:
        return "Collision";
    case kCollision2DMessageParameter:
        return "Collision2D";
    default:
        break;
    }
    // Kinds below kIntMessageParameter are looked up as class IDs. The lookup can give null, which
    // must not reach std::string, so that becomes an empty type.
    const char* name = message.parameterKind < kIntMessageParameter ? ClassIDToName(message.parameterKind) : nullptr;
    return name != nullptr ? name : "";
}
}  // namespace

std::string FormatMessageList()
{
    std::string out;
    for (int slot = 0; slot < kScriptMessageSlotCount; ++slot)
        if (const char* signature = GetScriptMessageSignature(slot))
            out += std::string("script\t") + GetScriptMessageName(slot) + "\t" + signature + "\n";
    EngineMessageListNode* head = GetEngineMessageList();
    // The list is circular: the walk skips the head and ends on reaching it again, so an empty
    // list adds no lines.
    for (EngineMessageListNode* node = head->next; node != head; node = node->next)
        if (node->message != nullptr && node->message->HasOption(kMessageSendToScripts))
            out += std::string("engine\t") + node->message->GetName() + "\t" + ParameterTypeName(*node->message) + "\n";
    return out;
}
