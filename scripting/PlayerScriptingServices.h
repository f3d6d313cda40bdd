#pragma once

// Fills the managed runtime's entries of the player's PlayerServices (player/PlayerLoop.h) with
// this host's runtime start and stop, domain and thread attachment, and installs the frame's mouse
// events and coroutine releases into their slots. Called by the shell and the test hosts before
// the engine starts; calling it again changes nothing.
void InstallPlayerScriptingServices();
