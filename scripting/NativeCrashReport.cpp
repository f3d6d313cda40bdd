#include "scripting/NativeCrashReport.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

#include <mono/jit/jit.h>

namespace
{
const int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};

void WriteText(const char* text)
{
    size_t left = std::strlen(text);
    while (left > 0)
    {
        const ssize_t written = write(STDERR_FILENO, text, left);
        if (written <= 0)
            return;
        text += written;
        left -= static_cast<size_t>(written);
    }
}

void WriteHex(uintptr_t value)
{
    char digits[2 + sizeof(value) * 2 + 1];
    char* at = digits + sizeof(digits) - 1;
    *at = '\0';
    do
    {
        *--at = "0123456789abcdef"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    *--at = 'x';
    *--at = '0';
    WriteText(at);
}

void WriteDecimal(long value)
{
    char digits[24];
    char* at = digits + sizeof(digits) - 1;
    *at = '\0';
    const bool negative = value < 0;
    unsigned long magnitude = negative ? 0ul - (unsigned long)value : (unsigned long)value;
    do
    {
        *--at = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        *--at = '-';
    WriteText(at);
}

const char* SignalName(int signal)
{
    switch (signal)
    {
        case SIGSEGV: return "SIGSEGV";
        case SIGBUS: return "SIGBUS";
        case SIGILL: return "SIGILL";
        case SIGFPE: return "SIGFPE";
        default: return "a fault signal";
    }
}

// Runs inside the fault, so it calls only what is safe in a signal handler: write on a descriptor,
// text it formats in buffers on its own stack, backtrace (whose unwinder the installer loaded),
// backtrace_symbols_fd (which writes each line itself, without allocating), signal and abort. No
// heap, no stdio, no lock the interrupted code may hold.
void ReportNativeCrash(int signal, siginfo_t* info, void*)
{
    WriteText("\nNative crash: ");
    WriteText(SignalName(signal));
    // The kernel's own codes are positive and come with the faulting address; a signal a process
    // sent (kill, raise, sigqueue: a code of zero or below) carries the sender's process ID in the
    // place of the address.
    if (info != nullptr && info->si_code <= 0)
    {
        WriteText(" sent by process ");
        WriteDecimal(info->si_pid);
    }
    else
    {
        WriteText(" at address ");
        WriteHex(reinterpret_cast<uintptr_t>(info != nullptr ? info->si_addr : nullptr));
    }
    WriteText("; the native stack, innermost first:\n");
    void* frames[128];
    const int count = backtrace(frames, 128);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    WriteText("\n");
    std::signal(SIGABRT, SIG_DFL);
    std::abort();
}
}

void InstallNativeCrashReport()
{
    // backtrace() loads the unwinder on its first call: not in a signal handler.
    void* warm[1];
    backtrace(warm, 1);
    for (int signal : kFaultSignals)
    {
        struct sigaction current = {};
        if (sigaction(signal, nullptr, &current) != 0)
            continue;
        const bool byDefault = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
        if (!byDefault)
            continue;
        struct sigaction action = {};
        action.sa_sigaction = &ReportNativeCrash;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
    mono_set_signal_chaining(1);
}
