// The legacy Animation component's frame: 100 components, each blending 2 states of 30 position
// curves (one per child transform), against a plain loop that evaluates the same curves into the
// same fields; the component should stay within 1.5x of the loop. And 1,000 playing states whose
// clips carry 10 or 1,000 events each: since a state only looks at the events inside its window,
// both should cost about the same per update.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "animation/Animation.h"
#include "core/EngineRuntime.h"
#include "core/GameObject.h"
#include "core/Transform.h"
#include "player/GameObjectUtility.h"

namespace
{
// BM_PlainCurveLoop reads child c and curve c together, so one constant sets both the curves in a
// clip and the children under a root.
constexpr int kComponents = 100;
constexpr int kCurves = 30;

// The curve paths "c0" to "c29" must match the child names that BuildScene gives, since a path is
// the one thing here that ties a curve to a transform.
AnimationClip* MakeClip(const std::string& name, float scale, int events)
{
    AnimationClip* clip = static_cast<AnimationClip*>(CreateObjectOfClass(AnimationClip::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    clip->SetName(name.c_str());
    clip->SetWrapMode(kWrapLoop);
    for (int c = 0; c < kCurves; ++c)
    {
        Vector3Curve curve;
        curve.path = "c" + std::to_string(c);
        // The inclusive bound gives 31 keys from 0 to 1, so the clip lasts one second. Key 15 of
        // curve 4 at scale 2 sits at time 0.5 with the value (30, 8, 0).
        for (int k = 0; k <= 30; ++k)
            curve.curve.AddKey(Vector3Keyframe(k / 30.0f, Vector3f(scale * k, scale * c, 0)));
        clip->GetPositionCurves().push_back(std::move(curve));
    }
    for (int e = 0; e < events; ++e)
    {
        AnimationEvent event;
        // Events sit in the middle of equal slots, so none falls on the loop seam at 0 or 1: with
        // 10 events the times are 0.05, 0.15 and so on up to 0.95.
        event.time = (e + 0.5f) / events;
        event.functionName = "Tick";
        clip->AddEvent(event);
    }
    // The curves were pushed straight into the clip's own vector, so the clip is told of the
    // change once, after the last key and event are in.
    clip->NotifyChanged(true);
    return clip;
}

// Plain pointers to engine objects; nothing is destroyed when a Scene goes out of scope.
struct Scene
{
    std::vector<Animation*> animations;
    std::vector<AnimationClip*> clips;
};

Scene BuildScene(int components, int statesPerComponent, int events)
{
    // The static initialiser starts the engine once per process, although several benchmarks call
    // this function and the library may run a benchmark function more than once.
    static bool started = [] {
        StartEngineRuntime();
        return true;
    }();
    (void)started;
    Scene scene;
    for (int s = 0; s < statesPerComponent; ++s)
        scene.clips.push_back(MakeClip("s" + std::to_string(s), 1.0f + s, events));
    for (int i = 0; i < components; ++i)
    {
        GameObject* root = CreateGameObjectWithComponents("Root", {"Transform", "Animation"});
        Transform* rootTransform = static_cast<Transform*>(FindComponentOfClass(*root, kTransformClassID));
        for (int c = 0; c < kCurves; ++c)
        {
            GameObject* child = CreateGameObjectWithComponents(("c" + std::to_string(c)).c_str(), {"Transform"});
            static_cast<Transform*>(FindComponentOfClass(*child, kTransformClassID))->SetParent(rootTransform);
        }
        Animation* animation = static_cast<Animation*>(FindComponentOfClass(*root, kAnimationClassID));
        std::vector<PPtr<AnimationClip>> references;
        for (AnimationClip* clip : scene.clips)
            references.push_back(PPtr<AnimationClip>(clip));
        animation->SetClips(references);
        // The states read in the loop below come from the clips just set, so this call has to stay
        // between SetClips and GetStates.
        animation->BuildAnimationStates();
        for (AnimationState* state : animation->GetStates())
        {
            state->SetEnabled(true);
            // The weights of one component add up to 1: 0.5 each for two states, 0.1 each for ten.
            state->SetWeightImmediate(1.0f / statesPerComponent, false);
        }
        scene.animations.push_back(animation);
    }
    return scene;
}

void BM_ComponentFrame(benchmark::State& state)
{
    Scene scene = BuildScene(kComponents, 2, 0);
    double time = 0;
    for (auto _ : state)
    {
        time += 1.0 / 60.0;
        for (Animation* animation : scene.animations)
            animation->UpdateAnimation(time);
    }
    // One iteration counts 100 * 2 * 30 = 6,000 curve evaluations, the same figure as in
    // BM_PlainCurveLoop, so the two item rates compare directly.
    state.SetItemsProcessed(state.iterations() * kComponents * 2 * kCurves);
}
BENCHMARK(BM_ComponentFrame);

void BM_PlainCurveLoop(benchmark::State& state)
{
    Scene scene = BuildScene(kComponents, 2, 0);
    std::vector<Vector3f*> fields;
    for (Animation* animation : scene.animations)
    {
        Transform* root = static_cast<Transform*>(FindComponentOfClass(animation->GetGameObject(), kTransformClassID));
        // The cast drops const from the reference to the stored position, so the timed loop writes
        // the field directly with no setter call. Pointers are gathered by component, then curve,
        // and the loop's running index f relies on that order.
        for (int c = 0; c < kCurves; ++c)
            fields.push_back(const_cast<Vector3f*>(&root->GetChild(c)->GetLocalPosition()));
    }
    float time = 0;
    for (auto _ : state)
    {
        time += 1.0f / 60.0f;
        // Keeps the fraction, which wraps the one-second clip as looping does: 2.25 becomes 0.25.
        const float t = time - static_cast<int>(time);
        size_t f = 0;
        for (int i = 0; i < kComponents; ++i)
            for (int c = 0; c < kCurves; ++c)
            {
                // The factors 0.5 stand for the two state weights and must follow the state count
                // given to BuildScene. At t = 0.5 the x values 15 and 30 blend to 22.5.
                Vector3f value = scene.clips[0]->GetPositionCurves()[c].curve.EvaluateClamp(t) * 0.5f +
                                 scene.clips[1]->GetPositionCurves()[c].curve.EvaluateClamp(t) * 0.5f;
                *fields[f++] = value;
            }
        benchmark::DoNotOptimize(fields.data());
    }
    state.SetItemsProcessed(state.iterations() * kComponents * 2 * kCurves);
}
BENCHMARK(BM_PlainCurveLoop);

void BM_StatesWithEvents(benchmark::State& state)
{
    const int events = static_cast<int>(state.range(0));
    Scene scene = BuildScene(100, 10, events);
    double time = 0;
    for (auto _ : state)
    {
        // A step of 1/60 s spans about 0.17 event slots with 10 events per clip and about 17 with
        // 1,000.
        time += 1.0 / 60.0;
        for (Animation* animation : scene.animations)
            for (AnimationState* s : animation->GetStates())
                s->UpdateAnimation(time, *animation);
    }
    // 1,000 is the 100 components times 10 states passed to BuildScene; change them together.
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_StatesWithEvents)->Arg(10)->Arg(1000);
}  // namespace

BENCHMARK_MAIN();
