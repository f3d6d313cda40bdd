/*
 * Records the order of module callbacks as letters in one shared string and compares it with the
 * expected text. Each callback appends its own letter, so the string shows which steps ran, how
 * often and in what sequence. A test first installs registration functions or adds table entries
 * directly, then clears the string and runs the callbacks.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/ModuleTable.h"
#include "foundation/tests/FreshProcess.h"

namespace
{
std::string g_Order;

template <char Name>
void Bindings()
{
    g_Order += Name;
}

// The first callback, the class step, is null here, so these modules take part in the binding run
// only.
template <char Name>
void RegisterModule()
{
    RegisterModuleCallbacks(ModuleCallbacks{nullptr, &Bindings<Name>});
}
}

TEST(ModuleTable, FillsInModuleOrderOnFirstUseAndRunsBindingsInTableOrder)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    // Installed in scrambled order; the terrain module is not part of this program.
    InstallModuleRegistration(kModuleAudio, &RegisterModule<'u'>);
    InstallModuleRegistration(kModulePhysics2D, &RegisterModule<'2'>);
    InstallModuleRegistration(kModuleNavigation, &RegisterModule<'n'>);
    InstallModuleRegistration(kModulePhysics, &RegisterModule<'p'>);
    InstallModuleRegistration(kModuleAnimation, &RegisterModule<'a'>);

    g_Order.clear();
    RunModuleBindingCallbacks();
    // Installed as u, 2, n, p, a; the result follows the order of the modules instead.
    EXPECT_EQ(g_Order, "nap2u");

    // The table is filled once; later runs call the same entries again.
    g_Order.clear();
    RunModuleBindingCallbacks();
    EXPECT_EQ(g_Order, "nap2u");
}

TEST(ModuleTable, EntriesRegisteredDirectlyAreKeptAndNeverRefilled)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    InstallModuleRegistration(kModuleNavigation, &RegisterModule<'n'>);
    // This entry is in the table before the first run, so the installed navigation function is not
    // called and no "n" appears.
    RegisterModuleCallbacks(ModuleCallbacks{nullptr, &Bindings<'x'>});
    RegisterModuleCallbacks(ModuleCallbacks{nullptr, nullptr});  // a module without bindings
    g_Order.clear();
    RunModuleBindingCallbacks();
    EXPECT_EQ(g_Order, "x");
}

TEST(ModuleTable, WithoutModulesNothingRuns)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    g_Order.clear();
    RunModuleBindingCallbacks();
    RunModuleBindingCallbacks();
    EXPECT_EQ(g_Order, "");
}

TEST(ModuleTable, ClassStepsRunInTableOrderApartFromTheBindingSteps)
{
    QUARN_TEST_IN_A_FRESH_PROCESS();
    // Capitals mark class steps and small letters binding steps.
    InstallModuleRegistration(kModulePhysics, [] { RegisterModuleCallbacks(ModuleCallbacks{&Bindings<'P'>, &Bindings<'p'>}); });
    InstallModuleRegistration(kModuleAudio, [] { RegisterModuleCallbacks(ModuleCallbacks{nullptr, &Bindings<'u'>}); });
    InstallModuleRegistration(kModuleAnimation, [] { RegisterModuleCallbacks(ModuleCallbacks{&Bindings<'A'>, nullptr}); });

    // The class steps fill the table; the binding steps later use the same entries.
    g_Order.clear();
    RunModuleClassCallbacks();
    EXPECT_EQ(g_Order, "AP");
    RunModuleBindingCallbacks();
    // The string was not cleared between the runs: "AP" stays and the bindings add "pu". Animation
    // has no binding and audio has no class step.
    EXPECT_EQ(g_Order, "APpu");
}
