#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// Stands for the platform's property-list values (strings, numbers, booleans, dictionaries and
// arrays) as they appear in the bundle's information dictionary, notification user information
// and launch options. Values are immutable once built and cheap to copy (containers are shared).
// Limitations: no dates or data; numbers are 64-bit floats.
class HostValue;
using HostDictionary = std::map<std::string, HostValue>;
using HostArray = std::vector<HostValue>;

class HostValue
{
public:
    HostValue() = default;  // nil
    HostValue(bool value) : m_Value(value) {}
    HostValue(int value) : m_Value((double)value) {}
    HostValue(double value) : m_Value(value) {}
    HostValue(const char* value) : m_Value(std::string(value)) {}
    HostValue(std::string value) : m_Value(std::move(value)) {}
    HostValue(HostDictionary value) : m_Value(std::make_shared<const HostDictionary>(std::move(value))) {}
    HostValue(HostArray value) : m_Value(std::make_shared<const HostArray>(std::move(value))) {}

    bool IsNil() const { return std::holds_alternative<std::monostate>(m_Value); }
    bool IsString() const { return std::holds_alternative<std::string>(m_Value); }
    bool IsNumber() const { return std::holds_alternative<double>(m_Value) || std::holds_alternative<bool>(m_Value); }
    bool IsDictionary() const { return std::holds_alternative<std::shared_ptr<const HostDictionary>>(m_Value); }
    bool IsArray() const { return std::holds_alternative<std::shared_ptr<const HostArray>>(m_Value); }

    // The text of a string; empty for anything else.
    const std::string& String() const;
    // An empty dictionary or array for values of another kind.
    const HostDictionary& Dictionary() const;
    const HostArray& Array() const;

    // The platform's conversions: a number converts directly; a string as its leading decimal
    // integer (0 when there is none) for IntValue, and for BoolValue true when, after optional
    // white space and sign, it begins with "Y", "y", "T", "t" or a digit 1 to 9. Nil gives 0/false.
    int IntValue() const;
    bool BoolValue() const;
    // A number entry's value into *out: true for numbers, false (out untouched) for everything
    // else, booleans included.
    bool GetNumber(double* out) const;

    // The entry of a dictionary value, nil when absent or when this is not a dictionary.
    const HostValue& operator[](const std::string& key) const;

private:
    std::variant<std::monostate, bool, double, std::string, std::shared_ptr<const HostDictionary>,
                 std::shared_ptr<const HostArray>>
        m_Value;
};

// Reads a small configuration file of "key = value" lines (blank lines and lines starting with
// "#" are skipped) into a dictionary. Values are typed: "true"/"false" become booleans, decimal
// numbers become numbers, "[a, b, ...]" becomes an array of strings, a value in double quotes is
// the text between them (so "1.10" stays the text 1.10), anything else stays text.
// A missing or unreadable file gives false and leaves `out` empty; malformed lines are skipped.
// Only a regular file of at most kMaxHostConfigFileBytes is read: anything else (a named pipe, which
// would block the start, a device, a folder, a huge file) gives false with one line on standard error.
constexpr size_t kMaxHostConfigFileBytes = 1 << 20;
bool ReadHostConfigFile(const std::string& path, HostDictionary& out);
// The text of such a file under the same rules (`text` empty and false otherwise); the line names
// the file and what it is, never what it holds.
bool ReadHostConfigFileText(const std::string& path, std::string& text);
// The same for text already in memory.
HostDictionary ParseHostConfigText(const std::string& text);
// The lines of such a text untyped: each key with its value's text, trimmed (a later line of a
// key replaces an earlier one).
std::map<std::string, std::string> ParseHostConfigLines(const std::string& text);
