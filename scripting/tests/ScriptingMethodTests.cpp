/*
 * Tests the registry that turns a class, a method name and a filter into a ScriptingMethod handle
 * and remembers the answer. The same runtime method must give the same handle whichever way it is
 * reached, so several tests compare pointers. Searches go from the class up through its bases
 * unless the filter limits them to the class itself. Each test builds a FreshRegistry, since the
 * order of lookups matters and answers cached by another test would hide mistakes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "scripting/MonoManager.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingMethod.h"
#include "scripting/detail/Mono.h"
#include "scripting/tests/ScriptingTestEnvironment.h"

namespace
{
// A registry of its own over the manager's type registry, so that each test starts empty.
struct FreshRegistry
{
    // The factory must be declared before the registry: the registry is given its address, and
    // members are destroyed in reverse order, so the factory outlives it.
    ScriptingMethodFactory_Mono factory;
    // Only the method cache is new; the type registry is still the one shared through the manager.
    ScriptingMethodRegistry registry{&factory, &TestMonoManager().GetTypeRegistry()};
};
}

TEST(ScriptingMethodRegistry, LookupsAreCachedPerFilter)
{
    FreshRegistry fresh;
    ScriptingClassPtr invocations = ScriptClass("Invocations");
    // A miss under one filter must not hide the method from a filter it passes.
    EXPECT_EQ(fresh.registry.GetMethod(invocations, "AddOffset", kMethodFilterStaticOnly), nullptr);
    ScriptingMethod* instance = fresh.registry.GetMethod(invocations, "AddOffset", kMethodFilterInstanceOnly);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->isInstance);
    // The unfiltered lookup gives the same handle as the instance-only one, not a second handle
    // for the same method.
    EXPECT_EQ(fresh.registry.GetMethod(invocations, "AddOffset", kMethodFilterNone), instance);
    // Asked again after a hit: the handle found under the other filters must not leak into a
    // filter the method fails.
    EXPECT_EQ(fresh.registry.GetMethod(invocations, "AddOffset", kMethodFilterStaticOnly), nullptr);

    // And the other way round.
    EXPECT_EQ(fresh.registry.GetMethod(invocations, "Echo", kMethodFilterInstanceOnly), nullptr);
    EXPECT_NE(fresh.registry.GetMethod(invocations, "Echo", kMethodFilterStaticOnly), nullptr);
    // Two takes two parameters, so the no-parameters filter rejects it, but that miss must not
    // affect the unfiltered lookup that follows.
    EXPECT_EQ(fresh.registry.GetMethod(invocations, "Two", kMethodFilterNoParameters), nullptr);
    EXPECT_NE(fresh.registry.GetMethod(invocations, "Two", kMethodFilterNone), nullptr);
}

TEST(ScriptingMethodRegistry, BaseClassesAreSearchedUnlessTheFilterSaysThisClassOnly)
{
    FreshRegistry fresh;
    ScriptingClassPtr derived = ScriptClass("DerivedScript");
    ScriptingMethod* awake = fresh.registry.GetMethod(derived, "Awake");
    ASSERT_NE(awake, nullptr);
    // Awake is declared in BaseScript, so a lookup on the derived class finds the inherited
    // method.
    EXPECT_EQ(mono_method_get_class(awake->method), ScriptClass("BaseScript"));
    EXPECT_EQ(fresh.registry.GetMethod(derived, "Awake", kMethodFilterThisClassOnly), nullptr);
    ScriptingMethod* update = fresh.registry.GetMethod(derived, "Update");
    // DerivedScript declares its own Update, and the search must stop there before it reaches the
    // base version.
    EXPECT_EQ(mono_method_get_class(update->method), derived);
    // One handle per runtime method, however it was found.
    EXPECT_EQ(fresh.registry.GetMethod(ScriptClass("BaseScript"), "Awake"), awake);
    EXPECT_EQ(fresh.registry.GetMethodHandle(awake->method), awake);
    EXPECT_EQ(fresh.registry.GetMethod("", "DerivedScript", "Awake"), awake);
    // An unknown class name gives null, just as an unknown method does.
    EXPECT_EQ(fresh.registry.GetMethod("", "NoSuchClass", "Awake"), nullptr);
}

TEST(ScriptingMethodRegistry, CollectMethodsWalksTheBases)
{
    FreshRegistry fresh;
    std::vector<ScriptingMethod*> own;
    fresh.registry.CollectMethods(ScriptClass("DerivedScript"), kMethodFilterInstanceOnly | kMethodFilterThisClassOnly, own);
    std::vector<ScriptingMethod*> all;
    fresh.registry.CollectMethods(ScriptClass("DerivedScript"), kMethodFilterInstanceOnly, all);
    // Strictly fewer methods must be found without the bases, because BaseScript alone contributes
    // at least Awake.
    EXPECT_LT(own.size(), all.size());
    bool sawBaseAwake = false;
    for (ScriptingMethod* method : all)
    {
        EXPECT_TRUE(method->isInstance);
        // The name is enough to prove that the bases were walked, since DerivedScript doesn't
        // declare Awake itself.
        sawBaseAwake |= std::string(GetMethodName(method)) == "Awake";
    }
    EXPECT_TRUE(sawBaseAwake);
    for (ScriptingMethod* method : own)
        EXPECT_EQ(mono_method_get_class(method->method), ScriptClass("DerivedScript"));
}

TEST(ScriptingMethodRegistry, ClearForgetsEverything)
{
    FreshRegistry fresh;
    ScriptingMethod* first = fresh.registry.GetMethod(ScriptClass("Invocations"), "Echo");
    ASSERT_NE(first, nullptr);
    fresh.registry.Clear();
    // Only a non-null answer is required here. The handle obtained before Clear isn't used again
    // or compared with the new one.
    EXPECT_NE(fresh.registry.GetMethod(ScriptClass("Invocations"), "Echo"), nullptr);
}
