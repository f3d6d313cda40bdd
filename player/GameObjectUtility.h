#pragma once

#include <cstdint>
#include <vector>

#include "player/ComponentRequirements.h"

class EngineMessage;
struct MessageData;

// Immediate destruction of components, game objects (with their whole hierarchy) and other
// objects, and the small game-object utilities that live with the component rules. Main thread
// only.

// Destroys the object now. Nothing for null. Refusals (a component that may not be removed, a
// game object being activated, a second destroy, destruction while it is forbidden) are logged as
// errors against the object concerned and leave everything in place. A game object takes its
// whole hierarchy with it: every object is prepared first, then all are removed from the
// instance-ID map and freed together under the object-map lock, children before parents.
// `skipDependencyCheck` skips CanRemoveComponent for a component.
void DestroyObjectImmediate(Object* object, bool skipDependencyCheck = false);

// Resolves each ID through the instance-ID map only (missing ones are skipped), then, under the
// object-map lock, removes every object found from the map (its destroy notification goes out) and
// frees it, without telling the persistent manager, so an asset can be read from its file again.
void UnloadObjectsByInstanceID(const int32_t* instanceIDs, int count);

// A new game object made at run time: reset, named, awoken (mode 4), activated, then given the
// named components (each failure logged). The flags form sets the hide flags first and activates
// only when `activate` is set.
GameObject* CreateGameObjectWithComponents(const char* name, const std::vector<const char*>& components);
GameObject* CreateGameObjectWithComponentsAndFlags(const char* name, bool activate, int hideFlags,
                                                   const std::vector<const char*>& components);

// The first component of exactly the class on the game object or its ancestors; null when none.
Component* FindAncestorComponentWithExactClassID(GameObject& gameObject, int classID);
// Components derived from the class on the game object and its descendants, depth first in child
// order; those of game objects inactive in the hierarchy only when asked.
void GetComponentsInChildren(GameObject& gameObject, bool includeInactive, int classID,
                             std::vector<Component*>& out);

// The first active game object in the tagged list with the tag, or null; all of them. Untagged
// objects (tag 0) are never found.
GameObject* FindGameObjectWithTag(int tag);
void FindGameObjectsWithTag(int tag, std::vector<GameObject*>& out);

// Sends the message to every game object active in the hierarchy, in ascending instance-ID order,
// skipping those destroyed or deactivated by an earlier delivery.
void SendMessageToAllActiveGameObjects(const EngineMessage& message, MessageData& data);

// ResetDefaults and Reset, then the after-load step with mode 0.
void ResetAndAwake(Object& object);
