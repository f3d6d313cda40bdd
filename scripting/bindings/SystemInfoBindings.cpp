// Natives of QuarnEngine.SystemInfo.
#include "gfx/gles20/GraphicsCaps.h"
#include "scripting/InternalCalls.h"

namespace
{
// The shader level the graphics device recorded when it started (its start value before that).
int SystemInfo_Get_Custom_PropGraphicsShaderLevel()
{
    return gGraphicsCaps.shaderCaps;
}
}

void RegisterSystemInfoBindings()
{
    RegisterInternalCall("QuarnEngine.SystemInfo::get_graphicsShaderLevel", &SystemInfo_Get_Custom_PropGraphicsShaderLevel);
}
