// Natives of QuarnEngine.QuarnLogWriter: console writes of scripts into the engine console.
#include "foundation/Log.h"
#include "scripting/InternalCalls.h"

namespace
{
// Any thread. Printed unchanged, without a line end; null prints nothing.
void QuarnLogWriter_WriteStringToQuarnLog(ScriptingStringPtr text)
{
    if (text == nullptr)
        return;
    PrintConsole("%s", ScriptingStringToUTF8(text).c_str());
}
}

void RegisterQuarnLogWriterBindings()
{
    RegisterInternalCall("QuarnEngine.QuarnLogWriter::WriteStringToQuarnLog", &QuarnLogWriter_WriteStringToQuarnLog);
}
