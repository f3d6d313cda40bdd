/*
 * Adds fog to a shader pair by plain substring search and insertion, without parsing GLSL.
 * PatchShaderForFog first inserts matching declarations into both texts, then the fog computation
 * into the vertex text, and last redirects the fragment output through a temporary that is blended
 * at the end. The two tables of declarations and the table of computations share the variant
 * index, so their names and types must change together. The remaining functions are scanners
 * without shared state.
 */
#include "foundation/GlslFogPatch.h"

#include <cstring>

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

size_t SkipSpace(const std::string& text, size_t p)
{
    while (p < text.size() && IsSpace(text[p]))
        ++p;
    return p;
}

// Clamps the position because std::string::insert throws when it lies beyond the end.
void InsertAt(std::string& text, size_t position, const char* insert)
{
    text.insert(position < text.size() ? position : text.size(), insert);
}

const char* const kVertexDeclarations[2][2] = {
    // perVertex 0: varying, out
    {"uniform highp vec4 _quarn_FogParams;\nvarying lowp float _quarn_FogVar;\n",
     "uniform highp vec4 _quarn_FogParams;\nout lowp float _quarn_FogVar;\n"},
    // perVertex 1
    {"uniform highp vec4 _quarn_FogParams;\nuniform lowp vec4 _quarn_FogColor;\nvarying lowp vec4 "
     "_quarn_FogColorPreMul;\nvarying lowp vec4 _quarn_FogVar;\n",
     "uniform highp vec4 _quarn_FogParams;\nuniform lowp vec4 _quarn_FogColor;\nout lowp vec4 "
     "_quarn_FogColorPreMul;\nout lowp vec4 _quarn_FogVar;\n"},
};

// Names and types must match the vertex table for the stages to link. The per-vertex variant needs
// no fog colour uniform here, since the vertex stage has already multiplied it in.
const char* const kFragmentDeclarations[2][2] = {
    {"uniform lowp vec4 _quarn_FogColor;\nvarying lowp float _quarn_FogVar;\n",
     "uniform lowp vec4 _quarn_FogColor;\nin lowp float _quarn_FogVar;\n"},
    {"varying lowp vec4 _quarn_FogColorPreMul;\nvarying lowp vec4 _quarn_FogVar;\n",
     "in lowp vec4 _quarn_FogColorPreMul;\nin lowp vec4 _quarn_FogVar;\n"},
};

// Fog computations by mode 1..3 and variant (perVertex 0, 1).
const char* const kFogComputation[3][2] = {
    {"  _quarn_FogVar = clamp (_quarn_FogParams.z * gl_Position.z + _quarn_FogParams.w, 0.0, 1.0);\n",
     "  _quarn_FogVar = vec4(clamp (_quarn_FogParams.z * gl_Position.z + _quarn_FogParams.w, 0.0, 1.0)); "
     "_quarn_FogVar.a = 1.0;\n  _quarn_FogColorPreMul = _quarn_FogColor * (vec4(1.0)-_quarn_FogVar);\n"},
    {"  float _patchFog = _quarn_FogParams.y * gl_Position.z;\n  _quarn_FogVar = clamp (exp2(-_patchFog), 0.0, "
     "1.0);\n",
     "  float _patchFog = _quarn_FogParams.y * gl_Position.z;\n  _quarn_FogVar = vec4(clamp (exp2(-_patchFog), "
     "0.0, 1.0)); _quarn_FogVar.a = 1.0;\n  _quarn_FogColorPreMul = _quarn_FogColor * "
     "(vec4(1.0)-_quarn_FogVar);\n"},
    {"  float _patchFog = _quarn_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n  "
     "_quarn_FogVar = clamp (exp2(-_patchFog), 0.0, 1.0);\n",
     "  float _patchFog = _quarn_FogParams.x * gl_Position.z;\n  _patchFog = _patchFog * _patchFog;\n  "
     "_quarn_FogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _quarn_FogVar.a = 1.0;\n  _quarn_FogColorPreMul "
     "= _quarn_FogColor * (vec4(1.0)-_quarn_FogVar);\n"},
};

// Tried in this order; the first name found anywhere in the fragment text is the only one
// redirected.
const char* const kFragmentOutputs[4] = {"gl_FragData[0]", "gl_FragColor", "_glesFragData[0]", "_glesFragColor"};
}

int GetGLSLVersion(const std::string& text, size_t start)
{
    size_t p = SkipSpace(text, start);
    if (p >= text.size() || text[p] != '#')
        return 0;
    p = SkipSpace(text, p + 1);
    if (text.compare(p, 7, "version") != 0 || text.size() - p < 7)
        return 0;
    p = SkipSpace(text, p + 7);
    int version = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9')
    {
        // Further digits are consumed but ignored once the value reaches 100000000, so it never
        // exceeds 999999999 and fits an int.
        if (version < 100000000)
            version = version * 10 + (text[p] - '0');
        ++p;
    }
    return version;
}

size_t SkipPreprocessorLines(const std::string& text, size_t start)
{
    size_t p = start;
    while (true)
    {
        p = SkipSpace(text, p);
        if (p >= text.size())
            return text.size();
        if (text[p] != '#')
            return p;
        const size_t lineEnd = text.find('\n', p);
        if (lineEnd == std::string::npos)
            return text.size();
        // Stays on the line break, which the next SkipSpace passes. For "#version 300 es", two
        // line breaks and then "in", the result is 17.
        p = lineEnd;
    }
}

bool AdvancePastStatement(const std::string& text, size_t& position)
{
    const size_t semicolon = position < text.size() ? text.find(';', position) : std::string::npos;
    if (semicolon == std::string::npos)
    {
        position = text.size();
        return false;
    }
    size_t p = semicolon + 1;
    // Only line breaks are skipped, so the indentation of the next line stays behind the inserted
    // text.
    while (p < text.size() && (text[p] == '\n' || text[p] == '\r'))
        ++p;
    position = p;
    return p < text.size();
}

void ReplaceAllInString(std::string& text, const std::string& find, const std::string& replacement, size_t start)
{
    if (find.empty())
        return;
    size_t p = start;
    while (p < text.size() && (p = text.find(find, p)) != std::string::npos)
    {
        text.replace(p, find.size(), replacement);
        // Stepping over the replacement keeps the loop finite when it contains the searched text,
        // as when "a" becomes "aa".
        p += replacement.size();
    }
}

bool PatchShaderForFog(std::string& vs, std::string& fs, int fogMode, int perVertex)
{
    const int variant = perVertex == 1 ? 1 : 0;
    // Declarations go below the leading directives because GLSL requires the version directive to
    // come before other code.
    const size_t vertexInsert = SkipPreprocessorLines(vs, 0);
    const size_t fragmentInsert = SkipPreprocessorLines(fs, 0);
    // One stage's version decides the keywords for both: 100 selects varying, 300 selects in and
    // out.
    const int version = variant ? GetGLSLVersion(vs, 0) : GetGLSLVersion(fs, 0);
    const int inOut = version > 149 ? 1 : 0;

    InsertAt(vs, vertexInsert, kVertexDeclarations[variant][inOut]);
    InsertAt(fs, fragmentInsert, kFragmentDeclarations[variant][inOut]);

    // The fog factor is computed right after the statement that writes gl_Position.
    size_t position = vs.find("gl_Position");
    // Searched after the declarations went in, so the offset is valid for the changed text.
    if (position == std::string::npos)
        return false;
    if (!AdvancePastStatement(vs, position))
        return false;
    if (fogMode >= 1 && fogMode <= 3)
        InsertAt(vs, position, kFogComputation[fogMode - 1][variant]);

    const char* output = nullptr;
    for (const char* candidate : kFragmentOutputs)
    {
        if (fs.find(candidate) != std::string::npos)
        {
            output = candidate;
            break;
        }
    }
    if (!output)
        return false;

    const size_t mainAt = fs.find("main");
    if (mainAt == std::string::npos)
        return false;
    const size_t brace = fs.find('{', mainAt);
    if (brace == std::string::npos)
        return false;
    InsertAt(fs, brace + 1, "\nlowp vec4 _patchFragColor;\n");

    // Has to run before the tail is added: the tail writes the real output, and that name would be
    // replaced as well.
    ReplaceAllInString(fs, output, "_patchFragColor", 0);

    // The last closing brace of the text is taken as the end of main.
    const size_t closing = fs.rfind('}');
    if (closing == std::string::npos)
        return false;
    std::string tail;
    // Both variants blend alike: colour 0.8, fog 0.4 and factor 0.25 give 0.8 * 0.25 + 0.4 * 0.75
    // = 0.5. In this one the computed factor has alpha 1, which makes the premultiplied alpha 0
    // and keeps the fragment's alpha.
    if (variant)
    {
        tail = "\n  ";
        tail += output;
        tail += " = _patchFragColor * _quarn_FogVar + _quarn_FogColorPreMul;\n";
    }
    else
    {
        // Mixes rgb only, so alpha passes through unchanged.
        tail = "\n  _patchFragColor.rgb = mix (_quarn_FogColor.rgb, _patchFragColor.rgb, _quarn_FogVar); ";
        tail += output;
        tail += " = _patchFragColor;\n";
    }
    // One character before the closing brace (the line break or blank that leads up to it).
    fs.insert(closing > 0 ? closing - 1 : 0, tail);
    return true;
}

// With a limit of 8, six occurrences still fit and seven do not. Call it on the unpatched text,
// because inserted varying declarations would be counted too.
bool HasRoomForFogVaryings(const std::string& vertexText, int maxVaryingVectors)
{
    int count = 0;
    for (size_t p = vertexText.find("varying "); p != std::string::npos; p = vertexText.find("varying ", p + 8))
        ++count;
    return maxVaryingVectors >= 2 + count;
}

bool IsArrayUniformName(const char* name, int length, int arraySize, bool* hasSuffix)
{
    // The minimum length of 4 demands at least one character before "[0]". The name is compared by
    // length and needs no terminator.
    const bool suffix = name && length >= 4 && std::memcmp(name + length - 3, "[0]", 3) == 0;
    if (hasSuffix)
        *hasSuffix = suffix;
    return arraySize > 1 || suffix;
}
