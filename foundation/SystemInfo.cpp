#include "foundation/SystemInfo.h"

#include <unistd.h>

int GetProcessorCount()
{
    long count = sysconf(_SC_NPROCESSORS_ONLN);
    return count < 1 ? 1 : (int)count;
}
