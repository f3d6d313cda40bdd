#pragma once

// Test tooling of the headless player: --job-workers N gives the particle, skinning and cloth-scene
// jobs a scheduler of their own with N workers (0: they run on the main thread), and --particle-digest N prints, every
// Nth frame and at the last, one line per playing particle system in list order:
//   particles <object> count <n> positions <FNV-1a 64 of the position bytes, hex>
// Main thread.

// After the engine started: installs the particle scheduler that --job-workers asks for.
void StartParticleTestTooling();
// After every frame.
void ParticleDigestAfterFrame();
// Before the engine shuts down: the particle scheduler goes.
void StopParticleTestTooling();
