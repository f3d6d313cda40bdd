#include "foundation/SystemInfo.h"

#include <sched.h>
#include <unistd.h>

int GetProcessorCount()
{
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count < 1 ? 1 : (int)count;
}

int GetAllowedProcessorCount()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return GetProcessorCount();
    const int count = CPU_COUNT(&set);
    return count < 1 ? 1 : count;
}
