#pragma once

// The number of processor cores online on this machine; at least 1.
int GetProcessorCount();
