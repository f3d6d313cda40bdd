// The crowd: corners around a wall, job slicing and its determinism, avoidance between members,
// arrival, coincident members, busy off-mesh links, the request queue and corridor rules.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/JobScheduler.h"
#include "foundation/tests/ConsoleCapture.h"
#include "navigation/crowd/CrowdSystem.h"
#include "navigation/crowd/VelocitySampler.h"
#include "navigation/tests/CrowdTestSupport.h"

namespace
{
// Each Crowd test steps time by this fixed amount, so a loop of 600 updates covers ten simulated
// seconds.
constexpr float kDt = 1.0f / 60.0f;

// Ignores y, so height differences from the ramp or from snapping don't count towards arrival or
// overlap.
float Dist2D(const float* a, const float* b) { return std::hypot(a[0] - b[0], a[2] - b[2]); }

// The scheduler the crowd's job phases use while the override lives.
struct SchedulerOverride
{
    // The setter is static, so the override is shared state and not bound to one crowd. Declare
    // this object before the crowd that should use it.
    explicit SchedulerOverride(JobScheduler* s) { dtCrowdSystem::SetJobSchedulerOverride(s); }
    // Resets to null and not to an earlier override, so two of these must not be nested: the inner
    // one's end would also cancel the outer one.
    ~SchedulerOverride() { dtCrowdSystem::SetJobSchedulerOverride(nullptr); }
};

// Two islands of 4 × 6 cells (x 0-3 and 8-11) joined by one off-mesh link from (3.5, 2.5) to (8.5, 2.5).
NavBakeGrid IslandsGrid()
{
    // One 12-cell tile holds both islands, so the link starts and ends in the same tile.
    NavBakeGrid g = FlatGrid(12, 6, 12);
    // Cells with x 4 to 7 are left out across the full depth, a gap of four units that can be
    // crossed over the link alone. The 12 in the index is the number of cells along x.
    for (int z = 0; z < 6; ++z)
        for (int x = 4; x < 8; ++x)
            g.area[x + z * 12] = -1;
    NavBakeOffMesh link;
    const float start[3] = {3.5f, 0.0f, 2.5f}, end[3] = {8.5f, 0.0f, 2.5f};
    std::memcpy(link.start, start, sizeof(start));
    std::memcpy(link.end, end, sizeof(end));
    link.radius = 0.5f;
    g.offMesh.push_back(link);
    return g;
}
}  // namespace

TEST(Crowd, CornersFromAGoRoundTheWallCornerToB)
{
    CrowdOnMesh c(LWallGrid());
    const int a = c.Add(kPointA);
    c.MoveTo(a, kPointB);
    // One update has to be enough to answer the route request, start the member walking and
    // compute its corners, since all of these are checked straight afterwards.
    c.crowd->Update(kDt, nullptr);
    const dtCrowdMember& m = c.Member(a);
    ASSERT_EQ(kDtMemberWalking, m.state);
    ASSERT_EQ(2, m.cornerCount);
    // A plain turning point carries no flags; the last corner is marked as the end of the route.
    EXPECT_EQ(0, m.cornerFlags[0]);
    EXPECT_EQ(kDtCornerEnd, m.cornerFlags[1]);
    // The heights are compared too. They are those of the baked mesh, 0.1 * x - 0.1, which gives
    // 0.4 at C (x 5) and 0.45 at B (x 5.5).
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(kCornerC[k], m.cornerPoints[k], 1e-5f) << k;
        EXPECT_NEAR(kPointB[k], m.cornerPoints[3 + k], 1e-5f) << k;
    }
    // The first step's velocity already heads for C.
    const float to[2] = {kCornerC[0] - m.pos[0], kCornerC[2] - m.pos[2]};
    const float v = std::hypot(m.velocity[0], m.velocity[2]);
    // Must hold before the next check, which divides by v.
    ASSERT_GT(v, 0.0f);
    // The left side is the cosine of the angle between the velocity and the direction to C;
    // 0.99999 allows about a quarter of a degree.
    EXPECT_GE((to[0] * m.velocity[0] + to[1] * m.velocity[2]) / (v * std::hypot(to[0], to[1])), 0.99999f);
}

TEST(Crowd, WalksFromAToBWithoutEnteringTheWallAndStays)
{
    CrowdOnMesh c(LWallGrid());
    const int a = c.Add(kPointA);
    c.MoveTo(a, kPointB);
    for (int frame = 0; frame < 600; ++frame)
    {
        c.crowd->Update(kDt, nullptr);
        const float* p = c.Member(a).pos;
        // InLWall shrinks the wall by a small margin, so grazing its edge at corner C does not
        // count as entering it.
        ASSERT_FALSE(InLWall(p[0], p[2])) << "frame " << frame << " at " << p[0] << ", " << p[2];
    }
    const dtCrowdMember& m = c.Member(a);
    // Exact equality is intended: the member must end on the goal's own x and z, not circle it or
    // stop just short.
    EXPECT_EQ(kPointB[0], m.pos[0]);
    EXPECT_EQ(kPointB[2], m.pos[2]);
    EXPECT_NEAR(0.0f, c.crowd->GetRemainingDistance(a), 1e-4f);
}

TEST(Crowd, JobCountFollowsMembersAndWorkers)
{
    // The rows fit one job per full fifty members, with a minimum of one and a ceiling that
    // depends on the workers. 149 members still make two jobs; 2000 would make forty, but get 16
    // with seven workers and 12 with two.
    const struct
    {
        int members, workers, jobs;
    } cases[] = {{49, 7, 1}, {50, 0, 1}, {100, 3, 2}, {149, 3, 2}, {500, 7, 10}, {2000, 7, 16}, {2000, 2, 12}};
    for (const auto& k : cases)
        EXPECT_EQ(k.jobs, dtCrowdJobCount(k.members, k.workers)) << k.members << " members, " << k.workers << " workers";
}

namespace
{
// 100 members of radius 0.3 on a 20 × 20 field, each walking to the mirror of its start.
void RunField(JobScheduler* scheduler, int members, int updates, std::vector<float>& state, int* jobs, int* largest)
{
    // Declared before the crowd, so it is destroyed after it and the crowd keeps the same
    // scheduler for its whole life.
    SchedulerOverride use(scheduler);
    // The initial capacity is 8, yet callers ask for up to 100 members, so the adds below also
    // rely on the crowd accepting more than it was set up for.
    CrowdOnMesh c(FlatGrid(20, 20, 5), 8);
    std::vector<int> slots;
    for (int i = 0; i < members; ++i)
    {
        // Rows of ten, 1.9 apart: member 0 stands at (1, 1) and member 99 at (18.1, 18.1), so
        // members of radius 0.3 start well clear of each other.
        const float pos[3] = {1.0f + (float)(i % 10) * 1.9f, 0.0f, 1.0f + (float)(i / 10) * 1.9f};
        slots.push_back(c.Add(pos, MemberParams(0.3f)));
    }
    for (int i = 0; i < members; ++i)
    {
        const float* p = c.Member(slots[i]).pos;
        // Mirrors the start through the field's centre (10, 10), for example (1, 1) to (19, 19).
        // The routes therefore cross in the middle, where avoidance and collision handling affect
        // the result.
        const float target[3] = {20.0f - p[0], 0.0f, 20.0f - p[2]};
        c.MoveTo(slots[i], target);
    }
    for (int u = 0; u < updates; ++u)
        c.crowd->Update(kDt, nullptr);
    *jobs = c.crowd->GetLastJobCount();
    *largest = c.crowd->GetLastLargestJob();
    // Callers may pass a vector that still holds an earlier run.
    state.clear();
    for (int s : slots)
    {
        // Six floats per member, position then velocity, in the order the members were added, so
        // two runs can be compared byte by byte.
        const dtCrowdMember& m = c.Member(s);
        state.insert(state.end(), m.pos, m.pos + 3);
        state.insert(state.end(), m.velocity, m.velocity + 3);
    }
}
}  // namespace

TEST(Crowd, HundredMembersOnThreeWorkersRunTwoJobsOfFiftyAndMatchTheInlineRun)
{
    std::vector<float> inlineRun, threaded;
    int jobs = 0, largest = 0;
    // With no workers the crowd runs as a single job, which gives the reference result.
    JobScheduler none(0);
    RunField(&none, 100, 300, inlineRun, &jobs, &largest);
    EXPECT_EQ(1, jobs);
    JobScheduler three(3);
    RunField(&three, 100, 300, threaded, &jobs, &largest);
    EXPECT_EQ(2, jobs);
    EXPECT_EQ(50, largest);
    ASSERT_EQ(inlineRun.size(), threaded.size());
    // Comparing bytes allows no rounding difference. Over 300 updates, a result that depended on
    // which slice finished first would grow into a visible mismatch.
    EXPECT_EQ(0, std::memcmp(inlineRun.data(), threaded.data(), inlineRun.size() * sizeof(float)))
        << "the threaded run is bit-identical";
    // Overwrites the threaded result, so it has to come after the comparison. 49 is one short of a
    // full job of fifty.
    RunField(&three, 49, 2, threaded, &jobs, &largest);
    EXPECT_EQ(1, jobs) << "49 members run as one job";
}

TEST(Crowd, WithoutAFreeJobGroupThePhasesRunInline)
{
    std::vector<float> inlineRun, crowded;
    int jobs = 0, largest = 0;
    JobScheduler none(0);
    RunField(&none, 100, 30, inlineRun, &jobs, &largest);
    JobScheduler three(3);
    int groups[JobScheduler::kGroupCount];
    // Takes every job group the scheduler has, so the crowd cannot get one for its phases.
    for (int& g : groups)
        g = three.BeginGroup(1);
    {
        ConsoleCapture capture;
        RunField(&three, 100, 30, crowded, &jobs, &largest);
        // Proves that the run really met the shortage; without this check the test could pass with
        // groups still free.
        EXPECT_GT(capture.CountContaining("JobScheduler: too many job groups"), 0u);
    }
    // The groups are given back after the run and not before, so they stay taken throughout it.
    for (int g : groups)
        three.WaitForGroup(g);
    // The members are still cut into two slices although no group was free, unlike the run without
    // workers, which uses one.
    EXPECT_EQ(2, jobs);
    ASSERT_EQ(inlineRun.size(), crowded.size());
    EXPECT_EQ(0, std::memcmp(inlineRun.data(), crowded.data(), inlineRun.size() * sizeof(float)))
        << "every phase still ran, slice by slice";
}

TEST(Crowd, CrossingMembersBothArriveWithoutOverlapping)
{
    CrowdOnMesh c(FlatGrid(12, 12, 6));
    // Both starts lie 4.5 from the crossing point (6, 6) and both members have the same speed, so
    // without avoidance they would meet there at the same moment.
    const float startA[3] = {1.5f, 0, 6.0f}, goalA[3] = {10.5f, 0, 6.0f};
    const float startB[3] = {6.0f, 0, 1.5f}, goalB[3] = {6.0f, 0, 10.5f};
    const int a = c.Add(startA), b = c.Add(startB);
    c.MoveTo(a, goalA);
    c.MoveTo(b, goalB);
    float closest = 1e9f;
    for (int u = 0; u < 600; ++u)
    {
        c.crowd->Update(kDt, nullptr);
        closest = std::fmin(closest, Dist2D(c.Member(a).pos, c.Member(b).pos));
    }
    // The two radii of 0.5 add up to 1.0; a brief overlap of 0.05 is tolerated.
    EXPECT_GE(closest, 1.0f - 0.05f);
    EXPECT_LT(Dist2D(c.Member(a).pos, goalA), 1e-3f);
    EXPECT_LT(Dist2D(c.Member(b).pos, goalB), 1e-3f);
}

TEST(Crowd, ALoneMemberKeepsItsDesiredVelocity)
{
    CrowdOnMesh c(FlatGrid(12, 12, 6));
    const float start[3] = {3.0f, 0, 6.0f}, goal[3] = {9.0f, 0, 6.0f};
    const int a = c.Add(start);
    c.MoveTo(a, goal);
    for (int u = 0; u < 20; ++u)
    {
        c.crowd->Update(kDt, nullptr);
        const dtCrowdMember& m = c.Member(a);
        // With no neighbour, and the field's border three or more units away, there is nothing to
        // avoid, so the desired velocity must come through bit for bit.
        EXPECT_EQ(0, std::memcmp(m.newVelocity, m.desiredVelocity, sizeof(m.newVelocity))) << "update " << u;
    }
}

TEST(VelocitySampler, DefaultParametersEvaluateAtMostSixtySixCandidates)
{
    dtSamplerParams params;
    dtDefaultSamplerParams(&params);
    dtVelocitySampler sampler;
    const float pos[3] = {0, 0, 0}, vel[3] = {1, 0, 0}, desired[3] = {2, 0, 0};
    float out[3];
    // The return value is the number of candidates evaluated. With no obstacle added it is 0, and
    // the desired velocity is copied out unchanged.
    EXPECT_EQ(0, sampler.SampleAdaptive(pos, 0.5f, 2.0f, vel, desired, out, params)) << "nothing to avoid";
    EXPECT_EQ(0, std::memcmp(out, desired, sizeof(out)));
    const float other[3] = {2, 0, 0.2f}, still[3] = {0, 0, 0};
    // The circle's centre is about 2 ahead and both radii are 0.5, which leaves a gap of about 1
    // in the direction of travel.
    sampler.AddCircle(other, 0.5f, 0.5f, still, still);
    const int n = sampler.SampleAdaptive(pos, 0.5f, 2.0f, vel, desired, out, params);
    EXPECT_GE(n, 22);
    EXPECT_LE(n, 66);
    // The chosen velocity may not exceed the maximum speed of 2, apart from a little rounding.
    EXPECT_LE(out[0] * out[0] + out[2] * out[2], (2.0f + 0.001f) * (2.0f + 0.001f));
    EXPECT_LT(out[0], 2.0f) << "it slows down or turns before the circle ahead";
}

TEST(VelocitySampler, AVelocityIntoATouchedWallGetsTheLargestImpactPenalty)
{
    dtSamplerParams params;
    dtDefaultSamplerParams(&params);
    dtVelocitySampler sampler;
    const float p[3] = {-1, 0, 0}, q[3] = {1, 0, 0};
    // The wall runs along x through the member's own position, so the distance to it is zero.
    sampler.AddSegment(p, q);
    const float pos[3] = {0, 0, 0}, still[3] = {0, 0, 0};
    // EvaluateSample is called directly here, without SampleAdaptive, so the test has to do the
    // preparation itself, after the segment is added.
    sampler.Prepare(pos, still, 1.0f, params);
    const float into[3] = {0, 0, 1}, away[3] = {0, 0, -1};
    // Impact time 0 costs impact weight / 0.1; moving off costs no impact beyond the horizon's 1 / 1.1.
    EXPECT_NEAR(0.2f + 0.1f + 10.0f, sampler.EvaluateSample(into, pos, 0.5f, still, still), 1e-4f);
    // Both totals fit weight / (impact time + 0.1): 1 / 0.1 = 10 for time 0 and 1 / 1.1, about
    // 0.91, for time 1. The 0.2 and 0.1 are the same for both samples, which differ in direction
    // but not in length.
    EXPECT_NEAR(0.2f + 0.1f + 1.0f / 1.1f, sampler.EvaluateSample(away, pos, 0.5f, still, still), 1e-4f);
}

TEST(Crowd, CoincidentMembersPartSidewaysBySlotIndex)
{
    dtCrowdMember members[2];
    // Fields not set below are zero. The cast to void* keeps compilers from warning about clearing
    // a class type bytewise.
    std::memset((void*)members, 0, sizeof(members));
    const int active[2] = {0, 1};
    for (int i = 0; i < 2; ++i)
    {
        members[i].params = MemberParams();
        members[i].pos[0] = 2.0f;
        members[i].pos[2] = 3.0f;
        // Both want to go along +x, so sideways means along z.
        members[i].desiredVelocity[0] = 1.0f;
        members[i].state = kDtMemberWalking;
        members[i].neighbourCount = 1;
        // Each member lists the other as its neighbour: 0 names 1 and 1 names 0.
        members[i].neighbours[0].index = 1 - i;
    }
    dtCrowdJobContext ctx = {};
    ctx.members = members;
    ctx.activeMembers = active;
    ctx.activeMemberCount = 2;
    // Runs the collision phase alone, with both members in one slice. At distance zero there is no
    // direction to push in, so the slot index has to break the tie; otherwise both could move the
    // same way and stay together.
    dtResolveCollisions(dtCrowdSlice{members, nullptr, active, 2}, ctx);
    EXPECT_LT(members[0].pos[2], 3.0f) << "the lower slot goes to -z";
    EXPECT_GT(members[1].pos[2], 3.0f) << "the higher slot goes to +z";
    EXPECT_EQ(2.0f, members[0].pos[0]);
    EXPECT_EQ(2.0f, members[1].pos[0]);
}

TEST(Crowd, TheSecondMemberAtABusyLinkWaitsAndTheTraversalEndsAtTheLinkEnd)
{
    CrowdOnMesh c(IslandsGrid());
    // The first member starts 0.7 from the link's start and the second 1.5, so the first gets
    // there earlier and takes the link.
    const float first[3] = {2.8f, 0, 2.5f}, second[3] = {2.3f, 0, 1.6f}, goal[3] = {10.5f, 0, 2.5f};
    const int a = c.Add(first, MemberParams(0.3f)), b = c.Add(second, MemberParams(0.3f));
    c.MoveTo(a, goal);
    c.MoveTo(b, goal);
    bool waited = false, ended = false;
    float linkEnd[3] = {0, 0, 0};
    for (int u = 0; u < 600; ++u)
    {
        // Read before the update and compared with the state after it, which catches the very
        // update in which the traversal ends.
        const bool onLink = c.Member(a).state == kDtMemberOnLink;
        // Copied while the traversal is still running, so the check below does not depend on what
        // the record holds once it is over.
        if (onLink)
            std::memcpy(linkEnd, c.crowd->GetTraversal(a).end, sizeof(linkEnd));
        c.crowd->Update(kDt, nullptr);
        if (c.Member(a).state == kDtMemberOnLink && c.Member(b).state == kDtMemberWaiting)
            waited = true;
        if (onLink && c.Member(a).state != kDtMemberOnLink && !ended)
        {
            ended = true;
            EXPECT_EQ(0, std::memcmp(linkEnd, c.Member(a).pos, sizeof(linkEnd))) << "it stands on the link's end";
            EXPECT_EQ(kDtMemberWalking, c.Member(a).state);
        }
    }
    EXPECT_TRUE(waited) << "the second member waited while the first crossed";
    EXPECT_TRUE(ended);
    // Both members share one goal and their radii add up to 0.6, so they cannot both stand on it;
    // hence the wider tolerance.
    EXPECT_LT(Dist2D(c.Member(a).pos, goal), 0.7f);
    EXPECT_GT(c.Member(b).pos[0], 8.0f) << "the second crossed after the first";
}

TEST(Crowd, RemovingATraversingMemberFreesItsLink)
{
    CrowdOnMesh c(IslandsGrid());
    const float first[3] = {2.8f, 0, 2.5f}, goal[3] = {10.5f, 0, 2.5f};
    int a = c.Add(first, MemberParams(0.3f));
    c.MoveTo(a, goal);
    dtPolyReference link = 0;
    // Stops at the first update that shows a link, so the member is removed in the middle of its
    // crossing.
    for (int u = 0; u < 120 && !link; ++u)
    {
        c.crowd->Update(kDt, nullptr);
        link = c.crowd->GetTraversal(a).link;
    }
    ASSERT_NE(0u, link);
    EXPECT_TRUE(c.crowd->IsLinkBusy(link));
    c.crowd->RemoveMember(&a);
    EXPECT_EQ(-1, a);
    // A link left busy would keep later members waiting for someone who no longer exists.
    EXPECT_FALSE(c.crowd->IsLinkBusy(link));
}

TEST(Crowd, AMemberFarFromTheMeshIsNotAddedAndTheNextAddTakesTheLowestFreeSlot)
{
    CrowdOnMesh c(FlatGrid(4, 4, 4));
    const float far[3] = {100, 0, 100}, near[3] = {1, 0, 1};
    // Starts at neither -1 nor a slot expected here, so the check shows that the failed add wrote
    // to it.
    int slot = 7;
    EXPECT_EQ(0, c.crowd->AddMember(&slot, far, MemberParams()));
    EXPECT_EQ(-1, slot);
    // The failed add used up no slot, so this one gets 0 and the next gets 1.
    EXPECT_EQ(0, c.Add(near));
    EXPECT_EQ(1, c.Add(near));
}

TEST(Crowd, ANinthRequestWaitsForTheQueueAndIsRetried)
{
    CrowdOnMesh c(FlatGrid(16, 16, 8), 16);
    std::vector<int> slots;
    for (int i = 0; i < 9; ++i)
    {
        const float pos[3] = {0.5f + (float)i * 1.5f, 0, 0.5f};
        slots.push_back(c.Add(pos, MemberParams(0.3f)));
    }
    for (int s : slots)
    {
        const float goal[3] = {c.Member(s).pos[0], 0, 15.5f};
        c.MoveTo(s, goal);
    }
    // A budget of nothing: every queued search stays pending.
    dtCrowdSystem& crowd = *c.crowd;
    // The second argument is the search budget. At 0, where CrowdOnMesh passes 100, no search can
    // finish and free a queue slot for the ninth order.
    ASSERT_EQ(1, crowd.Init(16, 0)) << "re-initialised without members";
    // The mesh is set again after Init, in the same order as in CrowdOnMesh's constructor, before
    // any member is added.
    ASSERT_EQ(1, crowd.SetMesh(c.mesh.get(), 5.0f));
    slots.clear();
    for (int i = 0; i < 9; ++i)
    {
        const float pos[3] = {0.5f + (float)i * 1.5f, 0, 0.5f};
        slots.push_back(c.Add(pos, MemberParams(0.3f)));
        const float goal[3] = {pos[0], 0, 15.5f};
        c.MoveTo(slots.back(), goal);
    }
    crowd.Update(kDt, nullptr);
    int waiting = 0, wanted = 0;
    // Each comparison adds 0 or 1, so these are counts of orders in the two states.
    for (int i = 0; i < crowd.GetOrderCount(); ++i)
    {
        waiting += crowd.GetOrders()[i].state == kDtOrderWaitingForQueue;
        wanted += crowd.GetOrders()[i].state == kDtOrderPathWanted;
    }
    EXPECT_EQ(8, waiting);
    EXPECT_EQ(1, wanted) << "the ninth order is kept for the next update";
}

TEST(RouteRequestQueue, NinthRequestGetsNoHandleAndUnfetchedResultsGo)
{
    MeshPtr mesh = MeshFromGrid(FlatGrid(8, 8, 8));
    dtRouteRequestQueue queue;
    ASSERT_EQ(1, queue.Init(256, 4096, mesh.get()));
    dtMeshQuery* query = queue.GetQuery();
    dtAreaFilter filter;
    const float ext[3] = {1, 1, 1}, s[3] = {0.5f, 0, 0.5f}, e[3] = {7.5f, 0, 7.5f};
    float ns[3], ne[3];
    const dtPolyReference rs = query->FindClosestPoly(s, ext, &filter, ns), re = query->FindClosestPoly(e, ext, &filter, ne);
    uint32_t handles[9];
    // Handles count up from 1, which leaves 0 to mean that no slot was free.
    for (int i = 0; i < 9; ++i)
        handles[i] = queue.Request(rs, re, ns, ne, &filter);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ((uint32_t)(i + 1), handles[i]);
    EXPECT_EQ(0u, handles[8]);

    // A budget smaller than one search: the same slot goes on first, update after update.
    queue.Update(3);
    // The small budget goes entirely to the first request; the second has not been started, so its
    // status is still 0.
    EXPECT_NE(0, queue.GetStatus(handles[0]) & kDtInProgress);
    EXPECT_EQ(0, queue.GetStatus(handles[1]));

    // A queue of its own, so that this one request gets the whole budget and its lifetime can be
    // counted in updates.
    dtRouteRequestQueue single;
    ASSERT_EQ(1, single.Init(256, 4096, mesh.get()));
    const uint32_t h = single.Request(rs, re, ns, ne, &filter);
    // The loop ends with the update that completes the search, so the updates after it count from
    // there.
    for (int u = 0; u < 200 && !(single.GetStatus(h) & kDtSuccess); ++u)
        single.Update(3);
    ASSERT_NE(0, single.GetStatus(h) & kDtSuccess);
    single.Update(100);
    single.Update(100);
    EXPECT_NE(0, single.GetStatus(h) & kDtSuccess) << "kept for two further updates";
    single.Update(100);
    EXPECT_EQ(kDtFailure, single.GetStatus(h)) << "then dropped";
    dtPolyReference path[256];
    int count = 0, stamp = 0;
    EXPECT_EQ(kDtFailure, single.FetchResult(h, path, &count, &stamp, 256));
    // Handle 0 must be refused even by a queue that holds requests.
    EXPECT_EQ(kDtFailure, queue.FetchResult(0, path, &count, &stamp, 256));
}

TEST(PathCorridor, TwoPolygonsAreNeverTopologyOptimisedAndOtherRules)
{
    MeshPtr mesh = MeshFromGrid(FlatGrid(4, 1, 4));
    dtMeshQuery* query = dtCreateMeshQuery(mesh.get(), 64);
    dtAreaFilter filter;
    const float ext[3] = {1, 1, 1}, a[3] = {0.5f, 0, 0.5f}, b[3] = {1.5f, 0, 0.5f};
    float na[3], nb[3];
    const dtPolyReference ra = query->FindClosestPoly(a, ext, &filter, na), rb = query->FindClosestPoly(b, ext, &filter, nb);
    dtRouteCorridor corridor;
    corridor.Init();
    ASSERT_EQ(1, corridor.Allocate(mesh.get(), 256));
    // Puts the corridor on the first polygon at na; SetCorridor then supplies the path and target.
    corridor.Reset(ra, na);
    const dtPolyReference path[2] = {ra, rb};
    corridor.SetCorridor(nb, path, 2, false);
    EXPECT_EQ(0, corridor.OptimizeTopology(query, &filter));
    EXPECT_EQ(2, corridor.GetPathCount());

    // Moving to the same horizontal spot changes nothing, whatever the height.
    const float higher[3] = {na[0], na[1] + 5.0f, na[2]};
    corridor.MovePosition(higher, query, &filter);
    EXPECT_EQ(na[1], corridor.GetPos()[1]);
    // A link that is the corridor's last polygon cannot be moved over.
    float s[3], e[3];
    // rb is the second of two polygons, so there is none behind it to stand on after the crossing,
    // and the call returns 0.
    EXPECT_EQ(0, corridor.MoveOverLink(rb, s, e, query));
    // The refused move must not mark the corridor as stale; the stamp set next does.
    EXPECT_FALSE(corridor.IsStale());
    corridor.SetStamp(true);
    EXPECT_TRUE(corridor.IsStale());
    // The corridor and the query both use the mesh, so they are released here while it is still
    // alive.
    corridor.Release();
    dtDestroyMeshQuery(query);
}

TEST(PathCorridor, MergesKeepTheirEnds)
{
    // Start: the slide visited 5, 4, 1 from the old first polygon 5; the path was 5 6 7.
    dtPolyReference path[8] = {5, 6, 7};
    const dtPolyReference slide[3] = {6, 9, 10};
    // The last shared polygon is 6. What was visited after it goes in front in reverse order, 10
    // 9, and the path continues from 6; the old first polygon 5 is dropped.
    EXPECT_EQ(4, dtMergeCorridorStart(path, 3, 8, slide, 3));
    const dtPolyReference expectStart[4] = {10, 9, 6, 7};
    EXPECT_EQ(0, std::memcmp(path, expectStart, sizeof(expectStart)));
    // End: path 1 2 3, visited 2 8 9.
    dtPolyReference p2[8] = {1, 2, 3};
    const dtPolyReference end[3] = {2, 8, 9};
    // The shared polygon is 2. The path is kept up to it and the visited 8 9 follow, replacing 3.
    EXPECT_EQ(4, dtMergeCorridorEnd(p2, 3, 8, end, 3));
    const dtPolyReference expectEnd[4] = {1, 2, 8, 9};
    EXPECT_EQ(0, std::memcmp(p2, expectEnd, sizeof(expectEnd)));
    // Shortcut: path 1 2 3 4, ray visited 1 7 4.
    dtPolyReference p3[8] = {1, 2, 3, 4};
    const dtPolyReference ray[3] = {1, 7, 4};
    // The ray rejoins the path at 4, so its 7 replaces 2 3 and the path shrinks from four polygons
    // to three.
    EXPECT_EQ(3, dtMergeCorridorShortcut(p3, 4, 8, ray, 3));
    const dtPolyReference expectCut[3] = {1, 7, 4};
    EXPECT_EQ(0, std::memcmp(p3, expectCut, sizeof(expectCut)));
}
