#pragma once

#include <cstdint>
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
    // The four bytes r, g, b, a of a colour written "#RRGGBB" (opaque) or "#RRGGBBAA", hexadecimal
    // digits of either case; false for any other text, leaving `rgba` as it is.
    static bool HexColor(const std::string& text, uint8_t rgba[4]);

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

// The work one source file may ask of the generators, so that no source keeps the build busy
// for minutes, counted in pixels and samples over the whole source (the pictures of atlases
// included) before the work is done: each picture twice (cleared, stored) and each of its layers
// (a shape's pixels; a text's pixel size squared for each byte of it, twice: its glyphs are copied
// and laid over the picture); each clip's samples twice (cleared, converted) and each note's, per
// channel. Each layer and note also counts a fixed amount for what it costs besides. The limit,
// about a billion, lets a source draw a 4096 x 4096 picture with some 60 full-size layers or mix
// over 200 seconds of stereo sound at 96 kHz; the game's sources use a small fraction of it.
// DataBuilder::BuildFile opens one account per source; without one nothing is counted.
class SourceWork
{
public:
    static constexpr uint64_t kLimit = 1ull << 30;
    static constexpr uint64_t kPerLayer = 4096;
    static constexpr uint64_t kPerNote = 1024;

    // Opens the account of one source (the previous one comes back when it ends).
    class Scope
    {
    public:
        explicit Scope(uint64_t limit = kLimit);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        uint64_t m_Limit;
        uint64_t m_Used = 0;
        Scope* m_Previous;
        friend class SourceWork;
    };

    // Counts `units` against the open account; past the limit it fails `values` at `at` with the
    // one line that says so, and every later charge of the source fails too.
    static bool Charge(SourceValues& values, const YAML::Node& at, uint64_t units);
    // The units counted so far in the open account (0 without one).
    static uint64_t Used();
};
