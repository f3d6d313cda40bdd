#pragma once

// Fills the player's PlayerScriptingHooks (player/PlayerScriptingHooks.h) with this host's
// runtime start and stop, domain and thread attachment, the frame's mouse events and the
// coroutine releases. Called by the shell and the test hosts before the engine starts; calling it
// again changes nothing.
void InstallPlayerScriptingHooks();
