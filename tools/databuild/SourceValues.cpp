/*
 * Checks YAML values for type and range, and meters how much generated content a source asks for.
 * Fail keeps the first problem with its line, and the readers test Ok before anything else, so
 * later calls in a chain neither write values nor replace the message. For the value readers an
 * absent node is a success that leaves the target alone, which lets callers preset defaults.
 * Charge reports through the same Fail, counting against the innermost open Scope.
 */
#include "tools/databuild/SourceValues.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

int SourceValues::Line(const YAML::Node& node)
{
    // yaml-cpp counts lines from 0 and gives a negative line to a node without a position.
    // IsDefined comes first because Mark throws on an invalid node.
    return node.IsDefined() && node.Mark().line >= 0 ? node.Mark().line + 1 : 0;
}

bool SourceValues::HexColor(const std::string& text, uint8_t rgba[4])
{
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#' ||
        text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return false;
    // Alpha is set to opaque first and overwritten only by the longer form: "#ff8000" runs the
    // loop three times for 255, 128, 0 and keeps 255.
    rgba[3] = 255;
    for (size_t i = 0; 1 + 2 * i < text.size(); ++i)
        rgba[i] = (uint8_t)std::strtol(text.substr(1 + 2 * i, 2).c_str(), nullptr, 16);
    return true;
}

bool SourceValues::Fail(const YAML::Node& at, const std::string& what)
{
    // Returns false without storing anything once an error is held, so the first one stays.
    if (!m_Error.empty())
        return false;
    m_Line = Line(at);
    m_Error = what;
    return false;
}

bool SourceValues::OnlyKeys(const YAML::Node& map, std::initializer_list<const char*> keys, const std::string& what)
{
    if (!Ok())
        return false;
    // Unlike the value readers, this one treats an absent node as a failure.
    if (!map.IsDefined() || !map.IsMap())
        return Fail(map, "expected a mapping (" + what + ")");
    for (const auto& entry : map)
    {
        const std::string key = entry.first.Scalar();
        bool known = false;
        for (const char* name : keys)
            known |= key == name;
        if (!known)
            return Fail(entry.first, "unknown key \"" + key + "\" in " + what);
    }
    return true;
}

bool SourceValues::Number(const YAML::Node& node, const char* name, double low, double high, double& out)
{
    if (!Ok())
        return false;
    if (!node.IsDefined())
        return true;
    if (!node.IsScalar())
        return Fail(node, std::string(name) + ": expected a number");
    const std::string text = node.Scalar();
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text must be consumed, so "4px" is refused, as are infinities and NaN. Empty text
    // needs its own test, because there the end pointer already equals the end of the text.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value))
        return Fail(node, std::string(name) + ": expected a number, not \"" + text + "\"");
    if (value < low || value > high)
    {
        char range[64];
        std::snprintf(range, sizeof(range), "%g to %g", low, high);
        return Fail(node, std::string(name) + ": " + text + " is outside " + range);
    }
    out = value;
    return true;
}

bool SourceValues::Number(const YAML::Node& node, const char* name, double low, double high, float& out)
{
    // Starts from the current value, so an absent node writes the same value back.
    double value = out;
    if (!Number(node, name, low, high, value))
        return false;
    out = (float)value;
    return true;
}

bool SourceValues::Integer(const YAML::Node& node, const char* name, long low, long high, int& out)
{
    double value = out;
    if (!Number(node, name, (double)low, (double)high, value))
        return false;
    // The test is on the value, not the spelling: "4.0" and "1e3" pass, "2.5" does not.
    if (value != std::floor(value))
        return Fail(node, std::string(name) + ": expected a whole number");
    out = (int)value;
    return true;
}

bool SourceValues::Boolean(const YAML::Node& node, const char* name, bool& out)
{
    if (!Ok())
        return false;
    if (!node.IsDefined())
        return true;
    // Only these two lower-case spellings count; "yes" or "True" is refused.
    if (node.IsScalar() && (node.Scalar() == "true" || node.Scalar() == "false"))
        return out = node.Scalar() == "true", true;
    return Fail(node, std::string(name) + ": expected true or false");
}

bool SourceValues::Numbers(const YAML::Node& node, const char* name, size_t count, float* out)
{
    if (!Ok())
        return false;
    if (!node.IsDefined())
        return true;
    if (!node.IsSequence() || node.size() != count)
        return Fail(node, std::string(name) + ": expected " + std::to_string(count) + " numbers");
    // A bad element stops the loop, but those before it have already been written to out.
    for (size_t i = 0; i < count; ++i)
        if (!Number(node[i], name, -1e9, 1e9, out[i]))
            return false;
    return true;
}

bool SourceValues::Color(const YAML::Node& node, const char* name, float* rgba)
{
    if (!Ok())
        return false;
    if (!node.IsDefined())
        return true;
    if (node.IsScalar())
    {
        const std::string text = node.Scalar();
        uint8_t bytes[4];
        if (!HexColor(text, bytes))
            return Fail(node, std::string(name) + ": expected \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a], not \"" + text + "\"");
        for (int i = 0; i < 4; ++i)
            rgba[i] = (float)bytes[i] / 255.0f;
        return true;
    }
    if (!node.IsSequence() || (node.size() != 3 && node.size() != 4))
        return Fail(node, std::string(name) + ": expected \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]");
    // Set before the loop so that a list of three channels comes out opaque; a fourth element
    // replaces it.
    rgba[3] = 1.0f;
    for (size_t i = 0; i < node.size(); ++i)
        if (!Number(node[i], name, 0.0, 1.0, rgba[i]))
            return false;
    return true;
}

bool SourceValues::Choice(const YAML::Node& node, const char* name, std::initializer_list<const char*> names, int& out)
{
    if (!Ok())
        return false;
    if (!node.IsDefined())
        return true;
    std::string list;
    int index = 0;
    for (const char* choice : names)
    {
        // A name and its position are equal: with the choices "low" and "high", both "high" and
        // "1" give 1.
        if (node.IsScalar() && (node.Scalar() == choice || node.Scalar() == std::to_string(index)))
            return out = index, true;
        // The list of names grows as choices fail to match, so it is complete when the error below
        // needs it.
        list += (list.empty() ? "" : ", ") + std::string(choice);
        ++index;
    }
    return Fail(node, std::string(name) + ": expected one of " + list);
}

namespace
{
// The innermost open account; the others hang behind it through m_Previous.
SourceWork::Scope* g_OpenWork = nullptr;
}

// The old account is saved in the initialiser, before the body replaces it. Scopes must end in the
// reverse order of their opening, or the wrong account is put back.
SourceWork::Scope::Scope(uint64_t limit) : m_Limit(limit), m_Previous(g_OpenWork)
{
    g_OpenWork = this;
}

SourceWork::Scope::~Scope()
{
    g_OpenWork = m_Previous;
}

bool SourceWork::Charge(SourceValues& values, const YAML::Node& at, uint64_t units)
{
    if (!values.Ok())
        return false;
    if (g_OpenWork == nullptr)
        return true;
    Scope& work = *g_OpenWork;
    const uint64_t limit = work.m_Limit;
    // Compares against what is left instead of adding first, so huge units cannot wrap around.
    // With a limit of 100 and 90 used, 20 exceeds the remaining 10 and the count becomes 101. It
    // then stays above the limit, so each later charge fails, even one of 0 units.
    work.m_Used = units > limit - std::min(work.m_Used, limit) ? limit + 1 : work.m_Used + units;
    if (work.m_Used <= limit)
        return true;
    return values.Fail(at, "too much to generate: the source's pictures and sounds come to more than " +
                               std::to_string(limit) + " pixels and samples");
}

// After a charge has gone past the limit this gives the limit plus one, not the sum that was asked
// for.
uint64_t SourceWork::Used()
{
    return g_OpenWork != nullptr ? g_OpenWork->m_Used : 0;
}
