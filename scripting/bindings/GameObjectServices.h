#pragma once

namespace Quarn
{
class GameObject;
}
class Object;

// What two GameObject internal calls need of subsystems that sit above the scripting host or are
// not in the engine yet: the built-in primitives (meshes, colliders, a built-in material) and
// sampling an animation clip onto a hierarchy. Their owners install the functions at start. Main
// thread only.

// A new game object for a primitive type 0..5 (named "Sphere", "Capsule", "Cylinder", "Cube",
// "Plane", "Quad", with a MeshFilter holding the built-in mesh, its collider and a MeshRenderer
// with a built-in material), or null. Without a factory GameObject.CreatePrimitive gives null.
typedef Quarn::GameObject* (*PrimitiveFactory)(int type);
void SetPrimitiveFactory(PrimitiveFactory factory);

// Samples the clip at the time onto the game object's hierarchy. Without a sampler
// GameObject.SampleAnimation checks its arguments and changes nothing.
typedef void (*AnimationClipSampler)(Quarn::GameObject& gameObject, Object& clip, float time);
void SetAnimationClipSampler(AnimationClipSampler sampler);
