/*
 * Wraps an unnamed POSIX semaphore shared only between threads of this process, and logs failed
 * calls instead of returning a status.
 */
#include "foundation/Semaphore.h"

#include <cerrno>
#include <cstdio>

#include "foundation/Log.h"

namespace
{
void ReportSemaphoreError(const char* operation, int line)
{
    char message[96];
    // errno is formatted before LogMessage runs, since calls made while logging could overwrite
    // it.
    snprintf(message, sizeof(message), "Failed to %s a semaphore (errno:%d)\n", operation, errno);
    LogMessage(message, 0, "", line, kLogModeError, 0, 0);
}
}

Semaphore::Semaphore()
{
    if (sem_init(&m_Semaphore, 0, 0) != 0)
        ReportSemaphoreError("open", __LINE__);
}

Semaphore::~Semaphore()
{
    if (sem_destroy(&m_Semaphore) != 0)
        ReportSemaphoreError("close", __LINE__);
}

void Semaphore::Signal()
{
    if (sem_post(&m_Semaphore) != 0)
        ReportSemaphoreError("post to", __LINE__);
}

void Semaphore::WaitForSignal()
{
    while (sem_wait(&m_Semaphore) != 0)
    {
        // An interrupted wait has taken no unit, so it starts again.
        if (errno == EINTR)
            continue;
        ReportSemaphoreError("wait on", __LINE__);
        return;
    }
}
