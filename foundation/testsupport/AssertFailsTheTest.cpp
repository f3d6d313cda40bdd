// In a test executable a failed QUARN_ASSERT fails the running test (or, outside a test, the
// whole run) instead of aborting the process: the handler is installed before main.
#include <gtest/gtest.h>

#include "foundation/Log.h"

namespace
{
void FailTheRunningTest(const char* condition, const char* file, int line)
{
    ADD_FAILURE_AT(file, line) << "Assertion failed: " << condition;
}

const bool g_Installed = [] {
    SetAssertHandler(&FailTheRunningTest);
    return true;
}();
}
