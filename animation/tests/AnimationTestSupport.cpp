/*
 * Starts the engine runtime for the animation tests and builds animated game objects for them. The
 * class and message callbacks are handed over in the runtime options, so that AnimatorMoveListener
 * can be created by class ID and its two handlers receive messages.
 */
#include "animation/tests/AnimationTestSupport.h"

#include "animation/Animation.h"
#include "core/EngineMessages.h"
#include "core/GameObject.h"
#include "core/MessageHandler.h"
#include "player/GameObjectUtility.h"

namespace
{
// The count goes up first and onMove runs last, because a test's callback may destroy the
// listener's game object; the listener is not read after it.
void OnAnimatorMove(void* receiver, int, MessageData&)
{
    AnimatorMoveListener& listener = *static_cast<AnimatorMoveListener*>(receiver);
    ++listener.moves;
    if (listener.onMove)
        listener.onMove();
}

void OnTransformChanged(void* receiver, int, MessageData&) { ++static_cast<AnimatorMoveListener*>(receiver)->transformChanges; }

void RegisterAnimationTestClasses()
{
    RegisterClassCallbacks(
        AnimatorMoveListener::kClassID,
        [] {
            RegisterObjectClass(AnimatorMoveListener::kClassID, kComponentClassID, "AnimatorMoveListener",
                                sizeof(AnimatorMoveListener), &ProduceObject<AnimatorMoveListener>, false);
        },
        [] {
            RegisterMessageHandler(AnimatorMoveListener::kClassID, kAnimatorMove, &OnAnimatorMove, 0);
            RegisterMessageHandler(AnimatorMoveListener::kClassID, kTransformChanged, &OnTransformChanged,
                                   kIntMessageParameter);
        },
        nullptr,
        nullptr);
}
}  // namespace

// ClipTest calls this once per process, guarded by a static flag that its derived fixtures share.
void StartAnimationTestRuntime()
{
    EngineRuntimeOptions options;
    options.registerHostClasses = &RegisterAnimationTestClasses;
    options.initMessageTable = true;
    options.buildMessageTable = true;
    StartEngineRuntime(options);
}

// Hands the new game object back through the reference parameter. The found component is used
// without a null check, relying on "Animation" being in the list of components just created.
Animation& AttachAnimation(GameObject*& gameObject, const std::vector<AnimationClip*>& clips)
{
    gameObject = CreateGameObjectWithComponents("Animated", {"Transform", "Animation"});
    Animation& animation = *static_cast<Animation*>(FindComponentOfClass(*gameObject, kAnimationClassID));
    std::vector<PPtr<AnimationClip>> references;
    for (AnimationClip* clip : clips)
        references.push_back(PPtr<AnimationClip>(clip));
    animation.SetClips(references);
    return animation;
}
