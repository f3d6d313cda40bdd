#pragma once

#include <string>

// Scriptable-object assets in a source: a top-level entry `script: <class>` (optionally with
// `name`, `id` and `fields`) names a script class that derives from ScriptableObject and becomes a
// script object without a game object, stored with its fields as the player reads them. Script
// components (entries under a game object's `components`) name MonoBehaviour classes; each place
// refuses the other kind.

// The refusal text for a script class of that kind (MonoScript's kinds) at that place, or "" when
// it may stand there.
std::string ScriptKindRefusal(int kind, const std::string& name, bool component);
