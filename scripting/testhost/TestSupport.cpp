#include "scripting/testhost/TestSupport.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/Log.h"
#include "player/TimeManager.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingManager.h"

namespace
{
std::vector<std::string>* g_Captured = nullptr;

int CaptureConsole(int type, const char* format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? (size_t)length : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    g_Captured->push_back(text);
    return 0;
}

// Everything printed from now on (log lines and plain prints) is kept instead of shown.
void Native_BeginLogCapture()
{
    if (g_Captured == nullptr)
        g_Captured = new std::vector<std::string>();
    g_Captured->clear();
    SetConsolePrintHook(&CaptureConsole);
}

// Ends the capture; the printed texts in order. A logged message reads
// "<message>\n \n(Filename: <file> Line: <line>)\n\n".
ScriptingArrayPtr Native_EndLogCapture()
{
    SetConsolePrintHook(nullptr);
    const size_t count = g_Captured != nullptr ? g_Captured->size() : 0;
    ScriptingArrayPtr texts = CreateScriptingArray(GetScriptingManager().GetCommonClasses().string, count);
    for (size_t i = 0; i < count; ++i)
        SetScriptingArrayElement(texts, i, AsScriptingObject(CreateScriptingString((*g_Captured)[i].c_str())));
    if (g_Captured != nullptr)
        g_Captured->clear();
    return texts;
}

// One frame of the frame clock (TimeManager::Update).
void Native_UpdateTime()
{
    GetTimeManager().Update();
}
}

void RegisterTestSupportBindings()
{
    RegisterInternalCall("QuarnEngine.Tests.Native::BeginLogCapture", &Native_BeginLogCapture);
    RegisterInternalCall("QuarnEngine.Tests.Native::EndLogCapture", &Native_EndLogCapture);
    RegisterInternalCall("QuarnEngine.Tests.Native::UpdateTime", &Native_UpdateTime);
}
