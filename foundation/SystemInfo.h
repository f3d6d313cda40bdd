#pragma once

// The number of processor cores online on this machine; at least 1.
int GetProcessorCount();

// The number of processors the calling thread may run on: its affinity mask, which a launcher may
// narrow to fewer than GetProcessorCount and which the threads it starts inherit; at least 1.
// Read again on every call.
int GetAllowedProcessorCount();
