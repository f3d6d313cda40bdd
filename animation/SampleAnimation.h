#pragma once

class AnimationClip;
class Transform;
namespace Quarn
{
class GameObject;
}
using Quarn::GameObject;

// Poses the game object from the clip at `time` without playing it: through its Animator when it
// has one and the clip is an animator clip (Animator::Sample, given the unwrapped time), else by
// evaluating the clip's own curves at the time wrapped into the clip's range with `wrapMode`.
// Main thread.
void SampleAnimation(GameObject& gameObject, AnimationClip& clip, float time, int wrapMode);

// Every curve of the clip with two keys or more, bound below `root` by its path as the legacy
// component binds it, written at `time`: rotations normalised (the identity below length
// 0.00001), each transform write with its change notification, floats through their bound
// property. Curves that do not bind are skipped.
void SampleClipCurves(Transform& root, AnimationClip& clip, float time);
