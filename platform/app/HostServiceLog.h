#pragma once

#include <string>
#include <vector>

// The log of the host's service stand-ins (ads, game services, analytics, alerts, sharing): every
// call a device would act on lands here as one line "host <service>: <text>", so a run shows what
// a device would have shown. Lines go to the installed sink (standard output by default, flushed
// at once) and are kept in order in a journal for tests. Main thread only.
// Limitations: the journal grows for the life of the process unless a test clears it.

// A printf-style line; the text gets no newline of its own.
void HostServiceLog(const char* service, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Where lines go besides the journal; null goes back to standard output. The app shell routes
// them into the system log (HostAssert.h), and with --verbose into the engine's console, so that
// they interleave with its own lines (the console keeps a copy in the system log).
typedef void (*HostServiceLogSink)(const std::string& line);
void SetHostServiceLogSink(HostServiceLogSink sink);

// Every line since the start or the last clear, oldest first, without newlines.
const std::vector<std::string>& HostServiceJournal();
void ClearHostServiceJournal();
