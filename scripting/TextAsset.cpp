/*
 * Supplies the default script class name, an empty string.
 */
#include "scripting/TextAsset.h"

const EngineString& TextAsset::GetScriptClassName() const
{
    // Never freed, so the returned reference stays valid through exit.
    static const EngineString* const empty = new EngineString();
    return *empty;
}
