#pragma once

#include "foundation/EngineString.h"

// The engine's persistent key/value store for small values (integers, floats and texts under text
// keys), kept in the application's standard user defaults (platform/host/HostUserDefaults.h) and
// shared with any other code of the application that uses them. It keeps no state of its own.
//
// Keys and values are byte strings taken as UTF-8 text. Every "@" of a key is stored as "_", so the
// two spellings address the same entry. A write of any kind replaces the entry under the key.
// Reads never convert between kinds: a getter whose kind the entry does not have gives its default.
// Changes reach storage at Sync, or after the frame that made them (SyncIfChanged). Main thread.
//
// The yes/no preferences of the foundation (foundation/PrefBool.h) are stored through SetString
// and read through GetString: the runtime start callbacks install them over this store.
class PlayerPrefs
{
public:
    // Always true.
    static bool SetInt(const EngineString& key, int value);
    // Always true.
    static bool SetFloat(const EngineString& key, float value);
    // False, with the entry unchanged, when `value` is not valid UTF-8 (the platform cannot make a
    // text of it); true otherwise.
    static bool SetString(const EngineString& key, const EngineString& value);

    // The stored integer when the entry is an integral number, else `defaultValue`.
    static int GetInt(const EngineString& key, int defaultValue = 0);
    // The stored number when the entry is a float or double number, else `defaultValue`.
    static float GetFloat(const EngineString& key, float defaultValue = 0.0f);
    // A copy of the stored text when the entry is a text, else a copy of `defaultValue`.
    static EngineString GetString(const EngineString& key, const EngineString& defaultValue = EngineString());
    // True when the key holds an entry of any kind.
    static bool HasKey(const EngineString& key);
    // Removes the entry; an absent key changes nothing.
    static void DeleteKey(const EngineString& key);
    // Writes the store to storage now. When it cannot be written the values stay in memory (and
    // pending) and "Could not write the preferences to '<file>' (<reason>); the values are kept in
    // memory" is logged as an error, once per file until a write to it succeeds again.
    static void Sync();
    // Sync when a value was written or removed since the last one was tried. The player loop calls
    // it after every frame, so what a frame stored (a best score) is on disk before the next one.
    static void SyncIfChanged();

    // The platform key of `key`: "@" replaced by "_", nothing else changed.
    static EngineString MakeStoreKey(const EngineString& key);
};
