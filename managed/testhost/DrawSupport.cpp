// Test natives that draw (QuarnEngine.Tests.Native): one frame of every camera into the host's
// 64 x 64 headless surface, written as test-frames/<name>.png under the build folder, and pixels
// of that frame read back. The screen cameras' window is the 64 x 64 surface for the frame and the
// 640 x 960 screen again afterwards.
#include <cstring>

#include "render/camera/CameraManager.h"
#include "render/camera/RendererScene.h"
#include "scripting/CommonScriptingClasses.h"
#include "scripting/InternalCalls.h"
#include "scripting/ScriptingBridge.h"
#include "scripting/ScriptingManager.h"
#include "gfx/tests/TestFrames.h"

namespace
{
constexpr int kFrameSize = 64;
TestFrame g_Frame;

bool Native_RenderFrame(ScriptingStringPtr name)
{
    CameraManager* cameras = GetCameraManagerPtr();
    if (cameras == nullptr)
        return false;
    const Rectf screen = cameras->GetWindowRect();
    cameras->SetWindowRect(Rectf(0.0f, 0.0f, (float)kFrameSize, (float)kFrameSize));
    GetRendererScene().NotifyBecameInvisible();
    RenderManager::UpdateAllRenderers();
    cameras->RenderOffscreenCameras();
    cameras->RenderCameras();
    GetRendererScene().ClearFrameList();
    g_Frame = ReadTestFrame(kFrameSize, kFrameSize);
    cameras->SetWindowRect(screen);
    return !WriteTestFrame(g_Frame, ScriptingStringToUTF8(name).c_str()).empty();
}

// Red, green, blue of the last frame's pixel (x from the left, y from the bottom); empty outside.
ScriptingArrayPtr Native_ReadPixel(int x, int y)
{
    ScriptingClassPtr int32 = GetScriptingManager().GetCommonClasses().int32;
    if (x < 0 || y < 0 || x >= g_Frame.width || y >= g_Frame.height)
        return CreateScriptingArray(int32, 0);
    const unsigned char* p = g_Frame.At(x, y);
    const int values[3] = {p[0], p[1], p[2]};
    ScriptingArrayPtr array = CreateScriptingArray(int32, 3);
    std::memcpy(GetScriptingArrayElementAddress(array, 0, 4), values, sizeof(values));
    return array;
}
}

void RegisterDrawTestSupportBindings()
{
    RegisterInternalCall("QuarnEngine.Tests.Native::RenderFrame", &Native_RenderFrame);
    RegisterInternalCall("QuarnEngine.Tests.Native::ReadPixel", &Native_ReadPixel);
}
