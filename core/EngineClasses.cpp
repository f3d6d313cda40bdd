/*
 * Turns the engine's class list and the classes added by modules into entries of the object class
 * registry. Static initialisers first store factories, sizes and callbacks in fixed arrays.
 * RegisterEngineClasses then hands RegisterClassCallbacks one argument-less function per class,
 * and that function, when run, calls RegisterObjectClass after making sure the base is registered.
 * Installing and claiming therefore have to be finished before RegisterEngineClasses runs.
 */
#include "core/EngineClasses.h"

#include <array>
#include <utility>

#include "core/ClassIDs.h"
#include "foundation/ModuleTable.h"

namespace
{
struct EngineClassInfo
{
    int classID;
    const char* name;
    int baseClassID;  // -1 for none
    bool isAbstract;
    bool hasWrapper;  // false for the classes only registered as a base of another
};

// The row macro pastes the base's name into k...ClassID, so the NoBase of Object's row resolves to
// this constant.
constexpr int kNoBaseClassID = -1;

constexpr EngineClassInfo kEngineClasses[] = {
#define QUARN_ENGINE_CLASS_ROW(Name, classID, Base, isAbstract, hasWrapper) \
    {k##Name##ClassID, #Name, k##Base##ClassID, isAbstract, hasWrapper},
    QUARN_ENGINE_CLASS_LIST(QUARN_ENGINE_CLASS_ROW)
#undef QUARN_ENGINE_CLASS_ROW
};

constexpr int kEngineClassCount = (int)(sizeof(kEngineClasses) / sizeof(kEngineClasses[0]));
// Adding or removing a row of the class list must change this number too, or the build stops.
static_assert(kEngineClassCount == 79, "the player registers 79 classes");

// Filled by static initialisers of the classes' own units; zero before any of them runs.
EngineClassImplementation g_Implementations[kEngineClassCount];

// The index found here is shared by kEngineClasses, g_Implementations and kRegisterFunctions. It
// is not the ID: Behaviour has ID 8 but index 7, because no row has ID 7.
constexpr int IndexOfClass(int classID)
{
    for (int i = 0; i < kEngineClassCount; ++i)
        if (kEngineClasses[i].classID == classID)
            return i;
    return -1;
}

void RegisterListedClass(int index)
{
    const EngineClassInfo& info = kEngineClasses[index];
    // Climbs until a registered base is met, so bases go in first whatever the row order.
    // GUITexture (131) needs GUIElement (133), which comes later and has no wrapper, so it is
    // registered only through a derived class.
    if (info.baseClassID >= 0 && FindObjectClass(info.baseClassID) == nullptr)
    {
        const int baseIndex = IndexOfClass(info.baseClassID);
        if (baseIndex >= 0)
            RegisterListedClass(baseIndex);
    }
    const EngineClassImplementation& implementation = g_Implementations[index];
    ObjectFactory factory = implementation.factory;
    // An abstract class always has a factory that makes nothing (Object has none at all).
    if (factory == nullptr && info.isAbstract && info.classID != Object::kClassID)
        factory = &ProduceNothing;
    // A class that installed nothing still gets here, with size zero and, unless abstract, a null
    // factory.
    RegisterObjectClass(info.classID, info.baseClassID, info.name, implementation.size, factory, info.isAbstract);
}

// One argument-less register function per listed class, as the callbacks table needs.
template <int Index>
void RegisterListedClassAt()
{
    RegisterListedClass(Index);
}

template <int... Indices>
constexpr std::array<ClassCallback, sizeof...(Indices)> MakeRegisterFunctions(std::integer_sequence<int, Indices...>)
{
    return {&RegisterListedClassAt<Indices>...};
}

constexpr std::array<ClassCallback, kEngineClassCount> kRegisterFunctions =
    MakeRegisterFunctions(std::make_integer_sequence<int, kEngineClassCount>());

// Filled by the static initialisers of modules; zero before any of them runs.
ModuleEngineClass g_ModuleClasses[kMaxModuleEngineClasses];
int g_ModuleClassCount = 0;

void RegisterModuleClass(int index)
{
    const ModuleEngineClass& info = g_ModuleClasses[index];
    // The base may be a listed class or another module's class. Installation refuses listed IDs,
    // so only one of the two searches can match. The index test keeps a class that names itself as
    // base from recursing.
    if (info.baseClassID >= 0 && FindObjectClass(info.baseClassID) == nullptr)
    {
        const int listed = IndexOfClass(info.baseClassID);
        if (listed >= 0)
            RegisterListedClass(listed);
        for (int i = 0; i < g_ModuleClassCount; ++i)
            if (g_ModuleClasses[i].classID == info.baseClassID && i != index)
                RegisterModuleClass(i);
    }
    RegisterObjectClass(info.classID, info.baseClassID, info.name, info.implementation.size,
                        info.implementation.factory, info.isAbstract);
}

template <int Index>
void RegisterModuleClassAt()
{
    RegisterModuleClass(Index);
}

// Sized for the full capacity because the number of installed classes is known only at run time;
// entries past g_ModuleClassCount are not handed out.
constexpr std::array<ClassCallback, kMaxModuleEngineClasses> kModuleRegisterFunctions =
    [] {
        return []<int... I>(std::integer_sequence<int, I...>) {
            return std::array<ClassCallback, kMaxModuleEngineClasses>{&RegisterModuleClassAt<I>...};
        }(std::make_integer_sequence<int, kMaxModuleEngineClasses>());
    }();

// Zero before any static initialiser runs; claims may come before or after the classes install.
int g_ClaimedClassIDs[kMaxModuleEngineClasses];
int g_ClaimedCount = 0;
// Which module classes the running RegisterEngineClasses pass has entered.
bool g_ModuleClassEntered[kMaxModuleEngineClasses];

bool IsClaimed(int classID)
{
    for (int i = 0; i < g_ClaimedCount; ++i)
        if (g_ClaimedClassIDs[i] == classID)
            return true;
    return false;
}

void EnterModuleClass(int index)
{
    // A class can be asked for more than once in a pass; only the first request registers its
    // callbacks.
    if (g_ModuleClassEntered[index])
        return;
    g_ModuleClassEntered[index] = true;
    const EngineClassImplementation& implementation = g_ModuleClasses[index].implementation;
    RegisterClassCallbacks(g_ModuleClasses[index].classID, kModuleRegisterFunctions[index], implementation.initialize,
                           implementation.postInitialize, implementation.cleanup);
}
}

void ClaimModuleEngineClasses(const int* classIDs, int count)
{
    // Listed IDs, repeats and IDs beyond the capacity are skipped without a report.
    for (int i = 0; i < count; ++i)
        if (IndexOfClass(classIDs[i]) < 0 && !IsClaimed(classIDs[i]) && g_ClaimedCount < kMaxModuleEngineClasses)
            g_ClaimedClassIDs[g_ClaimedCount++] = classIDs[i];
}

bool RegisterModuleEngineClass(int classID)
{
    const int listed = IndexOfClass(classID);
    // Listed classes were already entered before the module callbacks run, so this only reports
    // whether the row has a wrapper.
    if (listed >= 0)
        return kEngineClasses[listed].hasWrapper;
    for (int i = 0; i < g_ModuleClassCount; ++i)
        if (g_ModuleClasses[i].classID == classID)
        {
            EnterModuleClass(i);
            return true;
        }
    return false;
}

int InstallModuleEngineClass(const ModuleEngineClass& moduleClass)
{
    if (IndexOfClass(moduleClass.classID) >= 0 || g_ModuleClassCount >= kMaxModuleEngineClasses)
        return -1;
    g_ModuleClasses[g_ModuleClassCount++] = moduleClass;
    return moduleClass.classID;
}

int InstallEngineClassImplementation(int classID, const EngineClassImplementation& implementation)
{
    const int index = IndexOfClass(classID);
    if (index < 0)
        return -1;
    // A later call for the same ID replaces the earlier record. For a row without a wrapper only
    // the factory and size are used.
    g_Implementations[index] = implementation;
    return classID;
}

void RegisterEngineClasses()
{
    for (int i = 0; i < kEngineClassCount; ++i)
    {
        if (!kEngineClasses[i].hasWrapper)
            continue;
        const EngineClassImplementation& implementation = g_Implementations[i];
        RegisterClassCallbacks(kEngineClasses[i].classID, kRegisterFunctions[i], implementation.initialize,
                               implementation.postInitialize, implementation.cleanup);
    }
    // Must come before the module callbacks, which may enter classes; flags left from an earlier
    // pass would make this one skip them.
    for (bool& entered : g_ModuleClassEntered)
        entered = false;
    RunModuleClassCallbacks();
    // Enters the classes nobody claimed. A claimed class is left to RegisterModuleEngineClass, and
    // stays out of this pass if that is not called for it.
    for (int i = 0; i < g_ModuleClassCount; ++i)
        if (!IsClaimed(g_ModuleClasses[i].classID))
            EnterModuleClass(i);
}
