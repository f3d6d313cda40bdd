#pragma once

#include "navigation/crowd/PathCorridor.h"

// The records of the crowd: member parameters and state, the nearby-wall cache, the neighbour
// grid, sampler parameter sets, move orders, moving obstacles and link traversals.

// The wall segments around a member, nearest first (at most 8), and where they were collected.
struct dtNearbyWalls
{
    enum
    {
        kMaxSegments = 8,
    };
    float centre[3];
    struct Segment
    {
        float start[3];
        float end[3];
        float distSq;
    } segments[kMaxSegments];
    int count;

    void Reset();
    void Insert(float distSq, const float* segment);
    void Update(dtPolyReference ref, const float* pos, float range, const dtMeshQuery* query,
                const dtAreaFilter* filter);
};

// A spatial hash of the rectangles members and obstacles sweep in the next two velocity lengths.
class dtNeighbourGrid
{
public:
    dtNeighbourGrid();
    ~dtNeighbourGrid();
    dtNeighbourGrid(const dtNeighbourGrid&) = delete;
    dtNeighbourGrid& operator=(const dtNeighbourGrid&) = delete;

    int Init(int maxItems);
    void Clear(float cellSizeX, float cellSizeZ);
    void AddItem(uint16_t id, float minX, float minZ, float maxX, float maxZ);
    int QueryItems(float minX, float minZ, float maxX, float maxZ, uint16_t* ids, int maxIds, int flags) const;
    int GetItemCount() const { return m_Count; }
    int GetCapacity() const { return m_Capacity; }

private:
    struct Item
    {
        uint16_t id;
        uint16_t next;
        int16_t x;
        int16_t y;
    };
    int Bucket(int x, int y) const
    {
        return (int)(((uint32_t)x * 73856093u ^ (uint32_t)y * 19349663u) & (uint32_t)(m_BucketCount - 1));
    }
    void Release();

    float m_InvX = 1.0f, m_InvZ = 1.0f;
    Item* m_Pool = nullptr;
    int m_Capacity = 0;
    int m_Count = 0;
    uint16_t* m_Buckets = nullptr;
    int m_BucketCount = 0;
    int m_MinX, m_MinY, m_MaxX, m_MaxY;
};
dtNeighbourGrid* dtCreateNeighbourGrid();
void dtDestroyNeighbourGrid(dtNeighbourGrid* grid);

struct dtSamplerParams
{
    float velocityBias;
    float desiredWeight;
    float currentWeight;
    float sideWeight;
    float impactWeight;
    float unused0;
    float horizon;
    uint8_t unused1;
    uint8_t divisions;
    uint8_t rings;
    uint8_t depth;
};
static_assert(sizeof(dtSamplerParams) == 32, "sampler parameter set layout");
void dtDefaultSamplerParams(dtSamplerParams* params);

enum
{
    kDtMemberAvoidance = 1,
    kDtMemberAutoTraverse = 2,
    kDtMemberBraking = 4,
};

struct dtMemberParams
{
    float radius;
    float height;
    float maxAcceleration;
    float maxSpeed;
    int32_t priority;  // lower is more important
    uint8_t updateFlags;
    uint8_t samplerQuality;
    uint8_t unused[2];
    uint32_t includeMask;
};

enum
{
    kDtCornerStart = 1,
    kDtCornerEnd = 2,
    kDtCornerOffMesh = 4,
};

enum dtMemberState
{
    kDtMemberIdle = 0,
    kDtMemberWalking = 1,
    kDtMemberOnLink = 2,
    kDtMemberWaiting = 3,
};

struct dtCrowdNeighbour
{
    int32_t index;  // into the active members, or past them into the active obstacles
    float time;
};

struct dtCrowdMember
{
    enum
    {
        kMaxNeighbours = 8,
        kMaxCorners = 4,
    };
    dtRouteCorridor corridor;
    dtNearbyWalls walls;
    dtMemberParams params;
    dtCrowdNeighbour neighbours[kMaxNeighbours];
    int neighbourCount;  // the next free slot while the slot is free
    dtPolyReference cornerRefs[kMaxCorners];
    float cornerPoints[kMaxCorners * 3];
    uint8_t cornerFlags[kMaxCorners];
    int cornerCount;
    float pos[3];
    float displacement[3];
    float desiredVelocity[3];
    float velocity[3];
    float newVelocity[3];
    float actualVelocity[3];  // the position before integration, then the measured velocity
    float remainingDistance;
    float topologyTime;
    float desiredSpeed;
    uint8_t state;
    uint8_t active;
    uint8_t stopped;
    uint8_t arriving;
    uint8_t hasOrder;
};

enum dtMoveOrderState
{
    kDtOrderFailed = 0,
    kDtOrderDone = 1,
    kDtOrderPathWanted = 2,
    kDtOrderWaitingForQueue = 3,
    kDtOrderAdjustWanted = 4,
};

struct dtMoveOrder
{
    enum
    {
        kMaxPath = 32,
    };
    uint8_t state;
    int32_t slot;
    dtPolyReference targetRef;
    float targetPos[3];
    uint32_t handle;
    dtPolyReference adjustRef;
    float adjustPos[3];
    dtPolyReference path[kMaxPath];
    int32_t pathCount;
};

struct dtMovingObstacle
{
    float pos[3];
    float velocity[3];
    float radius;
    float height;
};

struct dtLinkTraversal
{
    float begin[3];
    float start[3];
    float end[3];
    dtPolyReference link;  // 0: not traversing
    float elapsed;
    float length;
};

struct dtBusyLinkSet
{
    dtPolyReference* links = nullptr;
    int capacity = 0;
    int count = 0;
};

// What the job phases read.
struct dtCrowdJobContext
{
    const dtSamplerParams* samplerParams;
    const dtNeighbourGrid* grid;
    const dtAreaFilter* filters;
    dtCrowdMember* members;
    const dtMovingObstacle* obstacles;
    const int* activeMembers;
    const int* activeObstacles;
    int activeMemberCount;
    int activeObstacleCount;
};

// One job's share of the active members.
struct dtCrowdSlice
{
    dtCrowdMember* members;
    dtLinkTraversal* traversals;
    const int* active;
    int count;
};

// The rectangle a circle sweeps from pos to pos + 2 velocity.
void dtMotionBounds(const float* pos, const float* velocity, float radius, float* rect);

// The phases; each runs over one slice of active members (or all of them, on the calling thread).
void dtUpdateNeighboursAndWalls(const dtCrowdSlice& slice, const dtCrowdJobContext& ctx, dtMeshQuery* query);
void dtFindMemberNeighbours(dtCrowdMember& member, int selfIndex, const dtCrowdJobContext& ctx);
void dtMaintainCorridors(const dtCrowdSlice& slice, const dtCrowdJobContext& ctx, dtMeshQuery* query);
void dtCheckCorridorValid(dtCrowdMember& member, const dtAreaFilter* filter, const dtMeshQuery* query);
// Steering direction, speed and arrival braking; the separation from neighbours comes after it
// for all members, so that every member separates from the others' positions after arrival.
void dtComputeDesiredVelocities(const dtCrowdSlice& slice, const dtCrowdJobContext& ctx, float dt);
void dtApplySeparation(const dtCrowdSlice& slice, const dtCrowdJobContext& ctx);
float dtDistanceToGoal(const dtCrowdMember& member, float range);
void dtIntegrateMembers(const dtCrowdSlice& slice, float dt);
void dtResolveCollisions(const dtCrowdSlice& slice, const dtCrowdJobContext& ctx);
void dtFinishMovement(const dtCrowdSlice& slice, const dtCrowdJobContext& ctx, dtMeshQuery* query, float dt);
float dtRemainingPathLength(const float* pos, int cornerCount, const uint8_t* cornerFlags, const float* cornerPoints,
                            const dtCrowdMember& member);
class dtVelocitySampler;
void dtPlanAvoidance(const dtCrowdSlice& slice, const dtCrowdJobContext& ctx, dtVelocitySampler* sampler);
