/*
 * Checks the weights of 1D and 2D blends on their own, then whole blend trees that turn a
 * parameter into weighted leaves and a duration. The 2D cases go through Blend2d, which
 * precomputes the pair and neighbour data that the weight functions read. The tree test builds its
 * constants in an arena by hand, creates memory, input, output and workspace for them, and
 * evaluates the same tree with changed parameter values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "animation/kinerva/tests/ControllerTestSupport.h"

using namespace kinerva;
using namespace kinerva_test;

namespace
{
// 2D data for children at the given points, with every other child as a neighbour.
struct Blend2d
{
    // Must stay the first member: members are initialised in order of declaration, and data refers
    // to a record allocated from this arena.
    memory::ChainedAllocator arena;
    std::vector<Vector2f> positions;
    Blend2dDataConstant& data;

    Blend2d(uint32_t type, std::vector<Vector2f> points)
        : positions(std::move(points)), data(*NewRecord<Blend2dDataConstant>(arena))
    {
        const uint32_t n = (uint32_t)positions.size();
        // One magnitude per child, but a pair entry for every ordered pair: 5 children give 25
        // pair vectors and 25 inverses.
        std::vector<float> magnitudes(n), inverses(n * n);
        std::vector<Vector2f> pairs(n * n);
        // The pair data depends on the type, so Weights has to be called with the type that was
        // given here.
        ComputeBlend2dPairs(type, positions.data(), n, magnitudes.data(), pairs.data(), inverses.data());
        FillArray(arena, data.m_ChildPositionArray, positions);
        FillArray(arena, data.m_ChildMagnitudeArray, magnitudes);
        FillArray(arena, data.m_ChildPairVectorArray, pairs);
        FillArray(arena, data.m_ChildPairAvgMagInvArray, inverses);
        // First puts n empty lists into the arena. The loop then fills them where they lie,
        // because their offsets are relative to their own place.
        FillArray(arena, data.m_ChildNeighborListArray, std::vector<MotionNeighborList>(n));
        for (uint32_t i = 0; i < n; ++i)
        {
            // With 3 children, child 1 gets the list 0, 2. Listing all the others means no child's
            // influence is left out through a missing neighbour.
            std::vector<uint32_t> others;
            for (uint32_t j = 0; j < n; ++j)
                if (j != i)
                    others.push_back(j);
            FillArray(arena, data.m_ChildNeighborListArray[i].m_NeighborArray, others);
        }
    }
    std::vector<float> Weights(uint32_t type, float x, float y)
    {
        // Starts at -1, which is no valid weight: an entry that a weight function fails to write
        // is caught by ExpectWeights or by the lower bound in Sum.
        std::vector<float> w(positions.size(), -1.0f);
        // The freeform kinds need working space of one vector per child; the simple directional
        // kind has no use for it.
        std::vector<Vector2f> scratch(positions.size());
        if (type == kBlendSimpleDirectional2d)
            BlendSimpleDirectionalWeights(data, w.data(), x, y);
        else if (type == kBlendFreeformDirectional2d)
            BlendFreeformDirectionalWeights(data, w.data(), scratch.data(), x, y);
        else
            BlendFreeformCartesianWeights(data, w.data(), scratch.data(), x, y);
        return w;
    }
};

void ExpectWeights(const std::vector<float>& expected, const std::vector<float>& actual, const char* what)
{
    // A failed ASSERT leaves this helper, not the calling test. It keeps the loop from reading
    // past the shorter vector.
    ASSERT_EQ(expected.size(), actual.size()) << what;
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], actual[i], 1e-5f) << what << " child " << i;
}

// Adds up the weights and checks on the way that each one is finite and not negative beyond
// rounding. It returns a value, so it can use EXPECT but not ASSERT, which needs a void function.
float Sum(const std::vector<float>& w)
{
    float s = 0;
    for (float v : w)
    {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_GE(v, -1e-6f);
        s += v;
    }
    return s;
}
}  // namespace

// Between two thresholds the weight is linear: 1.25 lies a quarter of the way from 1 to 2, giving
// 0.75 and 0.25. Beyond the ends the input is clamped. Children on the same threshold share evenly
// when the input is on it or clamped to it, but at 1.5 just the later of the two children at 1
// blends with the child at 2.
TEST(BlendTrees, OneDimensionalWeights)
{
    const struct
    {
        std::vector<float> thresholds;
        float x;
        std::vector<float> weights;
    } cases[] = {
        {{0, 1, 2}, 1.25f, {0, 0.75f, 0.25f}}, {{0, 1, 2}, -5, {1, 0, 0}},   {{0, 1, 2}, 7, {0, 0, 1}},
        {{0, 1, 2}, 1, {0, 1, 0}},             {{0, 1, 1, 2}, 1, {0, 0.5f, 0.5f, 0}},
        {{0, 1, 1, 2}, 1.5f, {0, 0, 0.5f, 0.5f}}, {{1, 1}, 0, {0.5f, 0.5f}},
    };
    for (const auto& c : cases)
    {
        memory::ChainedAllocator arena;
        Blend1dDataConstant& data = *NewRecord<Blend1dDataConstant>(arena);
        FillArray(arena, data.m_ChildThresholdArray, c.thresholds);
        std::vector<float> w(c.thresholds.size(), -1);
        Blend1dWeights(data, w.data(), c.x);
        ExpectWeights(c.weights, w, "1D");
    }
}

TEST(BlendTrees, TwoDimensionalWeights)
{
    Blend2d cross(kBlendSimpleDirectional2d, {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    // The input is 0.5 * (1, 0) + 0.5 * (0, 1), so the two sides take everything and the centre
    // child keeps 1 - 0.5 - 0.5 = 0.
    ExpectWeights({0, 0.5f, 0.5f, 0, 0}, cross.Weights(kBlendSimpleDirectional2d, 0.5f, 0.5f), "diagonal");
    // The child at (1, 0) takes 0.2 and the centre child the remaining 0.8.
    ExpectWeights({0.8f, 0.2f, 0, 0, 0}, cross.Weights(kBlendSimpleDirectional2d, 0.2f, 0), "on an axis");

    Blend2d ring(kBlendSimpleDirectional2d, {{1, 0}, {0, 1}, {-1, 0}});
    // The origin has no direction to choose a pair by and there is no centre child here, so the
    // three share evenly.
    ExpectWeights({1 / 3.0f, 1 / 3.0f, 1 / 3.0f}, ring.Weights(kBlendSimpleDirectional2d, 0, 0), "origin");

    // Opposite children make a pair with det 0: finite weights summing to 1.
    Blend2d opposite(kBlendSimpleDirectional2d, {{0, 1}, {0, -1}});
    for (uint32_t type : {kBlendSimpleDirectional2d, kBlendFreeformDirectional2d, kBlendFreeformCartesian2d})
    {
        Blend2d data(type, {{0, 1}, {0, -1}});
        EXPECT_NEAR(1.0f, Sum(data.Weights(type, 1, 0)), 1e-5f) << type;
    }
    // Going from child 0 at y = 1 to child 1 at y = -1, the input's y of -0.5 is 1.5 / 2 = 0.75 of
    // the way, which is child 1's weight.
    ExpectWeights({0.25f, 0.75f}, opposite.Weights(kBlendSimpleDirectional2d, 0.5f, -0.5f), "towards one side");

    // Freeform kinds give weights that sum to 1 over the plane, with the child under the input
    // taking everything.
    const std::vector<Vector2f> children = {{0, 0}, {1, 0}, {0, 1}, {-1, 0}, {0, -1}, {2, 2}};
    for (uint32_t type : {kBlendFreeformDirectional2d, kBlendFreeformCartesian2d})
    {
        Blend2d data(type, children);
        // The grid reaches past the outermost child at (2, 2), so inputs outside the children are
        // covered too. The uneven y step puts many inputs off the axes.
        for (float x = -2.5f; x <= 2.5f; x += 0.5f)
            for (float y = -2.5f; y <= 2.5f; y += 0.7f)
                EXPECT_NEAR(1.0f, Sum(data.Weights(type, x, y)), 1e-4f) << type << " " << x << "," << y;
        const std::vector<float> onChild = data.Weights(type, 1, 0);
        EXPECT_NEAR(1.0f, onChild[1], 1e-4f) << type;
    }

    // Children at one place zero each other: everyone shares evenly.
    Blend2d same(kBlendFreeformCartesian2d, {{1, 1}, {1, 1}});
    ExpectWeights({0.5f, 0.5f}, same.Weights(kBlendFreeformCartesian2d, 3, 3), "coincident cartesian");
    Blend2d sameDirection(kBlendFreeformDirectional2d, {{1, 1}, {1, 1}});
    ExpectWeights({0.5f, 0.5f}, sameDirection.Weights(kBlendFreeformDirectional2d, 3, 3), "coincident directional");
}

TEST(BlendTrees, TreesWeightLeavesAndCountThem)
{
    memory::ChainedAllocator arena;
    // Makes one node. The children are positions in the list later given to tree, not pointers, so
    // the order of that list matters. An inner node has kNoClip, a leaf has a clip and no
    // children.
    auto node = [&](uint32_t clip, std::vector<uint32_t> children, uint32_t type = kBlend1d) {
        BlendTreeNodeConstant* n = blob_detail::NewRecord<BlendTreeNodeConstant>(arena, 4);
        n->m_ClipID = clip;
        n->m_BlendType = type;
        n->m_Duration = 1;
        uint32_t* c = blob_detail::NewArray<uint32_t>(arena, (uint32_t)children.size(), 4);
        for (size_t i = 0; i < children.size(); ++i)
            c[i] = children[i];
        n->m_ChildIndices.m_Data.Set(c);
        n->m_ChildIndices.m_Count = (uint32_t)children.size();
        return n;
    };
    // Node 0 of the list is the root. The pointers are set in the arena array itself, as they hold
    // offsets from where they lie.
    auto tree = [&](std::vector<BlendTreeNodeConstant*> nodes) {
        BlendTreeConstant* t = blob_detail::NewRecord<BlendTreeConstant>(arena, 4);
        OffsetPtr<BlendTreeNodeConstant>* p =
            blob_detail::NewArray<OffsetPtr<BlendTreeNodeConstant>>(arena, (uint32_t)nodes.size(), 4);
        for (size_t i = 0; i < nodes.size(); ++i)
            p[i].Set(nodes[i]);
        t->m_NodeArray.m_Data.Set(p);
        t->m_NodeArray.m_Count = (uint32_t)nodes.size();
        return t;
    };

    // Children of 1, 3 and 2 leaves: a 1D root weights two neighbours (5), a 2D root all (6).
    for (uint32_t rootType : {kBlend1d, kBlendFreeformCartesian2d})
    {
        // Node 1 is a leaf, node 2 has leaves 3 to 5 and node 6 has leaves 7 and 8. Under a 1D
        // root the neighbouring pairs give 1 + 3 = 4 or 3 + 2 = 5, so the maximum is 5. Node 2 is
        // 2D and therefore counts all 3 of its leaves.
        BlendTreeConstant* t = tree({node(kNoClip, {1, 2, 6}, rootType), node(1, {}),
                                     node(kNoClip, {3, 4, 5}, kBlendFreeformCartesian2d), node(2, {}), node(3, {}),
                                     node(4, {}), node(kNoClip, {7, 8}), node(5, {}), node(6, {})});
        EXPECT_EQ(rootType == kBlend1d ? 5u : 6u, MaxSimultaneousLeaves(*t));
        EXPECT_EQ(6u, CountLeafNodes(*t));
    }

    // A 1D tree over a "Speed" parameter with a reversed leaf.
    BlendTreeNodeConstant* root = node(kNoClip, {1, 2});
    // Has to be the hash of the name in the parameter table below, since evaluation finds the
    // parameter by this ID.
    root->m_BlendEventID = HashName("Speed");
    Blend1dDataConstant* data = blob_detail::NewRecord<Blend1dDataConstant>(arena, 4);
    float* thresholds = blob_detail::NewArray<float>(arena, 2, 4);
    // The first threshold keeps the 0 of the new array, so the two children sit at 0 and 1.
    thresholds[1] = 1;
    data->m_ChildThresholdArray.m_Data.Set(thresholds);
    data->m_ChildThresholdArray.m_Count = 2;
    root->m_Blend1dData.Set(data);
    BlendTreeNodeConstant* backwards = node(11, {});
    // A negative duration marks the leaf as played backwards; it comes out as m_Reverse below.
    backwards->m_Duration = -1;
    BlendTreeConstant* t = tree({root, node(10, {}), backwards});
    t->m_BlendEventArrayConstant.Set(MakeParameters(arena, {{"Speed", kFloatType}}));

    memory::KinervaAllocator allocator;
    BlendTreeMemory* treeMemory = CreateBlendTreeMemory(*t, allocator);
    // One duration per leaf, in leaf order: 2 seconds for clip 10 and 4 for clip 11. The writes
    // below need both entries.
    ASSERT_EQ(2u, treeMemory->m_NodeCount);
    treeMemory->m_NodeDurationArray.Get()[0] = 2;
    treeMemory->m_NodeDurationArray.Get()[1] = 4;
    BlendTreeInput* input = CreateBlendTreeInput(*t, allocator);
    // Room for 4 leaves where the tree yields 2, so that the kNoClip entry which ends the list can
    // be checked.
    BlendTreeOutput* output = CreateBlendTreeOutput(4, allocator);
    BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(*t, allocator);
    input->m_BlendValueArray->m_Float[0] = 0.25f;
    EvaluateBlendTree(*t, input, *treeMemory, *output, *workspace);
    EXPECT_EQ(10u, output->m_Leaves[0].m_ID);
    EXPECT_FLOAT_EQ(0.75f, output->m_Leaves[0].m_Weight);
    EXPECT_EQ(11u, output->m_Leaves[1].m_ID);
    EXPECT_TRUE(output->m_Leaves[1].m_Reverse);
    EXPECT_EQ(kNoClip, output->m_Leaves[2].m_ID);
    // The duration is the weighted mean of the leaf durations: 1.5 + 1 = 2.5.
    EXPECT_FLOAT_EQ(0.75f * 2 + 0.25f * 4, output->m_Duration);

    // All weight on one side leaves one leaf; no nodes gives duration 1.
    input->m_BlendValueArray->m_Float[0] = -3;
    EvaluateBlendTree(*t, input, *treeMemory, *output, *workspace);
    // The value -3 is clamped to the first threshold, so the end mark moves up to entry 1 and must
    // replace clip 11 from the evaluation before.
    EXPECT_EQ(kNoClip, output->m_Leaves[1].m_ID);
    EXPECT_FLOAT_EQ(2.0f, output->m_Duration);
    BlendTreeConstant* none = tree({});
    EXPECT_EQ(0u, MaxSimultaneousLeaves(*none));
    // With no nodes there is no parameter to read, so a null input is accepted.
    EvaluateBlendTree(*none, nullptr, *treeMemory, *output, *workspace);
    EXPECT_EQ(1.0f, output->m_Duration);

    // A node with neither clip nor children is no leaf, so it gets no duration entry.
    BlendTreeMemory* leafless = CreateBlendTreeMemory(*tree({node(kNoClip, {})}), allocator);
    EXPECT_EQ(0u, leafless->m_NodeCount);
    EXPECT_TRUE(leafless->m_NodeDurationArray.IsNull());
    DestroyBlendTreeMemory(leafless, allocator);
    DestroyBlendTreeWorkspace(workspace, allocator);
    DestroyBlendTreeOutput(output, allocator);
    DestroyBlendTreeInput(input, allocator);
    DestroyBlendTreeMemory(treeMemory, allocator);
}
