/*
 * Checks that boolean preferences are kept as the strings "yes" and "no", with an in-memory map
 * standing in as the string store. The store is set process-wide by pointer, so a test that
 * installs its local MapStore sets null again before that object goes out of scope.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/PrefBool.h"

namespace
{
class MapStore : public PrefStringStore
{
public:
    EngineString GetString(const char* key, const char* defaultValue) override
    {
        auto it = values.find(key);
        return EngineString(it != values.end() ? it->second.c_str() : defaultValue);
    }
    void SetString(const char* key, const char* value) override { values[key] = value; }

    std::map<std::string, std::string> values;
};
}

TEST(PrefBool, ReadsYesAndNoAndDefaultsOtherwise)
{
    MapStore store;
    SetPrefStringStore(&store);
    store.values = {{"on", "yes"}, {"off", "no"}, {"upper", "YES"}, {"one", "1"}, {"blank", ""}};
    EXPECT_TRUE(GetPrefBool("on", false));
    EXPECT_FALSE(GetPrefBool("off", true));
    // Reading with both defaults proves the fallback: "YES" wrongly taken as true would still pass
    // with a default of true.
    for (const char* key : {"upper", "one", "blank", "missing"})
    {
        EXPECT_TRUE(GetPrefBool(key, true)) << key;
        EXPECT_FALSE(GetPrefBool(key, false)) << key;
    }
    SetPrefStringStore(nullptr);
}

TEST(PrefBool, WritesYesOrNo)
{
    MapStore store;
    SetPrefStringStore(&store);
    SetPrefBool("a", true);
    SetPrefBool("b", false);
    EXPECT_EQ(store.values["a"], "yes");
    EXPECT_EQ(store.values["b"], "no");
    EXPECT_TRUE(GetPrefBool("a", false));
    SetPrefStringStore(nullptr);
}

TEST(PrefBool, WithoutAStoreReadsGiveTheDefault)
{
    // With no store set, this write must leave nothing behind, or the next read would give true.
    SetPrefBool("a", true);
    EXPECT_FALSE(GetPrefBool("a", false));
    EXPECT_TRUE(GetPrefBool("a", true));
}
