#pragma once

// Seconds elapsed since the first call (which fixes the origin), from the monotonic clock.
// Never fails; safe to call from any thread.
double GetMonotonicSeconds();
