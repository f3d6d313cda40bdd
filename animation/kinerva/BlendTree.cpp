/*
 * Turns the parameters of a blend tree into a weighted list of clips. EvaluateBlendTree resets the
 * output and runs the node pass, which starts with weight 1 at the root, asks ComputeChildWeights
 * to split each blend node's weight among its children, and emits the clip nodes that end up above
 * zero. The split is done by one of four schemes, one over thresholds and three over 2D positions.
 * The two freeform schemes rely on pair tables laid out as ComputeBlend2dPairs fills them. Node
 * weights, child weights and points live in the caller's workspace, which is overwritten by each
 * evaluation.
 */
#include <algorithm>
#include <cmath>

#include "animation/kinerva/ControllerRuntime.h"

namespace kinerva
{
namespace
{
constexpr float kPi = 3.14159265358979323846f;

bool AtOrigin(const Vector2f& p) { return p.x == 0 && p.y == 0; }
float Length(const Vector2f& p) { return std::sqrt(p.x * p.x + p.y * p.y); }

// The float parameter of the tree input named by id; 0 when the tree has no such parameter.
float ReadParameter(const BlendTreeConstant& tree, const BlendTreeInput* input, uint32_t id)
{
    const ValueArrayConstant* constant = tree.m_BlendEventArrayConstant.Get();
    if (input == nullptr || input->m_BlendValueArray == nullptr)
        return 0;
    const int32_t at = FindValueIndex(constant, id);
    if (at < 0)
        return 0;
    // The lookup gives the position in the value description; m_Index there is the slot among the
    // floats, which is checked before it is used.
    const uint32_t slot = constant->m_ValueArray[(uint32_t)at].m_Index;
    const ValueArray& values = *input->m_BlendValueArray;
    return slot < values.m_Float.m_Count ? values.m_Float[slot] : 0.0f;
}

// How far child i holds against child j: 1 with the input at i, 0 with it at j. It projects the
// input's offset from i onto the vector from i to j, in a space of angle and scaled magnitude. For
// i at (1,0), j at (0,1) and an input of length 1 halfway between them, v is (pi/2, 0) and a is
// pi/4, which gives 0.5.
float FreeformDirectionalPairWeight(const Blend2dDataConstant& data, const Vector2f* points, uint32_t i, uint32_t j,
                                    const Vector2f& q)
{
    const uint32_t n = data.m_ChildPositionArray.m_Count;
    Vector2f v = data.m_ChildPairVectorArray[j * n + i];
    const float k = data.m_ChildPairAvgMagInvArray[j * n + i];
    float a = points[i].x;
    const float b = points[i].y * k;
    // A child or input at the origin has no direction, so its stored angle of 0 means nothing.
    // These cases replace the angle terms before the projection.
    if (AtOrigin(data.m_ChildPositionArray[i]))
        v.x = points[j].x;
    else if (AtOrigin(data.m_ChildPositionArray[j]))
        v.x = a;
    else if (v.x == 0)
        a = 0;
    else if (AtOrigin(q))
        a = v.x;
    return 1 - (v.x * a + v.y * b) / (v.x * v.x + v.y * v.y);
}
}  // namespace

// Linear blend between the two thresholds around x. The thresholds must be in ascending order, for
// both the clamp and the search depend on it.
void Blend1dWeights(const Blend1dDataConstant& data, float* weights, float x)
{
    const uint32_t n = data.m_ChildThresholdArray.m_Count;
    if (n == 0)
        return;
    const float* t = data.m_ChildThresholdArray.m_Data.Get();
    // Clamping makes an x beyond either end play the end child alone, and ensures the search below
    // finds a threshold not less than x.
    x = std::min(std::max(x, t[0]), t[n - 1]);
    std::fill(weights, weights + n, 0.0f);
    uint32_t j = 0;
    while (j + 1 < n && t[j] < x)
        ++j;
    // After the clamp, j is 0 when x equals the first threshold, or when x is NaN and no
    // comparison holds. Thresholds 0, 1, 1, 2 with x = 1 stop at j = 1, and children 1 and 2 get
    // 0.5 each.
    if (t[j] == x || j == 0)
    {
        // Every child on this threshold shares the whole weight.
        uint32_t first = j, last = j;
        while (first > 0 && t[first - 1] == t[j])
            --first;
        while (last + 1 < n && t[last + 1] == t[j])
            ++last;
        const float share = 1.0f / (float)(last - first + 1);
        for (uint32_t i = first; i <= last; ++i)
            weights[i] = share;
        return;
    }
    // Here t[j - 1] < x < t[j], so the divisor is above zero. Thresholds 0 and 1 with x = 0.25
    // give weights 0.75 and 0.25.
    const float upper = (x - t[j - 1]) / (t[j] - t[j - 1]);
    weights[j] = upper;
    weights[j - 1] = 1 - upper;
}

// Finds the nearest child direction on either side of the input and writes the input as a mix of
// those two positions. What the pair leaves over goes to the child at the origin or, without one,
// to all children evenly.
void BlendSimpleDirectionalWeights(const Blend2dDataConstant& data, float* weights, float x, float y)
{
    const uint32_t n = data.m_ChildPositionArray.m_Count;
    if (n == 0 || weights == nullptr)
        return;
    std::fill(weights, weights + n, 0.0f);
    if (n == 1)
    {
        weights[0] = 1;
        return;
    }
    const Vector2f* p = data.m_ChildPositionArray.m_Data.Get();
    if (x == 0 && y == 0)
    {
        for (uint32_t i = 0; i < n; ++i)
            if (AtOrigin(p[i]))
            {
                weights[i] = 1;
                return;
            }
        std::fill(weights, weights + n, 1.0f / (float)n);
        return;
    }
    int32_t centre = -1, sideA = -1, sideB = -1;
    float bestA = -100000, bestB = -100000;
    for (uint32_t i = 0; i < n; ++i)
    {
        if (AtOrigin(p[i]))
        {
            // A second child at the origin ends the search before any weight is set, so all of
            // them stay 0.
            if (centre != -1)
                return;
            centre = (int32_t)i;
            continue;
        }
        const float length = Length(p[i]);
        const Vector2f u(p[i].x / length, p[i].y / length);
        // The sign of the cross product tells on which side of the child's direction the input
        // lies, with a child exactly in line counted to side A. The dot product ranks the children
        // within a side, larger being closer in angle.
        const float cross = u.x * y - u.y * x;
        const float dot = u.x * x + u.y * y;
        if (cross <= 0)
        {
            if (dot > bestA)
            {
                bestA = dot;
                sideA = (int32_t)i;
            }
        }
        else if (dot > bestB)
        {
            bestB = dot;
            sideB = (int32_t)i;
        }
    }
    // Stays 1 when one side has no child, so the whole weight then goes to the centre or is spread
    // evenly.
    float h = 1;
    if (sideA != -1 && sideB != -1)
    {
        const Vector2f A = p[sideA], B = p[sideB];
        const float det = A.y * B.x - A.x * B.y;
        float wA, wB;
        if (det == 0)
        {
            // Parallel sides: the pair's share goes to the side facing the input more, as far as
            // the input reaches along it.
            const bool towardA = bestA >= bestB;
            const float reach = std::min(1.0f, std::max(0.0f, (towardA ? bestA : bestB) / Length(towardA ? A : B)));
            wA = towardA ? reach : 0;
            wB = towardA ? 0 : reach;
        }
        else
        {
            // Solves wA * A + wB * B = (x, y). With A = (0,1), B = (1,0) and input (0.25, 0.5), wA
            // is 0.5, wB is 0.25 and h is 0.25.
            wA = (B.x * y - B.y * x) / det;
            wB = (A.y * x - A.x * y) / det;
        }
        h = 1 - wA - wB;
        // The input lies beyond the line through A and B. The sum is above 1 here, so dividing by
        // it is defined; input (1,1) in the example above gives 1 and 1, scaled to 0.5 each.
        if (h < 0)
        {
            const float sum = wA + wB;
            wA /= sum;
            wB /= sum;
            h = 0;
        }
        else if (h > 1)
        {
            h = 1;
            wA = wB = 0;
        }
        weights[sideA] = wA;
        weights[sideB] = wB;
    }
    if (centre != -1)
        weights[centre] = h;
    else
        for (uint32_t i = 0; i < n; ++i)
            weights[i] += h / (float)n;
}

// Weighs each child by its tightest pair weight among its neighbours, then scales the weights to a
// sum of 1. points is scratch for at least one entry per child.
void BlendFreeformDirectionalWeights(const Blend2dDataConstant& data, float* weights, Vector2f* points, float x,
                                     float y)
{
    const uint32_t n = data.m_ChildPositionArray.m_Count;
    if (n == 0 || weights == nullptr || points == nullptr)
        return;
    const Vector2f q(x, y);
    const float qLength = Length(q);
    const Vector2f* p = data.m_ChildPositionArray.m_Data.Get();
    // This pass must finish before the weights are computed, because the pair weight also reads
    // the point of child j. Each point holds the signed angle from the child to the input and the
    // difference of their lengths.
    for (uint32_t i = 0; i < n; ++i)
    {
        const float r = qLength - data.m_ChildMagnitudeArray[i];
        if (AtOrigin(q) || AtOrigin(p[i]))
        {
            points[i] = Vector2f(0, r);
            continue;
        }
        // Rounding can push the quotient slightly past 1, where acos would return NaN.
        const float cosine = std::min(1.0f, std::max(-1.0f, (p[i].x * x + p[i].y * y) / (Length(p[i]) * qLength)));
        float a = std::acos(cosine);
        if (p[i].x * y - p[i].y * x < 0)
            a = -a;
        points[i] = Vector2f(a, r);
    }
    float sum = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        float w = 1 - std::fabs(points[i].x) / kPi;
        for (uint32_t j : data.m_ChildNeighborListArray[i].m_NeighborArray)
        {
            if (j == i)
                continue;
            const float h = FreeformDirectionalPairWeight(data, points, i, j, q);
            // Written as a negation so that NaN counts as zero too: two children at one place give
            // 0 / 0 in the pair weight.
            if (!(h > 0))
            {
                w = 0;
                break;
            }
            w = std::min(w, h);
        }
        weights[i] = w;
        sum += w;
    }
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = sum > 0 ? weights[i] / sum : 1.0f / (float)n;
}

// Same scheme as the directional version, but with plain offsets, so direction and length have no
// separate role. With child i at (0,0), j at (2,0) and the input at (0.5,0), k is 0.25 and h is 1
// - 0.25 * 2 * 0.5 = 0.75.
void BlendFreeformCartesianWeights(const Blend2dDataConstant& data, float* weights, Vector2f* points, float x,
                                   float y)
{
    const uint32_t n = data.m_ChildPositionArray.m_Count;
    if (n == 0 || weights == nullptr || points == nullptr)
        return;
    for (uint32_t i = 0; i < n; ++i)
        points[i] = Vector2f(x, y) - data.m_ChildPositionArray[i];
    float sum = 0;
    for (uint32_t i = 0; i < n; ++i)
    {
        float w = 1;
        for (uint32_t j : data.m_ChildNeighborListArray[i].m_NeighborArray)
        {
            if (j == i)
                continue;
            const Vector2f v = data.m_ChildPairVectorArray[j * n + i];
            const float k = data.m_ChildPairAvgMagInvArray[j * n + i];
            const float h = 1 - k * (v.x * points[i].x + v.y * points[i].y);
            if (h < 0)
            {
                w = 0;
                break;
            }
            w = std::min(w, h);
        }
        weights[i] = w;
        sum += w;
    }
    // Children at one place can zero each other; they then share evenly.
    for (uint32_t i = 0; i < n; ++i)
        weights[i] = sum > 0 ? weights[i] / sum : 1.0f / (float)n;
}

// Fills the tables the freeform schemes read. Entry j * count + i describes the step from child i
// to child j, and the readers use the same index, so the order of the two must not be swapped on
// one side alone.
void ComputeBlend2dPairs(uint32_t blendType, const Vector2f* positions, uint32_t count, float* magnitudes,
                         Vector2f* pairVectors, float* pairAvgMagInv)
{
    for (uint32_t i = 0; i < count; ++i)
        magnitudes[i] = Length(positions[i]);
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t j = 0; j < count; ++j)
        {
            const uint32_t at = j * count + i;
            if (blendType == kBlendFreeformCartesian2d)
            {
                const Vector2f v = positions[j] - positions[i];
                const float squared = v.x * v.x + v.y * v.y;
                pairVectors[at] = v;
                // Two children at one place get 0, which makes their h 1, so neither limits the
                // other.
                pairAvgMagInv[at] = squared > 0 ? 1.0f / squared : 0.0f;
                continue;
            }
            const Vector2f a = positions[i], b = positions[j];
            const float angle = AtOrigin(a) || AtOrigin(b) ? 0.0f : std::atan2(a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y);
            const float mean = (magnitudes[i] + magnitudes[j]) * 0.5f;
            // The length difference is taken relative to the pair's mean length: lengths 1 and 3
            // have mean 2 and give 1. A mean of 0 means both are at the origin, and 1 avoids the
            // division.
            const float inverse = mean > 0 ? 1.0f / mean : 1.0f;
            pairVectors[at] = Vector2f(angle, (magnitudes[j] - magnitudes[i]) * inverse);
            pairAvgMagInv[at] = inverse;
        }
}

// A node without its blend data, or with another blend type, leaves weights as they were; the
// caller has zeroed them for that reason.
void ComputeChildWeights(const BlendTreeNodeConstant& node, BlendTreeWorkspace& workspace, float* weights, float x,
                         float y)
{
    switch (node.m_BlendType)
    {
        case kBlend1d:
            if (const Blend1dDataConstant* data = node.m_Blend1dData.Get())
                Blend1dWeights(*data, weights, x);
            break;
        case kBlendSimpleDirectional2d:
            if (const Blend2dDataConstant* data = node.m_Blend2dData.Get())
                BlendSimpleDirectionalWeights(*data, weights, x, y);
            break;
        case kBlendFreeformDirectional2d:
            if (const Blend2dDataConstant* data = node.m_Blend2dData.Get())
                BlendFreeformDirectionalWeights(*data, weights, workspace.m_PointScratch, x, y);
            break;
        case kBlendFreeformCartesian2d:
            if (const Blend2dDataConstant* data = node.m_Blend2dData.Get())
                BlendFreeformCartesianWeights(*data, weights, workspace.m_PointScratch, x, y);
            break;
        default: break;
    }
}

// Walks the nodes in array order and returns how many leaves it wrote. A node's weight has to be
// set before its turn comes, so children must stand after their parent in the array. The duration
// is added to, which is why EvaluateBlendTree clears it first.
uint32_t EvaluateBlendTreeNodes(const BlendTreeConstant& tree, const BlendTreeInput* input,
                                const BlendTreeMemory& memory, BlendTreeOutput& output, BlendTreeWorkspace& workspace)
{
    const uint32_t nodes = tree.m_NodeArray.m_Count;
    if (nodes == 0 || workspace.m_NodeWeights == nullptr || workspace.m_ChildWeights == nullptr)
        return 0;
    std::fill(workspace.m_NodeWeights, workspace.m_NodeWeights + nodes, 0.0f);
    workspace.m_NodeWeights[0] = 1;
    uint32_t leaf = 0, written = 0;
    for (uint32_t j = 0; j < nodes; ++j)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[j];
        if (node.m_ClipID == kNoClip)
        {
            const uint32_t children = node.m_ChildIndices.m_Count;
            if (children == 0)
                continue;
            const float x = ReadParameter(tree, input, node.m_BlendEventID);
            const float y = node.m_BlendType == kBlend1d ? 0.0f : ReadParameter(tree, input, node.m_BlendEventYID);
            std::fill(workspace.m_ChildWeights, workspace.m_ChildWeights + children, 0.0f);
            ComputeChildWeights(node, workspace, workspace.m_ChildWeights, x, y);
            for (uint32_t c = 0; c < children; ++c)
            {
                const uint32_t child = node.m_ChildIndices[c];
                // Weights multiply down the tree: a child with 0.4 under a node with 0.5 ends at
                // 0.2.
                if (child < nodes)
                    workspace.m_NodeWeights[child] = workspace.m_ChildWeights[c] * workspace.m_NodeWeights[j];
            }
            continue;
        }
        const float w = workspace.m_NodeWeights[j];
        if (w > 0 && written < output.m_Capacity)
        {
            const float length = leaf < memory.m_NodeCount ? memory.m_NodeDurationArray.Get()[leaf] : 0.0f;
            // The sign of m_Duration selects direction: a clip of length 2 with -0.5 gives s = -1,
            // so it plays reversed and adds 1 * w to the duration.
            const float s = length * node.m_Duration;
            BlendTreeNodeOutput& out = output.m_Leaves[written++];
            out.m_Weight = w;
            out.m_ID = node.m_ClipID;
            out.m_Reverse = s < 0;
            out.m_CycleOffset = node.m_CycleOffset;
            out.m_Mirror = node.m_Mirror;
            output.m_Duration += std::fabs(s) * w;
        }
        // Counts clip nodes of zero weight too, because the duration array has an entry per clip
        // node, while written counts just the emitted ones.
        ++leaf;
    }
    return written;
}

void EvaluateBlendTree(const BlendTreeConstant& tree, const BlendTreeInput* input, const BlendTreeMemory& memory,
                       BlendTreeOutput& output, BlendTreeWorkspace& workspace)
{
    // Leaves are written from the front without gaps, so the first entry still holding kNoClip
    // marks the end of the list.
    for (uint32_t i = 0; i < output.m_Capacity; ++i)
        output.m_Leaves[i].m_ID = kNoClip;
    output.m_Duration = 0;
    // With no leaf written the duration would stay 0; it is set to 1 instead.
    if (tree.m_NodeArray.m_Count == 0 || EvaluateBlendTreeNodes(tree, input, memory, output, workspace) == 0)
        output.m_Duration = 1;
}
}  // namespace kinerva
