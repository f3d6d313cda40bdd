#pragma once

// The managed test host's natives of the game-service platform (QuarnEngine.Tests.SocialNative):
// the host service's state and the frame's end; installs the frame's game-service drain. Compiled
// into quarn-scripttest (managed/testhost/), not into the shell's libraries.
void RegisterSocialTestBindings();
