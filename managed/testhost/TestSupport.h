#pragma once

// Natives that the managed tests call to set up and observe the engine around the API under test
// (class QuarnEngine.Tests.Native of the test assembly): capture of the log, stepping the frame
// clock, making and destroying game objects and text assets, and what the application calls left
// with the platform (the display link's interval, the quit request, opened addresses, the
// screenshot request, user authorization, queued level loads). Registered by the host after the engine's bindings,
// which also installs the host's display-link stand-in; never part of the engine assembly.
void RegisterTestSupportBindings();

// The natives around terrains (TerrainTestSupport.cpp).
void RegisterTerrainTestBindings();

// The natives of the physics stand-ins (PhysicsStandIns.cpp), registered beside the others.
void RegisterPhysicsStandInBindings();

// The natives around the audio API (AudioTestSupport.cpp), registered beside the others.
void RegisterAudioTestBindings();

// The natives that render a frame of every camera and read its pixels (DrawSupport.cpp).
void RegisterDrawTestSupportBindings();

// The natives around the particle system API (ParticleTestSupport.cpp).
void RegisterParticleTestBindings();
// The natives around the legacy animation API (AnimationTestSupport.cpp).
void RegisterAnimationTestBindings();
void RegisterLivenessTestBindings();

// A dynamic font set up as the built-in one, for the Font API tests (FontTestSupport.cpp).
void RegisterFontTestBindings();
