/*
 * Turns shader text into a ParserShader tree by running the generated scanner and grammar over one
 * ParseContext. ParseShader builds the context, runs both, then frees the scanner, strings and
 * leftover states whatever the outcome; ScanShaderTokens runs the scanner alone and lists its
 * tokens. The helpers between them set pass-state defaults, match renderer labels and record
 * channel bindings. Messages go to the caller's ShaderErrors. The current shader name is shared by
 * the whole process and cleared at the start of each parse.
 */
#include "gfx/shader/ShaderParser.h"

#include <cstring>

#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/ShaderParseContext.h"
#include "ShaderGrammar.hpp"

void* GlimmerCreateScanner(Glimmer::ParseContext* context, const char* text, unsigned length);
void GlimmerDestroyScanner(void* scanner);
int GlimmerLex(GLIMMER_YYSTYPE* lval, void* scanner);
const char* GlimmerShaderTokenName(int token);

namespace Glimmer
{
namespace
{
std::string g_CurrentShaderName;
const size_t kStringBlockSize = 32768;
}

const std::string& GetCurrentShaderName() { return g_CurrentShaderName; }
void SetCurrentShaderName(const std::string& name) { g_CurrentShaderName = name; }

// Packs strings one after another into the last block, where blockUsed is the next free byte. The
// pointers live until stringBlocks is cleared, so text that outlives the parse has to be copied.
char* ParseContext::AllocString(const char* text, size_t length)
{
    size_t need = length + 1;
    if (need > kStringBlockSize)
    {
        // A string longer than a block gets a block of its own.
        stringBlocks.emplace_back(new char[need]);
        char* s = stringBlocks.back().get();
        std::memcpy(s, text, length);
        s[length] = 0;
        // Keep the current block (now second to last) for the strings that follow.
        if (stringBlocks.size() > 1)
            std::swap(stringBlocks[stringBlocks.size() - 1], stringBlocks[stringBlocks.size() - 2]);
        else
            blockUsed = kStringBlockSize;
        return s;
    }
    // With 32760 bytes used, a need of 8 still fits exactly; 9 opens a new block and leaves the
    // rest unused.
    if (stringBlocks.empty() || blockUsed + need > kStringBlockSize)
    {
        stringBlocks.emplace_back(new char[kStringBlockSize]);
        blockUsed = 0;
    }
    char* s = stringBlocks.back().get() + blockUsed;
    std::memcpy(s, text, length);
    s[length] = 0;
    blockUsed += need;
    return s;
}

int ReportParseError(ParseContext& context, const char* message)
{
    context.errors->AddError(std::string("Parse error: ") + message, context.line, false, false);
    return 0;
}

// A state pushed by PushStateCopy starts with the enclosing block's values; this replaces the
// fields below, the name, tags and bindings included.
void ResetParsePassState(ParserState& s)
{
    const FloatValue zero = MakeLiteral(0);
    s.name.clear();
    s.depthCompare = MakeLiteral(4);
    s.depthWrite = MakeLiteral(1);
    s.alphaTestCompare = zero;
    s.alphaTestReference = zero;
    s.shininess = zero;
    s.cull = MakeLiteral(2);
    s.offsetFactor = zero;
    s.offsetUnits = zero;
    s.lighting = false;
    s.alphaToMask = zero;
    s.srcBlend = MakeLiteral(1);
    s.dstBlend = zero;
    s.srcBlendAlpha = MakeLiteral(1);
    s.dstBlendAlpha = zero;
    s.blendOp = zero;
    s.blendOpAlpha = zero;
    s.colorMask = MakeLiteral(15);
    s.color = s.diffuse = s.ambient = s.specular = s.emission = MakeColor(0, 0, 0, 1);
    s.separateSpecular = false;
    const StencilSet defaultSet{zero, zero, zero, MakeLiteral(8)};
    s.stencil = s.stencilFront = s.stencilBack = defaultSet;
    s.stencilReadMask = MakeLiteral(255);
    s.stencilWriteMask = MakeLiteral(255);
    s.stencilRef = zero;
    // Fog follows the global fog properties unless a pass sets its own.
    s.fogStart = FloatValue{0, FastPropertyName("quarn_FogStart").index};
    s.fogEnd = FloatValue{0, FastPropertyName("quarn_FogEnd").index};
    s.fogDensity = FloatValue{0, FastPropertyName("quarn_FogDensity").index};
    s.fogColor = MakeColor(0, 0, 0, 0);
    s.fogColor.wholeColorID = FastPropertyName("quarn_FogColor").index;
    s.fogMode = -1;
    s.colorMaterialMode = 0;
    s.bindings = ChannelBindings();
    s.tags.clear();
    s.lod = 0;
}

// True when the label does not contain the renderer's name. The trailing spaces in the table keep
// 'gles ' from matching inside 'glesdesktop ', so a label needs a space after these names, even at
// its end. Types outside the table, apart from 5, are not excluded.
bool ExcludesRenderer(int rendererType, const char* label)
{
    static const struct
    {
        int type;
        const char* name;
    } kNames[] = {{0, "opengl"}, {1, "d3d9"},  {2, "d3d11"}, {3, "ps3"},
                  {6, "xbox360"}, {8, "gles "}, {9, "flash"}, {10, "glesdesktop "}};
    if (label == nullptr)
        return false;
    if (rendererType == 5)
        return true;
    for (const auto& n : kNames)
        if (n.type == rendererType)
            return std::strstr(label, n.name) == nullptr;
    return false;
}

// The index found is the source number that IsValidBinding tests: 'TexCoord' gives 3, in any
// letter case. An unknown name gives -1.
int ChannelSourceFromName(const char* name)
{
    static const char* const kSources[] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1",
                                           "TANGENT"};
    std::string upper(name);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    for (int i = 0; i < 6; ++i)
        if (upper == kSources[i])
            return i;
    return -1;
}

// Inputs 13 to 28 take any source; the lower ones are tied to theirs, so source 3 to input 4 is
// valid and source 0 to input 4 is not.
static bool IsValidBinding(int source, int input)
{
    return (input >= 13 && input <= 28) || (source == 0 && input == 1) ||
           (source == 1 && input == 3) || (source == 2 && input == 2) ||
           (source >= 3 && source <= 5 && input >= 4 && input <= 12);
}

void SetChannelBinding(ChannelBindings& record, int source, int input, bool validate,
                       ShaderErrors* errors)
{
    if (validate && !IsValidBinding(source, input))
    {
        if (errors)
            errors->AddError("Invalid channel binding (" + std::to_string(source) + " to " +
                                 std::to_string(input) + ")",
                             0, false, false);
        return;
    }
    // Stops unvalidated calls from writing outside the array; a validated input is already within
    // 1 to 28.
    if (input < 0 || input >= 29)
        return;
    record.source[input] = source;
    record.inputMask |= 1u << input;
    if (source >= 0 && source < 32)
        record.sourceMask |= 1u << source;
}

// Where both records bind an input, the source record wins; inputs it leaves at -1 keep the
// target's binding.
void MergeChannelBindings(ChannelBindings& target, const ChannelBindings& source)
{
    for (int i = 0; i < 29; ++i)
        if (source.source[i] != -1)
        {
            target.source[i] = source.source[i];
            target.inputMask |= 1u << i;
            target.sourceMask |= 1u << source.source[i];
        }
}

// Returns null just for a failed grammar run; a tree can come with errors, so the caller must test
// both. The tree belongs to the caller.
ParserShader* ParseShader(const char* text, unsigned length, int platform, ShaderErrors& errors)
{
    // Skips a UTF-8 byte order mark; the length test comes first so that three bytes can be read.
    if (length > 2 && (unsigned char)text[0] == 0xEF && (unsigned char)text[1] == 0xBB &&
        (unsigned char)text[2] == 0xBF)
    {
        text += 3;
        length -= 3;
    }
    ParseContext ctx;
    ctx.platform = platform;
    ParserState defaultState;
    // The bottom state is a local, so it must not reach PopState, which deletes; the clean-up
    // below stops at one entry and then just clears the list.
    ctx.states.push_back(&defaultState);
    g_CurrentShaderName.clear();
    ctx.errors = &errors;
    ctx.skipVariant = false;
    ctx.result = new ParserShader();

    void* scanner = GlimmerCreateScanner(&ctx, text, length);
    int status = GlimmerParseShaderText(ctx, scanner);
    GlimmerDestroyScanner(scanner);
    ctx.stringBlocks.clear();

    // After a syntax error the states of the blocks left open are still on the stack.
    while (ctx.states.size() > 1)
        ctx.PopState();
    ctx.states.clear();
    ParserShader* result = ctx.result;
    ctx.result = nullptr;
    if (status != 0)
    {
        DestroyParserShader(result);
        return nullptr;
    }
    return result;
}

void DestroyParserShader(ParserShader* shader) { delete shader; }

std::vector<ScannedToken> ScanShaderTokens(const char* text, unsigned length, ShaderErrors& errors)
{
    ParseContext ctx;
    ctx.errors = &errors;
    std::vector<ScannedToken> tokens;
    void* scanner = GlimmerCreateScanner(&ctx, text, length);
    for (;;)
    {
        GLIMMER_YYSTYPE value;
        std::memset(&value, 0, sizeof(value));
        int token = GlimmerLex(&value, scanner);
        if (token <= 0)
            break;
        ScannedToken t;
        t.line = ctx.line;
        // Single characters are their own token number: '{' gives kind '{' and intValue 123.
        if (token < 256)
        {
            t.kind = std::string(1, (char)token);
            t.intValue = token;
        }
        else
        {
            t.kind = GlimmerShaderTokenName(token);
            if (t.kind == "NUMBER")
                t.number = value.number;
            else if (t.kind == "IDENTIFIER" || t.kind == "STRING" || t.kind == "BRACKET_NAME")
                t.text = value.text;
            else
                t.intValue = value.intValue;
        }
        tokens.push_back(t);
    }
    GlimmerDestroyScanner(scanner);
    return tokens;
}
}
