// Preloaded into a player by environment_watch.py: every change of the process's environment
// (setenv, unsetenv, putenv) made while the process runs more than one thread prints one line
// "environment watch: <call> <name> with <N> threads running" to standard error, then the call goes
// on. Changing the environment moves its table when a variable is added, and another thread
// reading it at that moment (the GL driver loads on a thread of its own and reads its settings
// with getenv throughout) reads freed memory.
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

static int RunningThreads(void)
{
    DIR* tasks = opendir("/proc/self/task");
    if (tasks == NULL)
        return 0;
    int count = 0;
    for (struct dirent* entry = readdir(tasks); entry != NULL; entry = readdir(tasks))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(tasks);
    return count;
}

static void Note(const char* call, const char* name, size_t length)
{
    const int threads = RunningThreads();
    if (threads > 1)
        fprintf(stderr, "environment watch: %s %.*s with %d threads running\n", call, (int)length, name, threads);
}

int setenv(const char* name, const char* value, int overwrite)
{
    Note("setenv", name, strlen(name));
    int (*next)(const char*, const char*, int) = (int (*)(const char*, const char*, int))dlsym(RTLD_NEXT, "setenv");
    return next(name, value, overwrite);
}

int unsetenv(const char* name)
{
    Note("unsetenv", name, strlen(name));
    int (*next)(const char*) = (int (*)(const char*))dlsym(RTLD_NEXT, "unsetenv");
    return next(name);
}

int putenv(char* text)
{
    const char* equals = strchr(text, '=');
    Note("putenv", text, equals != NULL ? (size_t)(equals - text) : strlen(text));
    int (*next)(char*) = (int (*)(char*))dlsym(RTLD_NEXT, "putenv");
    return next(text);
}
