#include "animation/tests/AnimationTestSupport.h"

#include "animation/Animation.h"
#include "core/GameObject.h"
#include "player/GameObjectUtility.h"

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
