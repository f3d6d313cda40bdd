/*
 * Compares the kind a place in the source wants with the kind the script class has, and words the
 * refusal when they differ.
 */
#include "tools/databuild/ScriptableObjectSource.h"

#include "scripting/MonoScript.h"

std::string ScriptKindRefusal(int kind, const std::string& name, bool component)
{
    const int wanted = component ? kScriptKindMonoBehaviour : kScriptKindScriptableObject;
    if (kind == wanted)
        return "";
    // The opposite kind gets its own wording; any other kind takes the engine's error text.
    std::string reason;
    if (kind == kScriptKindScriptableObject)
        reason = "it derives from ScriptableObject";
    else if (kind == kScriptKindMonoBehaviour)
        reason = "it derives from MonoBehaviour";
    else
        reason = GetScriptKindErrorText(kind, name.c_str()).c_str();
    return "the script \"" + name + "\" cannot be " + (component ? "a component" : "a scriptable object") + ": " +
           reason;
}
