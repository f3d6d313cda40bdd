#pragma once

#include <cstdint>

class BaseRenderer;

// An index into the renderer scene's table; -1 when the renderer is not in the scene.
typedef int SceneHandle;
constexpr SceneHandle kInvalidSceneHandle = -1;

// One renderer's record in the renderer scene's table (and in the intermediate-renderer lists):
// what culling reads besides the world box, which lives in a parallel array.
struct SceneNode
{
    BaseRenderer* renderer = nullptr;  // null for a placeholder of a missing occlusion object
    int layer = 0;
    int staticOcclusionIndex = -1;  // -1 when not in the static occlusion data
    int lodGroup = 0;               // row of the LOD group manager (0: none)
    int lodIndexMask = 0;           // bit i: the renderer belongs to LOD i; 0: not LOD-controlled
    uint8_t hasWillRenderObject = 0;  // the game object has an "OnWillRenderObject" receiver
    uint8_t boundsDirty = 0;          // the handle is on the dirty list
    uint8_t pendingRemoval = 0;       // removed while the table was locked: culling skips it
    uint8_t spare = 0;
    int part = 0;  // the renderer's part the entry draws (BaseRenderer::GetPartBounds); 0 the whole
};
