#pragma once

#include "foundation/EngineString.h"

// Yes/no values kept as the texts "yes" and "no" in the player's preferences.

// The text store underneath: the player's preferences (PlayerPrefs::GetString and
// PlayerPrefs::SetString) install an adapter at start. Without one, reads give the default and
// writes are dropped.
class PrefStringStore
{
public:
    virtual ~PrefStringStore() {}
    // The text stored under the key, or `defaultValue` when there is none.
    virtual EngineString GetString(const char* key, const char* defaultValue) = 0;
    virtual void SetString(const char* key, const char* value) = 0;
};

// The store stays its installer's; null removes it.
void SetPrefStringStore(PrefStringStore* store);

// "yes" gives true, "no" false; a missing key or any other text gives the default.
bool GetPrefBool(const char* key, bool defaultValue);
// Stores "yes" or "no".
void SetPrefBool(const char* key, bool value);
