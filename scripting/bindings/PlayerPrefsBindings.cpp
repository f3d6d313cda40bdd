// Natives of QuarnEngine.PlayerPrefs: the engine's preferences store (player/PlayerPrefs.h) with
// managed keys and values; a null string is the empty text. Nothing here raises or logs: a refused
// value shows as a false result, a missing or other-kind entry as the default.
//
// A key or string value holding a NUL character or an unpaired surrogate has no exact UTF-8 text
// (the text would be cut at the NUL, or the surrogate lost): the setters refuse it (false, nothing
// stored, so the managed setter raises) rather than store something else under a success.
#include "player/PlayerPrefs.h"
#include "scripting/InternalCalls.h"
#include "scripting/detail/Mono.h"

namespace
{
// False for a text without an exact UTF-8 form; null is the empty text.
bool HasExactUTF8(ScriptingStringPtr text)
{
    if (text == nullptr)
        return true;
    MonoString* string = reinterpret_cast<MonoString*>(text);
    const mono_unichar2* units = mono_string_chars(string);
    const int length = mono_string_length(string);
    for (int i = 0; i < length; ++i)
    {
        const mono_unichar2 unit = units[i];
        if (unit == 0)
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF)
        {
            if (i + 1 >= length || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                return false;
            ++i;
        }
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
            return false;
    }
    return true;
}

bool PlayerPrefs_CUSTOM_TrySetInt(ScriptingStringPtr key, int value)
{
    return HasExactUTF8(key) && PlayerPrefs::SetInt(ScriptingStringToUTF8(key), value);
}

bool PlayerPrefs_CUSTOM_TrySetFloat(ScriptingStringPtr key, float value)
{
    return HasExactUTF8(key) && PlayerPrefs::SetFloat(ScriptingStringToUTF8(key), value);
}

bool PlayerPrefs_CUSTOM_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
{
    return HasExactUTF8(key) && HasExactUTF8(value) &&
           PlayerPrefs::SetString(ScriptingStringToUTF8(key), ScriptingStringToUTF8(value));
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
