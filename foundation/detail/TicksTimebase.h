#pragma once

// Forgets the timebase read on first use, so the next conversion queries the platform again.
// For tests that inject a timebase.
void ResetTicksTimebase();
