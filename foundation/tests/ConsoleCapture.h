#pragma once

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Log.h"

// Keeps everything printed to the console (log lines and PrintConsole output) while alive, from
// any thread, through the console print hook; nothing reaches standard output meanwhile.
//
// A logged message appears as one entry: "<message>\n \n(Filename: <file> Line: <line>)\n\n".
// Captures nest: an inner one keeps what is printed while it lives and hands the hook back to the
// outer one when it ends (a fixture can keep a set-up step quiet inside a test's capture).
// Create and destroy them on one thread, innermost last; the questions may be asked from any.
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
        std::lock_guard<std::mutex> lock(Guard());
        m_Outer = Active();
        Active() = this;
        SetConsolePrintHook(&ConsoleCapture::Hook);
    }
    ~ConsoleCapture()
    {
        std::lock_guard<std::mutex> lock(Guard());
        Active() = m_Outer;
        if (m_Outer == nullptr)
            SetConsolePrintHook(nullptr);
    }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    // A copy of what was printed so far, in order.
    std::vector<Entry> entries() const
    {
        std::lock_guard<std::mutex> lock(Guard());
        return m_Entries;
    }
    std::vector<std::string> Texts() const
    {
        std::lock_guard<std::mutex> lock(Guard());
        std::vector<std::string> texts;
        for (const Entry& e : m_Entries)
            texts.push_back(e.text);
        return texts;
    }
    size_t size() const
    {
        std::lock_guard<std::mutex> lock(Guard());
        return m_Entries.size();
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(Guard());
        m_Entries.clear();
    }

    // How many captured texts equal `text`.
    size_t Count(const std::string& text) const
    {
        std::lock_guard<std::mutex> lock(Guard());
        size_t n = 0;
        for (const Entry& e : m_Entries)
            n += e.text == text;
        return n;
    }
    // How many captured texts contain `part`.
    size_t CountContaining(const std::string& part) const
    {
        std::lock_guard<std::mutex> lock(Guard());
        size_t n = 0;
        for (const Entry& e : m_Entries)
            n += e.text.find(part) != std::string::npos;
        return n;
    }

    // The number of logged messages (console prints without a source line are not counted).
    int MessageCount() const { return (int)CountContaining("\n(Filename: "); }
    // How often the message was logged with an empty file text and the given line.
    int CountMessage(std::string_view message, int line) const { return (int)Count(LogLine(std::string(message), line)); }
    // How often the message was logged, whatever its file and line.
    int CountMessage(std::string_view message) const
    {
        const std::string head = std::string(message) + "\n \n(Filename: ";
        std::lock_guard<std::mutex> lock(Guard());
        int count = 0;
        for (const Entry& e : m_Entries)
            count += e.text.compare(0, head.size(), head) == 0;
        return count;
    }
    // True when exactly one message was logged and it was this one.
    bool LoggedOnly(std::string_view message) const { return MessageCount() == 1 && CountMessage(message) == 1; }

    // The console text LogMessage prints for a message without error number and file.
    static std::string LogLine(const std::string& message, int line)
    {
        return message + "\n \n(Filename:  Line: " + std::to_string(line) + ")\n\n";
    }

private:
    static std::mutex& Guard()
    {
        static std::mutex* mutex = new std::mutex();
        return *mutex;
    }
    static ConsoleCapture*& Active()
    {
        static ConsoleCapture* active = nullptr;
        return active;
    }
    static int Hook(int type, const char* format, va_list args)
    {
        va_list copy;
        va_copy(copy, args);
        const int length = vsnprintf(nullptr, 0, format, copy);
        va_end(copy);
        std::string text(length > 0 ? (size_t)length : 0, '\0');
        vsnprintf(text.data(), text.size() + 1, format, args);
        std::lock_guard<std::mutex> lock(Guard());
        if (Active() != nullptr)
            Active()->m_Entries.push_back({type, format, std::move(text)});
        return 0;
    }

    ConsoleCapture* m_Outer = nullptr;
    std::vector<Entry> m_Entries;
};
