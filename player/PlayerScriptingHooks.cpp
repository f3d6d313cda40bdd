/*
 * Holds the one process-wide hooks record, built on first use.
 */
#include "player/PlayerScriptingHooks.h"

PlayerScriptingHooks& GetPlayerScriptingHooks()
{
    static PlayerScriptingHooks hooks;
    return hooks;
}
