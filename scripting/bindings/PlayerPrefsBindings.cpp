// Natives of QuarnEngine.PlayerPrefs: the engine's preferences store (player/PlayerPrefs.h) with
// managed keys and values; a null string is the empty text. Nothing here raises or logs: a refused
// value shows as a false result, a missing or other-kind entry as the default.
#include "player/PlayerPrefs.h"
#include "scripting/InternalCalls.h"

namespace
{
bool PlayerPrefs_CUSTOM_TrySetInt(ScriptingStringPtr key, int value)
{
    return PlayerPrefs::SetInt(ScriptingStringToUTF8(key), value);
}

bool PlayerPrefs_CUSTOM_TrySetFloat(ScriptingStringPtr key, float value)
{
    return PlayerPrefs::SetFloat(ScriptingStringToUTF8(key), value);
}

bool PlayerPrefs_CUSTOM_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
{
    return PlayerPrefs::SetString(ScriptingStringToUTF8(key), ScriptingStringToUTF8(value));
}

int PlayerPrefs_CUSTOM_GetInt(ScriptingStringPtr key, int defaultValue)
{
    return PlayerPrefs::GetInt(ScriptingStringToUTF8(key), defaultValue);
}

float PlayerPrefs_CUSTOM_GetFloat(ScriptingStringPtr key, float defaultValue)
{
    return PlayerPrefs::GetFloat(ScriptingStringToUTF8(key), defaultValue);
}

ScriptingStringPtr PlayerPrefs_CUSTOM_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
{
    return CreateScriptingStringFromEngineString(
        PlayerPrefs::GetString(ScriptingStringToUTF8(key), ScriptingStringToUTF8(defaultValue)));
}

bool PlayerPrefs_CUSTOM_HasKey(ScriptingStringPtr key)
{
    return PlayerPrefs::HasKey(ScriptingStringToUTF8(key));
}

void PlayerPrefs_CUSTOM_DeleteKey(ScriptingStringPtr key)
{
    PlayerPrefs::DeleteKey(ScriptingStringToUTF8(key));
}
}

void RegisterPlayerPrefsBindings()
{
    RegisterInternalCall("QuarnEngine.PlayerPrefs::TrySetInt", &PlayerPrefs_CUSTOM_TrySetInt);
    RegisterInternalCall("QuarnEngine.PlayerPrefs::TrySetFloat", &PlayerPrefs_CUSTOM_TrySetFloat);
    RegisterInternalCall("QuarnEngine.PlayerPrefs::TrySetSetString", &PlayerPrefs_CUSTOM_TrySetSetString);
    RegisterInternalCall("QuarnEngine.PlayerPrefs::GetInt", &PlayerPrefs_CUSTOM_GetInt);
    RegisterInternalCall("QuarnEngine.PlayerPrefs::GetFloat", &PlayerPrefs_CUSTOM_GetFloat);
    RegisterInternalCall("QuarnEngine.PlayerPrefs::GetString", &PlayerPrefs_CUSTOM_GetString);
    RegisterInternalCall("QuarnEngine.PlayerPrefs::HasKey", &PlayerPrefs_CUSTOM_HasKey);
    RegisterInternalCall("QuarnEngine.PlayerPrefs::DeleteKey", &PlayerPrefs_CUSTOM_DeleteKey);
}
