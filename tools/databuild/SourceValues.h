#pragma once

#include <initializer_list>
#include <string>

#include <yaml-cpp/yaml.h>

// Reads the values of the generated-content sources (images, atlases, audio clips) and keeps the
// first problem with the line of the source node it was found at. Every read returns false after
// a failure, so a source reader can chain them and report once.
class SourceValues
{
public:
    // The 1-based line of a node (0 when it has none: nodes the builder made).
    static int Line(const YAML::Node& node);

    bool Fail(const YAML::Node& at, const std::string& what);
    // True when the mapping has only the given keys (a scalar other than a mapping fails).
    bool OnlyKeys(const YAML::Node& map, std::initializer_list<const char*> keys, const std::string& what);

    // A number in [low, high]; an undefined node leaves `out` as it is.
    bool Number(const YAML::Node& node, const char* name, double low, double high, double& out);
    bool Number(const YAML::Node& node, const char* name, double low, double high, float& out);
    // A whole number in [low, high]; an undefined node leaves `out` as it is.
    bool Integer(const YAML::Node& node, const char* name, long low, long high, int& out);
    bool Boolean(const YAML::Node& node, const char* name, bool& out);
    // A sequence of `count` numbers; an undefined node leaves `out` as it is.
    bool Numbers(const YAML::Node& node, const char* name, size_t count, float* out);
    // A colour: "#rrggbb", "#rrggbbaa", [r, g, b] or [r, g, b, a] with channels 0 to 1.
    bool Color(const YAML::Node& node, const char* name, float* rgba);
    // One of the names (its index), or its index written as a number.
    bool Choice(const YAML::Node& node, const char* name, std::initializer_list<const char*> names, int& out);

    bool Ok() const { return m_Error.empty(); }
    int GetLine() const { return m_Line; }
    const std::string& GetError() const { return m_Error; }

private:
    int m_Line = 0;
    std::string m_Error;
};
