#pragma once

// Registers the internal calls of QuarnEngine.Physics, Collider, BoxCollider, MeshCollider,
// Rigidbody and CharacterController (the files of this folder); the module's binding step. Outside
// the module's installation (before the physics class is initialised and after its clean-up) a
// collider has no rigid body and no hits and its settings change nothing, a rigid body reads as
// still and ignores every call, a controller's move touches nothing, gravity reads zero and the
// scene queries find nothing. A handle that is no live object of the call's class raises
// NullReferenceException. Main thread only.
void RegisterPhysicsBindings();
