#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/Log.h"

// Captures everything printed to the console (log lines and PrintConsole output) while alive,
// through the console print hook; nothing reaches standard output meanwhile.
class ConsoleCapture
{
public:
    struct Entry
    {
        int type;
        std::string format;
        std::string text;
    };

    ConsoleCapture()
    {
        Entries().clear();
        SetConsolePrintHook(&ConsoleCapture::Hook);
    }
    ~ConsoleCapture() { SetConsolePrintHook(nullptr); }

    const std::vector<Entry>& entries() const { return Entries(); }
    size_t size() const { return Entries().size(); }
    void clear() { Entries().clear(); }

    // How many captured texts equal `text`.
    size_t Count(const std::string& text) const
    {
        size_t n = 0;
        for (const Entry& e : Entries())
            n += e.text == text;
        return n;
    }
    // How many captured texts contain `part`.
    size_t CountContaining(const std::string& part) const
    {
        size_t n = 0;
        for (const Entry& e : Entries())
            n += e.text.find(part) != std::string::npos;
        return n;
    }

    // The console line LogMessage prints for a message without error number and file.
    static std::string LogLine(const std::string& message, int line)
    {
        return message + "\n \n(Filename:  Line: " + std::to_string(line) + ")\n\n";
    }

private:
    static std::vector<Entry>& Entries()
    {
        static std::vector<Entry>* entries = new std::vector<Entry>();
        return *entries;
    }
    static int Hook(int type, const char* format, va_list args)
    {
        va_list copy;
        va_copy(copy, args);
        int length = vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        std::string text(length > 0 ? (size_t)length : 0, '\0');
        vsnprintf(text.data(), text.size() + 1, format, args);
        Entries().push_back({type, format, text});
        return 0;
    }
};
