#pragma once

#include <cstdint>

#include "foundation/DynamicArray.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vector3.h"

class Object;

// Live copies of engine objects. Cloning a game object, or any component of one, copies the whole
// hierarchy under that game object (every game object below it with all their components); any
// other object (an asset) is copied alone. Each source's state is written into an in-memory block
// stream and read back into a fresh object of its class (option 0x4000, so the links of the
// hierarchy, set directly on the copies first, are left alone); then every reference inside the
// copies that names a copied source is redirected to its copy, while references to anything else
// (assets, objects elsewhere in the scene) keep their target. Main thread only.

// One (source, copy) pair of instance IDs.
struct ClonePair
{
    int32_t source;
    int32_t copy;
};

// The pairs of one clone, sorted by source ID without duplicates; looked up by bisection.
class CloneRemapTable
{
public:
    CloneRemapTable();
    // Enters the pair keeping the order; a source already present keeps its first copy.
    void Insert(int32_t source, int32_t copy);
    // The copy of the source, or 0 when it was not copied.
    int32_t Find(int32_t source) const;
    size_t size() const { return m_Pairs.size(); }
    const ClonePair& operator[](size_t i) const { return m_Pairs[i]; }

private:
    dynamic_array<ClonePair> m_Pairs;
};

// The copy of the object with "(Clone)" appended to its name, awoken (mode 4); null when nothing
// was copied.
Object* CloneObject(Object& object);
// The same, and the root Transform of the copy (the copied game object's) is placed at the world
// position, then the world rotation, before the copies are awoken. Null, with nothing placed or
// awoken, when nothing was copied.
Object* InstantiateObject(Object& object, const Vector3f& position, const Quaternionf& rotation);
// Creates all copies, copies their state and redirects their references, without waking anything
// (their after-load step has not run). Returns the copy of the object, or null.
Object* CloneObjectHierarchy(Object& object, CloneRemapTable& table);
// A new object of the object's class with a run-time ID; a script behaviour gets its source's
// script first (through the installed function) so its field layout is known before its state is
// read. Null when the class cannot be made.
Object* ProduceClone(Object& object);
// Sets each copy's hide flags to 0 and awakes them with mode 4 in the loaded-object queue's order:
// managers, assets, rigid bodies, other components and game objects, animators, terrain data, and
// scripts last by execution order.
void AwakeClonedObjects(const CloneRemapTable& table);

// Schedules the object's destruction (through the installed destroy function, flag 0) as a
// delayed call due after the delay in seconds (0: due at the delayed calls' next pass), owned by
// the object's instance ID (0 for none), with no repeat, no user data, no cleanup and mode 3 (the
// fixed-step and the frame passes). Needs the delayed-call manager (slot 8).
void DestroyObjectDelayed(Object* object, float delay);

// Destroys an object at once under the engine's destroy rules; installed by the player (until
// then DeleteObject, enough for assets and managers). Null restores the default.
typedef void (*DestroyObjectImmediateFunction)(Object* object);
void SetDestroyObjectImmediateFunction(DestroyObjectImmediateFunction function);

// Gives a new script behaviour its source's script; installed by the scripting host (until then
// copies of behaviours get no script).
typedef void (*CloneScriptReferenceFunction)(Object& clone, Object& source);
void SetCloneScriptReferenceFunction(CloneScriptReferenceFunction function);
