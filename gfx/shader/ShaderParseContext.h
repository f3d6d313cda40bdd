#pragma once

#include <climits>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "gfx/shader/ShaderParser.h"

// State of one parse, shared by the generated scanner and grammar (not a public interface).
namespace Glimmer
{
struct ParseContext
{
    ShaderErrors* errors = nullptr;
    int platform = 0;
    int line = 1;
    // Counts a line end; a "#LINE" near the int maximum saturates there rather than overflowing.
    void NextLine()
    {
        if (line < INT_MAX)
            ++line;
    }
    ParserShader* result = nullptr;
    // Bottom entry: the default state; every entry above it is owned here.
    std::deque<ParserState*> states;
    std::unique_ptr<ParserSubProgramList> programs[kProgramSlotCount];
    bool skipVariant = false;
    // Temporary strings of the scanner, freed together when the parse ends.
    std::vector<std::unique_ptr<char[]>> stringBlocks;
    size_t blockUsed = 0;

    char* AllocString(const char* text, size_t length);
    ParserState& Top() { return *states.back(); }
    void PushStateCopy() { states.push_back(new ParserState(*states.back())); }
    void PopState()
    {
        delete states.back();
        states.pop_back();
    }
};

// Adds "Parse error: <message>" as an error at the current line.
int ReportParseError(ParseContext& context, const char* message);
}

// The grammar's entry: 0 success, 1 syntax error, 2 stack exhausted.
int GlimmerParseShaderText(Glimmer::ParseContext& context, void* scanner);
