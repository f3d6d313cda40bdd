#pragma once

#include <cstddef>
#include <string>

// Text functions over GLSL ES shader sources: fog patching of a vertex/fragment pair and the small
// scanners it is built from. Pure text work: no GL, no allocation besides the strings, no logging.
// Every function accepts arbitrary bytes (positions past the end are clamped).

// The number of a leading version directive ("#" then "version" then a decimal number, white space
// allowed around the "#"), else 0. Only the first directive at `start` is examined.
int GetGLSLVersion(const std::string& text, size_t start);

// The position of the first character at or after `start` that is neither white space nor part of a
// line beginning with "#"; the text's length when there is none.
size_t SkipPreprocessorLines(const std::string& text, size_t start);

// Moves `position` past the next ";" and the line breaks right after it. True while the new position
// is still inside the text; false (position at the end) when there is no ";" or nothing follows it.
bool AdvancePastStatement(const std::string& text, size_t& position);

// Replaces every occurrence of `find` from `start` on, continuing after each inserted replacement.
// An empty `find` does nothing.
void ReplaceAllInString(std::string& text, const std::string& find, const std::string& replacement, size_t start);

// Rewrites a vertex/fragment pair in place so that it draws with fog of `fogMode` (1 linear,
// 2 exponential, 3 exponential squared; any other mode declares the fog names but computes nothing).
//   perVertex 1: the vertex stage premultiplies the fog colour and passes two vec4 varyings;
//   perVertex 0: the vertex stage passes one float factor and the fragment stage mixes.
// Declares the uniforms "_quarn_FogParams" (x exp2 density, y exp density, z/w linear scale and
// offset) and "_quarn_FogColor"; uses `in`/`out` instead of `varying` for versions 150 and up.
// False when the vertex text never writes gl_Position (or nothing follows that statement), or the
// fragment text has no colour output, no main body or no closing brace; the texts are then partly
// rewritten and must be discarded.
bool PatchShaderForFog(std::string& vertexText, std::string& fragmentText, int fogMode, int perVertex);

// True when 2 + the occurrences of "varying " in the vertex text fit in `maxVaryingVectors`: the
// per-vertex fog variant (two more varyings) can be used.
bool HasRoomForFogVaryings(const std::string& vertexText, int maxVaryingVectors);

// True when a uniform reported by GL is an array: its size is above 1, or its name (of `length`
// characters, at least 4) ends in "[0]"; `hasSuffix` (may be null) reports the latter.
bool IsArrayUniformName(const char* name, int length, int arraySize, bool* hasSuffix);
