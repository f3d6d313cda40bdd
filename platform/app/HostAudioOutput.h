#pragma once

// The device's audio output for the mixer (platform/audio): float stereo at 44100 Hz through
// SDL2's queued audio. Installed by the application when it runs with a display; headless runs
// keep the mixer's no-sound output and its virtual clock, so they repeat exactly.
void InstallHostAudioOutput();
void RemoveHostAudioOutput();
