#pragma once

// Test tooling of the headless player: --job-workers N gives the particle, skinning and cloth-scene
// jobs a scheduler of their own with N workers (0: they run on the main thread), and --particle-digest N prints, every
// Nth frame and at the last, one line per playing particle system in list order:
//   particles <object> count <n> positions <FNV-1a 64 of the position bytes, hex>
// Main thread.

#include <cstddef>
#include <cstdint>

// The hash of the digest lines (FNV-1a, 64 bits), also the cloth digest's.
uint64_t Fnv1a64(const void* data, size_t size);

// After the engine started: installs the particle scheduler that --job-workers asks for.
void StartParticleTestTooling();
// After every frame.
void ParticleDigestAfterFrame();
// Before the engine shuts down: the particle scheduler goes.
void StopParticleTestTooling();
