#pragma once

#include <cstdint>
#include <typeinfo>

// Stands for the platform object runtime's adding of methods to a class at run time: a method is
// a plain function of (receiver, one integer argument) → integer, entered under a selector name
// for one exact class (no inheritance: the class is the receiver's dynamic type). The type
// encoding is kept as given. Main thread only; entries live for the process.
using HostMethodImp = intptr_t (*)(void* self, intptr_t argument);

// Adds the method unless the class has one under the selector already; true when it was added.
bool HostClassAddMethod(const std::type_info& cls, const char* selector, HostMethodImp imp, const char* types);
// The method of the class under the selector, or null.
HostMethodImp HostClassGetMethod(const std::type_info& cls, const char* selector);
// The type encoding given when the method was added, or null.
const char* HostClassGetMethodTypes(const std::type_info& cls, const char* selector);
