#pragma once

#include <cstdint>
#include <vector>

#include "player/IPhysics.h"
#include "foundation/math/AABB.h"

// The interface slots through which the core reaches the optional modules. A module installs its
// interface object at registration and may clear it at shutdown; a getter answers null while its
// module is absent, and callers then skip the module's work. The 3D physics slot (GetIPhysics,
// SetIPhysics) is player/IPhysics.h's. Slots are written on the main thread during module
// registration and shutdown, outside the frames that read them. The objects stay their modules'.

class IAnimationStateNetworkProvider;
class IRaycast;
class ITerrainManager;
class AudioClip;
class AudioCustomFilter;
class AudioDownload;
class MonoBehaviour;
namespace FMOD
{
class DSP;
}

// The audio module's interface: the player loop, scripts and downloads reach audio and video
// textures through it; null while the module is absent. Main thread.
class IAudio
{
public:
    virtual ~IAudio() {}
    virtual void SetPause(bool pause) = 0;
    virtual void FixedUpdate() = 0;
    virtual void Update() = 0;
    virtual void StopVideoTextures() = 0;
    virtual void UpdateVideoTextures() = 0;
    virtual void PauseVideoTextures() = 0;
    // A registered clip streaming from (or loaded after) the download, or null (nothing registered).
    virtual AudioClip* CreateAudioClipFromWWW(AudioDownload& download, bool is3D, bool stream, int type) = 0;
    virtual AudioClip* CreateAudioClipOGGFromWWW(AudioDownload& download) = 0;
    virtual bool IsFormatSupportedByPlatform(const char* extension) = 0;
    virtual FMOD::DSP* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) = 0;
    virtual AudioCustomFilter* CreateAudioCustomFilter(MonoBehaviour* behaviour) = 0;
    virtual FMOD::DSP* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) = 0;
    virtual void SetBypassOnDSP(FMOD::DSP* dsp, bool bypass) = 0;
    virtual void AwakeFromLoadAudioManager(int awakeMode) = 0;
    // The mixer's voices playing now (the statistics' "voices"); 0 without a mixer.
    virtual int GetVoicesPlaying() = 0;
};
class IPhysics2D;
class IAnimation;

IAnimationStateNetworkProvider* GetIAnimationStateNetworkProvider();
void SetIAnimationStateNetworkProvider(IAnimationStateNetworkProvider* provider);
IRaycast* GetIRaycast();
void SetIRaycast(IRaycast* raycast);
ITerrainManager* GetITerrainManager();
void SetITerrainManager(ITerrainManager* manager);
IAudio* GetIAudio();
void SetIAudio(IAudio* audio);
// Nothing in the player reads the 2D physics slot.
void SetIPhysics2D(IPhysics2D* physics);
IAnimation* GetIAnimation();
void SetIAnimation(IAnimation* animation);

// One segment of a batch ray cast: identifier, start and end point (28 bytes).
struct RaycastSegment
{
    int32_t id;
    Vector3f start;
    Vector3f end;
};

// The hit of a segment in a batch: the segment's index in the input, the world point and normal,
// the instance IDs of the collider and of its rigid body (the collider's own without one).
struct RaycastSegmentHit
{
    int32_t index;
    Vector3f point;
    Vector3f normal;
    int32_t colliderInstanceID;
    int32_t rigidbodyInstanceID;
};

// The physics module's ray casts for engine code outside physics (particle collision, flares);
// null while the module is absent. RaycastBatch may be called from job threads.
class IRaycast
{
public:
    virtual ~IRaycast() {}
    // The nearest non-trigger hit of every segment (zero-length segments none), appended to hits
    // in segment order; layerMask selects layers, staticOnly static colliders only. Returns the
    // number of hits appended.
    virtual int RaycastBatch(const RaycastSegment* segments, int count, std::vector<RaycastSegmentHit>& hits,
                             int layerMask, bool staticOnly) = 0;
    // The closest hit of a ray (unit direction) within maxDistance: point, normal and the IDs
    // (index 0). False on a miss.
    virtual bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, int layerMask,
                         RaycastSegmentHit& hit) = 0;
};

struct RaycastBounds
{
    Vector3f min;
    Vector3f max;
};

// The min/max box of every start and end point; with no segments min is +infinity and max
// -infinity on every axis.
RaycastBounds RaycastBatchBounds(const RaycastSegment* segments, int count);
// True when the segment's box overlaps (or touches) one of the `count` boxes; false for 0 boxes.
bool RaycastSegmentHitsAnyBounds(const RaycastSegment& segment, const AABB* boxes, int count);
