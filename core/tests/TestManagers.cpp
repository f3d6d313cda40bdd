/*
 * Installs a TestManager factory for each listed class ID during static initialisation, because
 * filling s_Installed calls Install once per entry; the managers made this way share one awake
 * record.
 */
#include "core/tests/TestManagers.h"

#include "core/EngineClasses.h"

std::vector<std::pair<int, int>>& TestManagerAwakes()
{
    // Created on the first call, so it is usable however early in static initialisation that
    // comes. Entries stay until a caller clears them.
    static std::vector<std::pair<int, int>> awakes;
    return awakes;
}

namespace
{
template <int ID, class Base>
int Install()
{
    typedef TestManager<ID, Base> T;
    // The int result matters only as an array element, which is what makes the call run.
    return InstallEngineClassImplementation(ID, EngineClassImplementation{&ProduceObject<T>, sizeof(T), nullptr, nullptr, nullptr});
}

// Every manager slot's class except the ones core itself implements (tags 78, delayed calls 98).
const int s_Installed[] = {
    Install<129, GlobalGameManager>(), Install<13, GlobalGameManager>(),  Install<11, GlobalGameManager>(),
    Install<94, GlobalGameManager>(),  Install<116, GlobalGameManager>(), Install<30, GlobalGameManager>(),
    Install<5, GlobalGameManager>(),   Install<55, GlobalGameManager>(),  Install<141, GlobalGameManager>(),
    Install<47, GlobalGameManager>(),  Install<147, GlobalGameManager>(), Install<155, GlobalGameManager>(),
    Install<126, GlobalGameManager>(), Install<19, GlobalGameManager>(),  Install<29, LevelGameManager>(),
    Install<104, LevelGameManager>(),  Install<127, LevelGameManager>(),  Install<157, LevelGameManager>(),
    Install<196, LevelGameManager>(),
};
}
