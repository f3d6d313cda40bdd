#pragma once

// What the player loop needs of the rendering subsystems, which sit above the player: the cameras'
// render walks and the renderer scene's per-frame steps (installed by the renderers' class
// initialisation), and the temporary render-texture pool's clean-up (installed by the textures).
// The loop skips a null entry. Main thread; written during class initialisation.
struct PlayerRenderHooks
{
    // Early in a rendering frame: renderers that left every camera's view get "OnBecameInvisible".
    void (*notifyBecameInvisible)() = nullptr;
    // After the late update and audio: queued renderers refresh their scene registration.
    void (*updateAllRenderers)() = nullptr;
    // Right after it, while the device is in a valid state: the visible skinned renderers are
    // skinned.
    void (*updateAllSkinnedMeshes)() = nullptr;
    // In the render step: the texture cameras, then the screen cameras.
    void (*renderOffscreenCameras)() = nullptr;
    void (*renderCameras)() = nullptr;
    // At the very end of every frame: the global one-frame renderers go.
    void (*clearFrameList)() = nullptr;
    // Once per frame: temporary render textures unused for more than maxAge frames are destroyed.
    void (*releaseUnusedRenderTextures)(int maxAge) = nullptr;
};
PlayerRenderHooks& GetPlayerRenderHooks();
