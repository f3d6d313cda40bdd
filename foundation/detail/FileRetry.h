#pragma once

// The pause between open attempts of File::Open with kFileFlagRetryOnOpenFail. Thread::Sleep
// unless replaced; tests replace it to observe the attempts without waiting.
typedef void (*FileRetrySleepFunction)(double seconds);
void SetFileRetrySleepFunction(FileRetrySleepFunction function);   // null restores Thread::Sleep
