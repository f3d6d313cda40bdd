#pragma once

#include "core/ClassRegistry.h"
#include "core/Object.h"

// Enters the class callbacks of the component-rule tests' stand-in classes (classes the player
// does not register, named as the rule table names them); called before RegisterAllClasses.
void RegisterComponentRuleTestClasses();

// Makes a manager through its class factory with a run-time instance ID, as the engine makes one
// that the main data does not hold; deletes it at scope end.
template <class T>
class ManagerFixture
{
public:
    ManagerFixture() : m_Object(static_cast<T*>(CreateObjectOfClass(T::kClassID, 0, kMemManager, kCreateObjectDefault))) {}
    ~ManagerFixture() { DeleteObject(m_Object); }
    ManagerFixture(const ManagerFixture&) = delete;
    ManagerFixture& operator=(const ManagerFixture&) = delete;

    T& operator*() const { return *m_Object; }
    T* operator->() const { return m_Object; }
    T* get() const { return m_Object; }

private:
    T* m_Object;
};
