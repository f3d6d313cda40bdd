#pragma once

#include <vector>

#include "core/EditorExtension.h"

// Two small classes registered by the test environment under IDs no engine class uses, so the
// object model can be driven without the subsystems that own the real classes.
class TestObject : public EditorExtension
{
public:
    static constexpr int kClassID = 200;

    TestObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    ~TestObject() override;

    int GetClassID() const override { return kClassID; }

    // Instance IDs of the TestObjects destroyed so far, in order.
    static std::vector<int>& DestroyedIDs();
    // Class IDs whose callbacks ran, in order, per pass.
    static std::vector<int>& InitializedClasses();
    static std::vector<int>& PostInitializedClasses();
    static std::vector<int>& CleanedUpClasses();
};

class DerivedTestObject : public TestObject
{
public:
    static constexpr int kClassID = 201;

    DerivedTestObject(MemoryLabel label, ObjectCreationMode mode) : TestObject(label, mode) {}

    int GetClassID() const override { return kClassID; }
};
