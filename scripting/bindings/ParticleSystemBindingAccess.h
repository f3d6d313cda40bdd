#pragma once

class Object;

// What the particle system internal calls need of the particle module's systems (class 198). The
// module installs the answers when its class starts; until it does the getters answer 0 and false
// and the setters do nothing. Main thread.
struct ParticleSystemBindingAccess
{
    // Waits for the frame's particle jobs (every call runs it first).
    void (*syncJobs)();
    void (*setEmissionEnabled)(Object& system, bool enabled);
    float (*getStartSpeed)(Object& system);
    void (*setStartSpeed)(Object& system, float value);
    float (*getStartSize)(Object& system);
    void (*setStartSize)(Object& system, float value);
    float (*getGravityModifier)(Object& system);
    void (*setGravityModifier)(Object& system, float value);
    void (*play)(Object& system);
    bool (*isAlive)(Object& system);
};

// The record stays the caller's and must outlive its installation; null removes it.
void SetParticleSystemBindingAccess(const ParticleSystemBindingAccess* access);
