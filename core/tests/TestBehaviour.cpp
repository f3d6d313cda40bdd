/*
 * Puts the test class into the class registry at most once: RegisterClass looks the ID up first
 * and adds a callback only when nothing is found.
 */
#include "core/tests/TestBehaviour.h"

namespace
{
void RegisterTestBehaviour()
{
    RegisterObjectClass(TestBehaviour::kClassID, Behaviour::kClassID, "TestBehaviour", sizeof(TestBehaviour),
                        &ProduceObject<TestBehaviour>, false);
}
}

void TestBehaviour::RegisterClass()
{
    if (FindObjectClass(kClassID) == nullptr)
        RegisterClassCallbacks(kClassID, &RegisterTestBehaviour, nullptr, nullptr, nullptr);
}
