#pragma once

// What the cloths (PhysicsCloth.cpp) need of the scene and the cooking (PhysicsScenes.cpp), and the
// scene's calls into the cloths.
#include <vector>

#include "platform/physics/PhysicsLibrary.h"

namespace nxdetail
{
// The user index of a cloth's Bullet soft body (shapes and bodies have their own kinds).
constexpr int kClothObjectKind = 3;

std::vector<NxClothImpl*>& ClothsOf(NxScene& scene);
NxCollisionGroup ClothGroup(const NxClothImpl* cloth);
// The cooking's output stream (null when cooking is closed) and whether it is open.
NxUserOutputStream* CookingOutput();
bool CookingReady();

// The scene's calls: before and after a step of dt; a cloth going away with its scene.
void ClothsBeforeStep(NxScene& scene, NxReal dt);
void ClothsAfterStep(NxScene& scene, NxReal dt);
void DeleteCloth(NxClothImpl* cloth);
}  // namespace nxdetail
