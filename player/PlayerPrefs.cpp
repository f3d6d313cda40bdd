/*
 * Stores and reads typed preference entries through the host's user defaults. Setters, getters,
 * HasKey and DeleteKey all pass the key through StoreKey first, so they agree on its spelling; a
 * getter then checks the kind of the value it got back. Writes go to the defaults object, and Sync
 * or SyncIfChanged sends them on to storage. Runtime callbacks also lay a small adapter over
 * GetString and SetString for the yes/no preferences.
 */
#include "player/PlayerPrefs.h"

#include <cstring>
#include <set>
#include <string>

#include "foundation/Log.h"
#include "foundation/PrefBool.h"
#include "foundation/StringUtils.h"
#include "foundation/RuntimeCallbacks.h"
#include "platform/host/HostUserDefaults.h"

namespace
{
// Gives the key as the defaults see it: "a@b" becomes "a_b". The text is built from data and size,
// so its length does not depend on a terminator.
std::string StoreKey(const EngineString& key)
{
    std::string result(key.data(), key.size());
    for (char& c : result)
        if (c == '@')
            c = '_';
    return result;
}

HostUserDefaults& Defaults()
{
    return HostUserDefaults::Standard();
}

// The integral type codes of the platform's numbers: char, unsigned char, int, unsigned int,
// short, unsigned short, long, unsigned long, long long, unsigned long long.
const char kIntegralCodes[] = "cCiIsSlLqQ";

// The yes/no preferences' text store over this one.
class PlayerPrefsStringStore : public PrefStringStore
{
public:
    EngineString GetString(const char* key, const char* defaultValue) override
    {
        return PlayerPrefs::GetString(key, defaultValue);
    }
    void SetString(const char* key, const char* value) override { PlayerPrefs::SetString(key, value); }
};

PlayerPrefsStringStore g_BoolStore;

void InstallBoolStore()
{
    SetPrefStringStore(&g_BoolStore);
}

void RemoveBoolStore()
{
    SetPrefStringStore(nullptr);
}

// The initialiser makes the registration during static initialisation; the variable just gives
// that call a place to run.
const int s_PlayerPrefsCallbacks = RegisterRuntimeCallbacks(0, &InstallBoolStore, &RemoveBoolStore, 0);
}

// Applies the same replacement as StoreKey, so the two must change together.
EngineString PlayerPrefs::MakeStoreKey(const EngineString& key)
{
    EngineString result(key);
    for (char& c : result)
        if (c == '@')
            c = '_';
    return result;
}

bool PlayerPrefs::SetInt(const EngineString& key, int value)
{
    Defaults().SetInteger(StoreKey(key), value);
    return true;
}

bool PlayerPrefs::SetFloat(const EngineString& key, float value)
{
    Defaults().SetFloat(StoreKey(key), value);
    return true;
}

bool PlayerPrefs::SetString(const EngineString& key, const EngineString& value)
{
    return Defaults().SetString(StoreKey(key), std::string(value.data(), value.size()));
}

int PlayerPrefs::GetInt(const EngineString& key, int defaultValue)
{
    HostUserDefaults::Value v;
    if (!Defaults().Get(StoreKey(key), &v) || v.kind != HostUserDefaults::Value::kNumber)
        return defaultValue;
    // strchr also matches the terminating zero of the list, so type code 0 has to be ruled out
    // first. A number with code 'f' is not in the list and gives the default.
    if (v.typeCode == 0 || std::strchr(kIntegralCodes, v.typeCode) == nullptr)
        return defaultValue;
    return (int32_t)v.integer;  // the platform's intValue keeps the low 32 bits
}

float PlayerPrefs::GetFloat(const EngineString& key, float defaultValue)
{
    HostUserDefaults::Value v;
    if (!Defaults().Get(StoreKey(key), &v) || v.kind != HostUserDefaults::Value::kNumber)
        return defaultValue;
    if (v.typeCode != 'f' && v.typeCode != 'd')
        return defaultValue;
    return (float)v.real;
}

EngineString PlayerPrefs::GetString(const EngineString& key, const EngineString& defaultValue)
{
    HostUserDefaults::Value v;
    if (!Defaults().Get(StoreKey(key), &v) || v.kind != HostUserDefaults::Value::kString)
        return defaultValue;
    return EngineString(v.bytes.data(), v.bytes.size());
}

bool PlayerPrefs::HasKey(const EngineString& key)
{
    // The null output asks for presence alone, so the kind of the entry plays no part.
    return Defaults().Get(StoreKey(key), nullptr);
}

void PlayerPrefs::DeleteKey(const EngineString& key)
{
    Defaults().Remove(StoreKey(key));
}

void PlayerPrefs::Sync()
{
    // Paths whose last write failed. It lives as long as the process, so it carries over from one
    // call to the next.
    static std::set<std::string> s_FailingPaths;
    HostUserDefaults& defaults = Defaults();
    std::string error;
    if (defaults.Synchronize(&error))
    {
        s_FailingPaths.erase(defaults.GetFilePath());
        return;
    }
    // insert reports false for a path already in the set: the first failure logs, a second returns
    // here, and a success in between erases the path so that the next failure logs again.
    if (!s_FailingPaths.insert(defaults.GetFilePath()).second)
        return;
    ErrorString(FormatString("Could not write the preferences to '%s' (%s); the values are kept in memory",
                             defaults.GetFilePath().c_str(), error.c_str())
                    .c_str());
}

void PlayerPrefs::SyncIfChanged()
{
    if (Defaults().HasChangesSinceLastSynchronize())
        Sync();
}
