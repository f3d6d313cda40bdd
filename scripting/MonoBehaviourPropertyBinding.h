#pragma once

class IAnimationBinding;

// The animation binding (custom type 24 of MonoBehaviour) that drives a behaviour's enabled flag
// from an "m_Enabled" float curve: above 0.001 or below -0.001 enables, else disables. Registered
// with the generic binding cache by the MonoBehaviour class initialisation, freed at its clean-up.
void RegisterMonoBehaviourPropertyBinding();
void UnregisterMonoBehaviourPropertyBinding();
// The registered instance, or null.
IAnimationBinding* GetMonoBehaviourPropertyBinding();
