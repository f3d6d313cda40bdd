// The environment watch's own check: one setenv while a second thread runs, which the preloaded
// watch must report.
#include <pthread.h>
#include <stdlib.h>

static pthread_mutex_t g_Lock = PTHREAD_MUTEX_INITIALIZER;
static pthread_cond_t g_Done = PTHREAD_COND_INITIALIZER;
static int g_Set = 0;

static void* Wait(void* unused)
{
    (void)unused;
    pthread_mutex_lock(&g_Lock);
    while (!g_Set)
        pthread_cond_wait(&g_Done, &g_Lock);
    pthread_mutex_unlock(&g_Lock);
    return NULL;
}

int main(void)
{
    pthread_t waiter;
    if (pthread_create(&waiter, NULL, Wait, NULL) != 0)
        return 1;
    setenv("QUARN_WATCH_CHECK", "1", 1);
    pthread_mutex_lock(&g_Lock);
    g_Set = 1;
    pthread_cond_signal(&g_Done);
    pthread_mutex_unlock(&g_Lock);
    pthread_join(waiter, NULL);
    return 0;
}
