#pragma once

// Crowds over baked grids: the navigation level's ramp with its L wall, open flat fields and two
// islands joined by an off-mesh link.
#include "navigation/crowd/CrowdSystem.h"
#include "navigation/tests/NavTestSupport.h"

#include <memory>

// The navigation level's mesh: 8 × 8 unit cells in 2 × 2 tiles over the ramp (height 0.1 per unit
// of x), baked 0.1 below it, with an L wall: cells x 4 for z 1 to 5 and z 5 for x 5 and 6. A member
// going from A to B turns once, at the wall's lower right corner C.
inline NavBakeGrid LWallGrid()
{
    NavBakeGrid g = FlatGrid(8, 8, 4);
    g.height = [](float x, float) { return 0.1f * x - 0.1f; };
    const int wall[][2] = {{4, 1}, {4, 2}, {4, 3}, {4, 4}, {4, 5}, {5, 5}, {6, 5}};
    for (const auto& c : wall)
        g.area[c[0] + c[1] * g.cellsX] = -1;
    return g;
}
inline bool InLWall(float x, float z, float margin = 1e-3f)
{
    return (x > 4 + margin && x < 5 - margin && z > 1 + margin && z < 6 - margin) ||
           (x > 4 + margin && x < 7 - margin && z > 5 + margin && z < 6 - margin);
}
constexpr float kPointA[3] = {1.5f, 0.05f, 0.7f};
constexpr float kPointB[3] = {5.5f, 0.45f, 3.5f};
constexpr float kCornerC[3] = {5.0f, 0.4f, 1.0f};

inline dtMemberParams MemberParams(float radius = 0.5f, float speed = 3.5f, float acceleration = 8.0f)
{
    dtMemberParams p = {};
    p.radius = radius;
    p.height = 2.0f;
    p.maxAcceleration = acceleration;
    p.maxSpeed = speed;
    p.priority = 49;
    p.updateFlags = kDtMemberAvoidance | kDtMemberAutoTraverse | kDtMemberBraking;
    p.samplerQuality = 4;
    p.includeMask = 0xFFFFFFFFu;
    return p;
}

// A crowd on a mesh it shares ownership of.
struct CrowdOnMesh
{
    MeshPtr mesh;
    std::unique_ptr<dtCrowdSystem> crowd;

    explicit CrowdOnMesh(const NavBakeGrid& grid, int capacity = 4) : mesh(MeshFromGrid(grid)), crowd(new dtCrowdSystem())
    {
        EXPECT_EQ(1, crowd->Init(capacity, 100));
        EXPECT_EQ(1, crowd->SetMesh(mesh.get(), 10.0f * 0.5f));
    }
    ~CrowdOnMesh() { crowd.reset(); }

    int Add(const float* pos, const dtMemberParams& params = MemberParams())
    {
        int slot = -1;
        EXPECT_EQ(1, crowd->AddMember(&slot, pos, params));
        return slot;
    }
    // A move order to the point snapped onto the mesh.
    void MoveTo(int slot, const float* pos)
    {
        float snapped[3];
        const dtPolyReference ref =
            crowd->GetQuery()->FindClosestPoly(pos, crowd->GetExtents(), crowd->GetMemberFilter(slot), snapped);
        ASSERT_NE(0u, ref);
        ASSERT_EQ(1, crowd->RequestMoveTarget(slot, ref, snapped));
    }
    const dtCrowdMember& Member(int slot) const { return *crowd->GetMember(slot); }
};
