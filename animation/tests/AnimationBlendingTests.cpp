/*
 * Builds small clips, hangs them on a game object with an Animation, sets the states by hand and
 * checks what a sample writes to the transform, light or mesh. The fixture's helpers go in a fixed
 * order: clips first, then the states built from them, then each state's layer, weight and blend
 * mode, then a sample. Later tests change states or destroy targets between samples, so they also
 * cover what the component keeps from one sample to the next. The last test stands apart and
 * checks how material attribute names are parsed, with no animation at all.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "animation/Animation.h"
#include "animation/tests/AnimationTestSupport.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "player/GameObjectUtility.h"
#include "render/lights/Light.h"
#include "render/mesh/Mesh.h"
#include "render/mesh/SkinnedMeshRenderer.h"

namespace
{
// A game object with an Animation whose clips hold constant position (and rotation) curves; the
// tests set the states' weights, layers and blend modes and sample once.
class AnimationBlendingTest : public ClipTest
{
protected:
    // The null check lets a test destroy the object itself and clear the pointer, as the blend
    // shape test does.
    void TearDown() override
    {
        if (m_GameObject != nullptr)
            DestroyObjectImmediate(m_GameObject);
        ClipTest::TearDown();
    }
    // Both keys hold the same value, so the curve gives x at any time between them. A blended
    // result then depends on the weights alone and not on where a state's time stands.
    AnimationClip* ConstantClip(const std::string& name, float x)
    {
        AnimationClip* clip = NewClip(name.c_str());
        AnimationCurve curve = MakeCurve({{0.0f, x}, {1.0f, x}});
        clip->SetCurve("", 4, ScriptReference(), "m_LocalPosition.x", &curve);
        return clip;
    }
    // Call this before GetTransform, because m_GameObject is null until the object is attached
    // here. The states are built at once so that Set can look them up by name.
    Animation& MakeAnimation(const std::vector<AnimationClip*>& clips)
    {
        Animation& animation = AttachAnimation(m_GameObject, clips);
        animation.BuildAnimationStates();
        return animation;
    }
    // The name must belong to a state that is already built, since the lookup is used unchecked.
    // The weight is set at once and not faded, so the next sample sees it in full. Sorting comes
    // last because the layer may have changed, and the order of the states depends on it.
    void Set(Animation& animation, const std::string& name, int layer, float weight, int blendMode = 0)
    {
        AnimationState* state = animation.GetState(name);
        state->SetLayer(layer);
        state->SetEnabled(true);
        state->SetWeightImmediate(weight, false);
        state->SetBlendMode(blendMode);
        animation.SortStates();
    }
    Transform& GetTransform() { return *static_cast<Transform*>(FindComponentOfClass(*m_GameObject, kTransformClassID)); }

    // Null until a test attaches or creates an object; from then on TearDown destroys it.
    GameObject* m_GameObject = nullptr;
};
}  // namespace

TEST_F(AnimationBlendingTest, HigherLayersTakeWhatTheirWeightsClaim)
{
    // Layer 1 at 0.6 + 0.6 (scaled to 0.5 each) over layer 0 at 1 (left nothing).
    Animation& animation = MakeAnimation({ConstantClip("a", 10), ConstantClip("b", 20), ConstantClip("c", 40)});
    Set(animation, "a", 1, 0.6f);
    Set(animation, "b", 1, 0.6f);
    Set(animation, "c", 0, 1.0f);
    animation.Sample();
    // 0.6 / 1.2 gives 0.5 each, and 0.5 * 10 + 0.5 * 20 = 15. Any share left for c would pull the
    // result towards 40.
    EXPECT_FLOAT_EQ(15.0f, GetTransform().GetLocalPosition().x);
    // 0.3 over 1 gives 0.3 and 0.7.
    animation.GetState("b")->Stop();
    // With b stopped, a is alone on layer 1. Its 0.3 is below one, so it is not scaled up and 0.7
    // falls through to c: 3 + 28 = 31.
    animation.GetState("a")->SetWeightImmediate(0.3f, false);
    animation.Sample();
    EXPECT_FLOAT_EQ(0.3f * 10 + 0.7f * 40, GetTransform().GetLocalPosition().x);
    // A single state of weight 0.2 writes its value unscaled.
    animation.GetState("a")->Stop();
    animation.GetState("c")->SetWeightImmediate(0.2f, false);
    // The total weight is 0.2, and 0.2 / 0.2 = 1, so the full 40 is written. A result of 8 would
    // mean the weight was applied without being divided by the total.
    animation.Sample();
    EXPECT_FLOAT_EQ(40.0f, GetTransform().GetLocalPosition().x);
}

// Blends 33 equal states on one layer, one more than 32, to check that none is dropped or counted
// twice when there are that many.
TEST_F(AnimationBlendingTest, ThirtyThreeStatesTakeTheAllStatesPath)
{
    std::vector<AnimationClip*> clips;
    // Counting from 100 keeps the names the same length, s100 to s132, so their order as text is
    // also their numeric order.
    for (int i = 0; i < 33; ++i)
        clips.push_back(ConstantClip("s" + std::to_string(100 + i), static_cast<float>(i)));
    Animation& animation = MakeAnimation(clips);
    for (int i = 0; i < 33; ++i)
        Set(animation, "s" + std::to_string(100 + i), 0, 1.0f);
    animation.Sample();
    // The values add up to 528, and 528 / 33 = 16. The tolerance covers rounding, since a share of
    // 1/33 has no exact float.
    EXPECT_NEAR(16.0f, GetTransform().GetLocalPosition().x, 1e-4f);  // the mean of 0..32
}

// A quaternion and its negation stand for the same rotation, yet their plain equal-weight sum is
// zero. The blend has to bring both to the same sign before adding them.
TEST_F(AnimationBlendingTest, OppositeQuaternionsBlendToTheSameRotation)
{
    const float s = std::sqrt(0.5f);
    AnimationClip* plus = NewClip("plus");
    AnimationClip* minus = NewClip("minus");
    const char* components[] = {"m_LocalRotation.x", "m_LocalRotation.y", "m_LocalRotation.z", "m_LocalRotation.w"};
    // With x and z at zero and y and w both at about 0.7071, this is a quarter turn about the y
    // axis.
    const float q[] = {0, s, 0, s};
    for (int c = 0; c < 4; ++c)
    {
        AnimationCurve p = MakeCurve({{0.0f, q[c]}, {1.0f, q[c]}});
        AnimationCurve m = MakeCurve({{0.0f, -q[c]}, {1.0f, -q[c]}});
        plus->SetCurve("", 4, ScriptReference(), components[c], &p);
        minus->SetCurve("", 4, ScriptReference(), components[c], &m);
    }
    Animation& animation = MakeAnimation({plus, minus});
    Set(animation, "plus", 0, 1.0f);
    Set(animation, "minus", 0, 1.0f);
    animation.Sample();
    const Quaternionf r = GetTransform().GetLocalRotation();
    // Either sign of the whole quaternion is correct, so y and w are compared by size.
    EXPECT_NEAR(s, std::fabs(r.y), 1e-5f);
    EXPECT_NEAR(s, std::fabs(r.w), 1e-5f);
    // A positive product means y and w share a sign. Opposite signs would have passed the two size
    // checks above but would be a quarter turn the other way.
    EXPECT_GT(r.y * r.w, 0.0f);
}

// An additive state adds the change since its clip's start, times a weight held between 0 and 1,
// on top of the normal blend.
TEST_F(AnimationBlendingTest, AdditiveStatesAddTheirClampedDelta)
{
    AnimationClip* base = ConstantClip("base", 5);
    AnimationClip* delta = NewClip("delta");
    AnimationCurve curve = MakeCurve({{0.0f, 1.0f}, {1.0f, 3.0f}});  // +2 at its end
    delta->SetCurve("", 4, ScriptReference(), "m_LocalPosition.x", &curve);
    Animation& animation = MakeAnimation({base, delta});
    Set(animation, "base", 0, 1.0f);
    Set(animation, "delta", 0, 2.0f, AnimationState::kAdditive);
    // The state is moved to the end of its clip because at time 0 the change, and so the
    // contribution, would be zero.
    animation.GetState("delta")->SetTime(1.0f);
    animation.Sample();
    // The change is 3 - 1 = 2 and the weight 2 counts as 1, so 5 + 2 = 7. Unclamped it would be 9,
    // and adding the raw curve value instead of the change would give 8.
    EXPECT_FLOAT_EQ(7.0f, GetTransform().GetLocalPosition().x);
    animation.GetState("delta")->SetWeightImmediate(-1.0f, false);
    animation.Sample();
    // A weight of -1 counts as 0 and leaves the base value; unclamped it would give 3.
    EXPECT_FLOAT_EQ(5.0f, GetTransform().GetLocalPosition().x);
}

TEST_F(AnimationBlendingTest, FieldsFoundThroughTheTypeTreeTakeFloatsAndBools)
{
    AnimationClip* clip = NewClip("fields");
    const AnimationCurve range = MakeCurve({{0.0f, 7.5f}, {1.0f, 7.5f}});
    const AnimationCurve off = MakeCurve({{0.0f, 0.0005f}, {1.0f, 0.0005f}});
    const AnimationCurve other = MakeCurve({{0.0f, 3.0f}, {1.0f, 3.0f}});
    clip->SetCurve("", kLightClassID, ScriptReference(), "m_Range", &range);
    clip->SetCurve("", kLightClassID, ScriptReference(), "m_Enabled", &off);
    clip->SetCurve("", kLightClassID, ScriptReference(), "m_Type", &other);      // an int: unbound
    clip->SetCurve("", kLightClassID, ScriptReference(), "m_Nothing", &other);   // no such field
    clip->SetCurve("", kLightClassID, ScriptReference(), "m_Color.r", &other);   // a float inside a struct
    // The object needs a Light, so it is built here and not by MakeAnimation. Storing it in
    // m_GameObject still leaves its destruction to TearDown.
    m_GameObject = CreateGameObjectWithComponents("Lit", {"Transform", "Light", "Animation"});
    Animation& animation = *static_cast<Animation*>(FindComponentOfClass(*m_GameObject, kAnimationClassID));
    animation.SetClips({PPtr<AnimationClip>(clip)});
    animation.BuildAnimationStates();
    Light& light = *static_cast<Light*>(FindComponentOfClass(*m_GameObject, kLightClassID));
    Set(animation, "fields", 0, 1.0f);
    animation.SampleInternal();

    // Exact comparison works because one state alone writes its curve value unscaled, and 7.5 and
    // 3 have exact float forms.
    EXPECT_EQ(7.5f, light.GetRange());
    EXPECT_FALSE(light.GetEnabled());  // 0.0005 is not above 0.001
    EXPECT_EQ(3.0f, light.GetColor().r);
    int bound = 0;
    // A bindType of zero marks a curve that found no target. Of the five curves, m_Range,
    // m_Enabled and m_Color.r are bound.
    for (const BoundCurve& curve : animation.GetBoundCurves())
        bound += curve.bindType != 0 ? 1 : 0;
    EXPECT_EQ(3, bound);
}

// A clip's "blendShape.<name>" curve drives that shape's weight on the skinned mesh renderer
// through the legacy component, and the skinned vertices follow: "Bulge" moves vertex 0 by z 2 at
// its full weight 100. A name the mesh lacks stays unbound.
TEST_F(AnimationBlendingTest, BlendShapeCurvesDriveTheSkinnedMesh)
{
    // The two meshes of this test are created directly and not through the fixture, so the test
    // has to delete them itself at the end.
    Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f vertices[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    mesh->SetVertices(vertices, 3);
    const UInt32 indices[3] = {0, 1, 2};
    mesh->SetIndices(indices, 3, 0, kPrimitiveTriangles);
    BlendShapeData& shapes = mesh->GetBlendShapes();
    // Smile becomes shape 0 and Bulge shape 1. Their offsets differ, 5 and 2, so driving the wrong
    // shape would show in the baked position.
    for (const char* name : {"Smile", "Bulge"})
    {
        BlendShapeVertex moved;
        moved.vertex = Vector3f(0, 0, name[0] == 'B' ? 2.0f : 5.0f);
        moved.index = 0;
        MeshBlendShape shape;
        // Read before the push below, so it is the index the new vertex will get: 0 for Smile, 1
        // for Bulge. Moving it after the push would point one past the shape's own vertex.
        shape.firstVertex = (UInt32)shapes.vertices.size();
        shape.vertexCount = 1;
        shapes.vertices.push_back(moved);
        shapes.shapes.push_back(shape);
        // One full weight is pushed per shape, which keeps this list in step with the shapes by
        // index.
        shapes.fullWeights.push_back(100.0f);
        MeshBlendShapeChannel channel;
        channel.name = name;
        // Taken before the channel is added, this is also the index of the shape just pushed,
        // because each channel here has a single frame.
        channel.frameIndex = (int)shapes.channels.size();
        channel.frameCount = 1;
        shapes.channels.push_back(channel);
    }
    mesh->RefreshVertexLayout();
    mesh->RecalculateBounds();

    AnimationClip* clip = NewClip("shapes");
    const AnimationCurve ramp = MakeCurve({{0.0f, 0.0f}, {1.0f, 100.0f}});
    clip->SetCurve("", kSkinnedMeshRendererClassID, ScriptReference(), "blendShape.Bulge", &ramp);
    clip->SetCurve("", kSkinnedMeshRendererClassID, ScriptReference(), "blendShape.Frown", &ramp);  // no such shape
    m_GameObject = CreateGameObjectWithComponents("Face", {"Transform", "SkinnedMeshRenderer", "Animation"});
    auto& renderer = *static_cast<SkinnedMeshRenderer*>(FindComponentOfClass(*m_GameObject, kSkinnedMeshRendererClassID));
    renderer.SetMesh(mesh);
    Animation& animation = *static_cast<Animation*>(FindComponentOfClass(*m_GameObject, kAnimationClassID));
    animation.SetClips({PPtr<AnimationClip>(clip)});
    animation.BuildAnimationStates();
    Set(animation, "shapes", 0, 1.0f);

    Mesh* baked = static_cast<Mesh*>(CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    // The ramp has flat ends: weight 50 halfway.
    const struct
    {
        float time, weight, z;
    } samples[] = {{0.5f, 50.0f, 1.0f}, {1.0f, 100.0f, 2.0f}, {0.0f, 0.0f, 0.0f}};
    // The last sample goes back to time 0, so a weight or an offset left over from the earlier
    // samples would be caught.
    for (const auto& sample : samples)
    {
        animation.GetState("shapes")->SetTime(sample.time);
        animation.SampleInternal();
        // Index 1 is Bulge, which the curve drives. Index 0 is Smile, which has no curve and must
        // stay at zero.
        EXPECT_FLOAT_EQ(sample.weight, renderer.GetBlendShapeWeight(1)) << sample.time;
        EXPECT_EQ(0.0f, renderer.GetBlendShapeWeight(0)) << sample.time;
        renderer.BakeMesh(*baked);
        ASSERT_EQ(3, baked->GetVertexCount());
        Vector3f read[3];
        baked->GetVertices(read);
        // The offset scales with weight over full weight: 50 / 100 * 2 = 1 halfway along. The two
        // checks below confirm that vertices outside the shape stay where they were.
        EXPECT_NEAR(sample.z, read[0].z, 1e-5f) << sample.time;
        EXPECT_EQ(0.0f, read[1].z);
        EXPECT_EQ(1.0f, read[2].y);
    }
    int bound = 0;
    for (const BoundCurve& curve : animation.GetBoundCurves())
        bound += curve.bindType != 0 ? 1 : 0;
    // Bulge is bound and Frown is not, so one of the two curves counts.
    EXPECT_EQ(1, bound);
    // The renderer refers to the mesh, so its object goes before the meshes do. Clearing the
    // pointer keeps TearDown from destroying the object a second time.
    DestroyObjectImmediate(m_GameObject);
    m_GameObject = nullptr;
    DeleteObject(baked);
    DeleteObject(mesh);
}

// The bindings are looked up in the ID map again only once an object has left it: a frame after a
// bound child (or any other object) is destroyed drops the binding instead of writing through it,
// and the frames before and after keep writing the live targets.
TEST_F(AnimationBlendingTest, ADestroyedTargetIsUnboundAtTheNextSample)
{
    AnimationClip* clip = NewClip("moves");
    AnimationCurve a = MakeCurve({{0.0f, 3.0f}, {1.0f, 3.0f}});
    AnimationCurve b = MakeCurve({{0.0f, 5.0f}, {1.0f, 5.0f}});
    clip->SetCurve("a", 4, ScriptReference(), "m_LocalPosition.x", &a);
    clip->SetCurve("b", 4, ScriptReference(), "m_LocalPosition.x", &b);
    Animation& animation = MakeAnimation({clip});
    Transform* children[2];
    const char* names[2] = {"a", "b"};
    for (int i = 0; i < 2; ++i)
    {
        // The children are named after the curve paths, which is how the clip's curves find them
        // under the animated object.
        GameObject* child = CreateGameObjectWithComponents(names[i], {"Transform"});
        children[i] = static_cast<Transform*>(FindComponentOfClass(*child, kTransformClassID));
        children[i]->SetParent(&GetTransform());
    }
    Set(animation, "moves", 0, 1.0f);
    // Compares addresses without following them, so it can also be asked about a transform that
    // has already been destroyed.
    auto bindsTo = [&](const Object* target) {
        for (const BoundCurve& bound : animation.GetBoundCurves())
            if (bound.targetObject == target)
                return true;
        return false;
    };
    for (int frame = 0; frame < 3; ++frame)
        animation.Sample();
    EXPECT_FLOAT_EQ(3.0f, children[0]->GetLocalPosition().x);
    EXPECT_FLOAT_EQ(5.0f, children[1]->GetLocalPosition().x);
    // An unrelated object leaving the map makes the next sample look again, and keep the bindings.
    DestroyObjectImmediate(CreateGameObjectWithComponents("other", {"Transform"}));
    // Clears the value from the earlier frames, so that a 5 read back can only have been written
    // by the next sample.
    children[1]->SetLocalPosition(Vector3f(0, 0, 0));
    animation.Sample();
    EXPECT_TRUE(bindsTo(children[0]) && bindsTo(children[1]));
    EXPECT_FLOAT_EQ(5.0f, children[1]->GetLocalPosition().x);
    // The address is kept just for the comparison below and must not be dereferenced once the
    // child is gone.
    const Transform* gone = children[0];
    DestroyObjectImmediate(&children[0]->GetGameObject());
    children[1]->SetLocalPosition(Vector3f(0, 0, 0));
    animation.Sample();
    EXPECT_FALSE(bindsTo(gone));
    EXPECT_TRUE(bindsTo(children[1]));
    EXPECT_FLOAT_EQ(5.0f, children[1]->GetLocalPosition().x);
}

TEST_F(AnimationBlendingTest, ChangedLayersAndWeightsReachTheNextSample)
{
    // Equal weights on one layer share equally; on two, the higher takes 0.6 and the lower 0.6 of
    // the 0.4 left.
    Animation& animation = MakeAnimation({ConstantClip("a", 10), ConstantClip("b", 20)});
    Set(animation, "a", 0, 0.6f);
    Set(animation, "b", 0, 0.6f);
    animation.Sample();
    EXPECT_FLOAT_EQ(15.0f, GetTransform().GetLocalPosition().x);
    Set(animation, "a", 1, 0.6f);
    animation.Sample();
    // The shares 0.6 and 0.24 add up to 0.84 and are divided by it: 10.8 / 0.84 is about 12.86.
    EXPECT_FLOAT_EQ((0.6f * 10 + 0.24f * 20) / 0.84f, GetTransform().GetLocalPosition().x);
    // Back on one layer the result must return to 15, which shows that no shares from the
    // two-layer frame linger.
    Set(animation, "a", 0, 0.6f);
    animation.Sample();
    EXPECT_FLOAT_EQ(15.0f, GetTransform().GetLocalPosition().x);
    Set(animation, "b", 1, 0.6f);
    animation.Sample();
    EXPECT_FLOAT_EQ((0.24f * 10 + 0.6f * 20) / 0.84f, GetTransform().GetLocalPosition().x);
    // Only the weight changes here, with no new sort, and it must still take effect. Being on the
    // lower layer, a gets all of the 0.4 that b leaves: 4 + 12 = 16.
    animation.GetState("a")->SetWeightImmediate(1.0f, false);
    animation.Sample();
    EXPECT_FLOAT_EQ((0.4f * 10 + 0.6f * 20) / 1.0f, GetTransform().GetLocalPosition().x);
}

// The position blend against each state's curve evaluated on its own (a copy with its own caches)
// and summed as sum = sum + value * weight: random keyed curves (stepped slopes among them,
// states without a curve for some children), times that creep forward, wrap, ping-pong and
// jump, and weights that change between frames; every child's position the same to the bit.
TEST_F(AnimationBlendingTest, ThePositionBlendMatchesEachCurvesOwnEvaluation)
{
    constexpr int kChildren = 12;
    // A fixed seed makes a failing frame fail again on the next run. It must not be zero, because
    // the shifts and xors below would then yield zero forever.
    uint32_t seed = 12345u;
    auto next = [&seed]() {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    // Splits the range into 100000 steps: for -5 to 5, a remainder of 25000 gives -2.5.
    auto uniform = [&](float lo, float hi) { return lo + (hi - lo) * (float)(next() % 100000u) / 100000.0f; };
    const float inf = std::numeric_limits<float>::infinity();
    auto randomVector = [&]() { return Vector3f(uniform(-5, 5), uniform(-5, 5), uniform(-5, 5)); };
    std::vector<AnimationClip*> clips;
    const char* names[3] = {"s0", "s1", "s2"};
    for (int s = 0; s < 3; ++s)
    {
        AnimationClip* clip = NewClip(names[s]);
        clip->SetWrapMode(s == 2 ? kWrapPingPong : kWrapLoop);
        for (int c = 0; c < kChildren; ++c)
        {
            if (s == 1 && c % 3 == 0)
                continue;  // this state leaves every third child to the others
            Vector3Curve curve;
            curve.path = "c" + std::to_string(c);
            // Two to six keys. The time grows by at least 0.05 after each, so keys are added in
            // time order and no two share a time.
            const int keys = 2 + (int)(next() % 5);
            float t = uniform(0.0f, 0.2f);
            for (int k = 0; k < keys; ++k)
            {
                Vector3f in = randomVector(), out = randomVector();
                // An infinite slope makes a stepped segment. It is set on one axis only, so
                // stepped and smooth axes can meet within the same segment.
                if (next() % 7 == 0)
                    out.y = inf;
                if (next() % 9 == 0)
                    in.x = inf;
                curve.curve.AddKey(Vector3Keyframe(t, randomVector(), in, out));
                t += uniform(0.05f, 0.6f);
            }
            clip->GetPositionCurves().push_back(std::move(curve));
        }
        // The curves went straight into the clip's list and not through SetCurve, so the clip has
        // to be told of the change before states are built from it.
        clip->NotifyChanged(true);
        clips.push_back(clip);
    }
    Animation& animation = MakeAnimation(clips);
    Transform* children[kChildren];
    for (int c = 0; c < kChildren; ++c)
    {
        GameObject* child = CreateGameObjectWithComponents(("c" + std::to_string(c)).c_str(), {"Transform"});
        children[c] = static_cast<Transform*>(FindComponentOfClass(*child, kTransformClassID));
        children[c]->SetParent(&GetTransform());
    }
    // Each state's curve per child (null where its clip has none), copied with their own caches.
    std::vector<std::vector<AnimationCurveTpl<Vector3f>>> own(3);
    std::vector<std::vector<bool>> has(3, std::vector<bool>(kChildren, false));
    for (int s = 0; s < 3; ++s)
    {
        own[s].resize(kChildren);
        for (Vector3Curve& curve : clips[s]->GetPositionCurves())
        {
            // Turns the path back into the child's index: "c7" gives 7.
            const int c = std::stoi(curve.path.substr(1));
            own[s][c] = curve.curve;
            has[s][c] = true;
        }
    }
    // Weights that sum to exactly one in a single layer, so the blend uses them as they are.
    const float weightSets[5][3] = {{0.5f, 0.5f, 0.0f}, {0.25f, 0.75f, 0.0f}, {0.125f, 0.375f, 0.5f},
                                    {1.0f, 0.0f, 0.0f}, {0.0f, 0.0625f, 0.9375f}};
    double time = 0.0;
    int compared = 0;
    for (int frame = 0; frame < 400; ++frame)
    {
        SCOPED_TRACE(frame);
        // A set of weights lasts 37 frames, so all five have been used after 185 frames, and the
        // run of 400 goes through them more than twice.
        const float* weights = weightSets[(frame / 37) % 5];
        for (int s = 0; s < 3; ++s)
            Set(animation, names[s], 0, weights[s]);
        const uint32_t r = next() % 50;
        // One draw in fifty jumps by 1 to 4 seconds, one leaves the time where it was, and the
        // rest creep forward by 1 to 50 milliseconds.
        time += r == 0 ? uniform(1.0f, 4.0f) : r == 1 ? 0.0 : uniform(0.001f, 0.05f);
        animation.UpdateAnimation(time);
        for (int c = 0; c < kChildren; ++c)
        {
            // The weights of the states with a curve for this child are scaled to sum to one: the
            // check takes the frames where they already do.
            float present = 0.0f;
            for (int s = 0; s < 3; ++s)
                if (weights[s] > 0 && has[s][c])
                    present += weights[s];
            // With weights 0.5, 0.5, 0, child 0 has no curve in s1 and reaches just 0.5, so it is
            // skipped, while child 1 reaches 1. The exact test holds because the weights are sums
            // of powers of two and add up without rounding.
            if (present != 1.0f)
                continue;
            // Summed in the component's state order.
            Vector3f sum(0, 0, 0);
            bool any = false;
            // Float addition rounds differently in a different order, so the sum has to follow the
            // component's order to match to the bit.
            for (AnimationState* state : animation.GetStates())
            {
                // The digit in the state's name, s0 to s2, is its index into the weights and
                // curves.
                const int s = state->GetName()[1] - '0';
                if (weights[s] > 0 && has[s][c])
                {
                    sum = sum + own[s][c].EvaluateClamp(state->GetWrappedTime()) * weights[s];
                    any = true;
                }
            }
            if (!any)
                continue;
            const Vector3f& got = children[c]->GetLocalPosition();
            // Compares bytes and not values, so even 0 against -0 counts as a difference.
            EXPECT_EQ(std::memcmp(&got, &sum, sizeof sum), 0)
                << "child " << c << ": " << got.x << " " << got.y << " " << got.z << " against " << sum.x << " "
                << sum.y << " " << sum.z;
            ++compared;
        }
    }
    // Guards against a run that skips nearly everything. The 74 frames with weights 1, 0, 0 check
    // 12 children and the other 326 check 8, which makes 888 + 2608 = 3496.
    EXPECT_GT(compared, 3000);
}

TEST(MaterialAttributeTest, IndexAndComponentGrammar)
{
    // In the accepted rows a colour channel gives kind 12 and a texture's scale or offset gives
    // kind 13. Scale and offset share one numbering, with scale.x at 0 and offset.y at 3.
    struct Case
    {
        const char* attribute;
        bool bound;
        int index;
        uint32_t kind;
        uint32_t component;
    } cases[] = {
        {"_Glossiness", true, 0, 11, 0},        {"_Color.a", true, 0, 12, 3},
        {"[1]._Color.a", true, 1, 12, 3},       {"_MainTex.offset.y", true, 0, 13, 3},
        {"_MainTex.scale.x", true, 0, 13, 0}, {"_Color.r", true, 0, 12, 0},
        {"_Color.red", false, 0, 0, 0},          {"_Color.q", false, 0, 0, 0},
        {"[-1]._Color.a", false, 0, 0, 0},       {"[x]._Color.a", false, 0, 0, 0},
        {"[1]_Color", false, 0, 0, 0},           {"[]._Color", false, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        // Starts at a value no row expects, so an index the call fails to write is noticed.
        int index = -7;
        uint32_t bindType = 0;
        ASSERT_EQ(c.bound, ResolveMaterialAttribute(c.attribute, index, bindType)) << c.attribute;
        // For a refused name only the return value is checked, not what is left in the outputs.
        if (!c.bound)
            continue;
        EXPECT_EQ(c.index, index) << c.attribute;
        // The kind sits in the lowest four bits and the component in the highest four, so
        // "_Color.a" has 12 at the bottom and 3 at the top.
        EXPECT_EQ(c.kind, bindType & 0xF) << c.attribute;
        EXPECT_EQ(c.component, bindType >> 28) << c.attribute;
    }
}
