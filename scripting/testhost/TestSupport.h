#pragma once

// Natives that the managed tests call to set up and observe the engine around the API under test
// (class QuarnEngine.Tests.Native of the test assembly): capture of the log, stepping the frame
// clock, making and destroying game objects and text assets. Registered by the host after the
// engine's bindings; never part of the engine assembly.
void RegisterTestSupportBindings();

// The natives of the physics stand-ins (PhysicsStandIns.cpp), registered beside the others.
void RegisterPhysicsStandInBindings();
