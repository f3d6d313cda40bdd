#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfx/shader/ShaderErrors.h"

// The shader language front end: the parse-time records that a parse of a shader text builds, and
// the parse entry. The scanner (ShaderLexer.l) and the grammar (ShaderGrammar.y) are generated at
// build time; they share one ParseContext per parse, so nothing of a parse survives into the next
// except the current shader name.
namespace Glimmer
{
// A render-state parameter: a literal (propertyID -1) or a reference to a material property.
// Plain aggregates (the grammar keeps them in its value union): set them through Literal or
// ResetParsePassState.
struct FloatValue
{
    float value;
    int propertyID;
};

struct ColorValue
{
    FloatValue channels[4];
    int wholeColorID;
};

inline FloatValue MakeLiteral(float value) { return FloatValue{value, -1}; }
inline ColorValue MakeColor(float r, float g, float b, float a)
{
    return ColorValue{{MakeLiteral(r), MakeLiteral(g), MakeLiteral(b), MakeLiteral(a)}, -1};
}

// Texture channel bindings: slot[input] is a vertex source (0-5) or -1, for the program inputs
// 1-28 (slot 0 stays -1).
struct ChannelBindings
{
    int source[29];
    uint32_t inputMask = 0;
    uint32_t sourceMask = 0;
    ChannelBindings()
    {
        for (int& s : source)
            s = -1;
    }
};

// Tag pairs in the order they were added; a key that is present keeps its value when a later
// block adds it again.
typedef std::vector<std::pair<std::string, std::string>> ParserTagMap;

// A stencil face set in parse order: pass, fail, z-fail, compare.
struct StencilSet
{
    FloatValue pass, fail, zFail, compare;
};

struct ParserState;
void ResetParsePassState(ParserState& state);

struct ParserState
{
    ParserState() { ResetParsePassState(*this); }
    std::string name;
    FloatValue depthCompare, depthWrite, alphaTestCompare, alphaTestReference, shininess, cull;
    FloatValue offsetFactor, offsetUnits;
    bool lighting = false;
    FloatValue alphaToMask;
    FloatValue srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha;
    FloatValue blendOp, blendOpAlpha;
    FloatValue colorMask;
    ColorValue color, diffuse, ambient, specular, emission;
    bool separateSpecular = false;
    StencilSet stencil, stencilFront, stencilBack;
    FloatValue stencilReadMask, stencilWriteMask, stencilRef;
    FloatValue fogStart, fogEnd, fogDensity;
    ColorValue fogColor;
    int fogMode = -1;
    int colorMaterialMode = 0;
    ChannelBindings bindings;
    ParserTagMap tags;
    int lod = 0;
};

// Sets every value of a parse-time state to its default; the fog values follow the global fog
// properties.
void ResetParsePassState(ParserState& state);

// True when the program block labelled `label` is not meant for renderer `rendererType`.
bool ExcludesRenderer(int rendererType, const char* label);

// Adds a binding of vertex source `source` to program input `input`. With validate, a pair the
// device cannot feed is reported ("Invalid channel binding (s to k)") and dropped.
void SetChannelBinding(ChannelBindings& record, int source, int input, bool validate,
                       ShaderErrors* errors);
void MergeChannelBindings(ChannelBindings& target, const ChannelBindings& source);
// Vertex source number of a channel name ("VERTEX" 0 ... "TANGENT" 5, case-insensitive), -1 else.
int ChannelSourceFromName(const char* name);

struct ParserProperty
{
    enum Kind { kColor = 0, kVector = 1, kFloat = 2, kRange = 3, kTexture = 4 };
    enum Flags { kHideInInspector = 1, kPerRendererData = 2 };
    std::string name;
    std::string description;
    std::vector<std::string> attributes;
    int kind = 0;
    int flags = 0;
    float defaults[4] = {0, 0, 0, 0};
    std::string textureMatrixName;
    std::string defaultTextureName;
    int textureDimension = 5;
    int texGenMode = 0;
};

struct ParserVectorParam
{
    std::string name;
    int type;  // 0 float, 1 int, 2 bool
    int index;
    int dimension;
};
struct ParserMatrixParam
{
    std::string name;
    int index;
    int rows;
};
struct ParserTextureParam
{
    std::string name;
    int unit;
    int dimension;
    int sampler;
};
struct ParserBufferParam
{
    int index;
    std::string name;
};
struct ParserConstantBuffer
{
    std::string name;
    int size;
    std::vector<ParserVectorParam> vectorParams;
    std::vector<ParserMatrixParam> matrixParams;
};

struct ParserSubProgram
{
    std::string text;
    ChannelBindings bindings;
    uint32_t keywordMask[2] = {0, 0};
    std::vector<ParserVectorParam> vectorParams;
    std::vector<ParserMatrixParam> matrixParams;
    std::vector<ParserTextureParam> textureParams;
    std::vector<ParserBufferParam> bufferParams;
    std::vector<ParserConstantBuffer> constantBuffers;
    std::vector<std::pair<std::string, int>> constantBufferBindings;
};
typedef std::vector<std::unique_ptr<ParserSubProgram>> ParserSubProgramList;

// One "SetTexture" stage.
struct ParserTextureStage
{
    int texturePropertyID = -1;
    int matrixPropertyID = -1;
    uint32_t colorCombiner = 0x01010000;
    uint32_t alphaCombiner = 0x01050004;
    ColorValue constantColor = MakeColor(0, 0, 0, 0);
    bool hasConstantColor = false;
};

enum { kProgramSlotCount = 6 };

struct ParserBasePass
{
    enum Kind { kNormal = 0, kUsePass = 1, kGrabPass = 2 };
    explicit ParserBasePass(int k) : kind(k) {}
    virtual ~ParserBasePass() {}
    int kind;
};

struct ParserPass : ParserBasePass
{
    ParserPass() : ParserBasePass(kNormal) {}
    ParserState state;
    std::vector<ParserTextureStage> textureStages;
    std::unique_ptr<ParserSubProgramList> programs[kProgramSlotCount];
};

struct ParserUsePass : ParserBasePass
{
    ParserUsePass() : ParserBasePass(kUsePass) {}
    std::string name;
};

struct ParserGrabPass : ParserBasePass
{
    ParserGrabPass() : ParserBasePass(kGrabPass) {}
    std::string name;
    std::string textureName;
    ParserTagMap tags;
};

struct ParserSubShader
{
    std::vector<std::unique_ptr<ParserBasePass>> passes;
    ParserTagMap tags;
    int lod = 0;
};

struct ParserShader
{
    std::vector<ParserProperty> properties;
    std::vector<std::unique_ptr<ParserSubShader>> subShaders;
    std::string name;
    std::string customEditor;
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies;
    bool fallbackOff = false;
};

// Renderer types of program platform labels.
enum { kRendererGLES20 = 8 };

// Parses one shader text for renderer `platform`. Returns the parse tree (the caller owns it) or
// null when the parse failed; every message goes into `errors`. A leading UTF-8 byte-order mark is
// skipped.
ParserShader* ParseShader(const char* text, unsigned length, int platform, ShaderErrors& errors);
void DestroyParserShader(ParserShader* shader);

// Name of the shader being (or last) parsed, quoted by later build messages.
const std::string& GetCurrentShaderName();
void SetCurrentShaderName(const std::string& name);

// One token of a scan, for tests and tools: the token's name, its int value (valued keywords),
// its number or its text.
struct ScannedToken
{
    std::string kind;
    int intValue = 0;
    float number = 0.0f;
    std::string text;
    int line = 0;
};
// Scans `text` to its end with the shader language's scanner alone.
std::vector<ScannedToken> ScanShaderTokens(const char* text, unsigned length, ShaderErrors& errors);
}
