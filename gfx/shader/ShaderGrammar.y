%{
// Grammar of the shader language. Render-state commands change the top of the parse's state
// stack; Category, SubShader and Pass blocks push a copy and pop it, which is how state is
// inherited. Every owning value has a destructor, so a failed parse frees what it built.
#include <cstring>

#include "gfx/shader/FastPropertyName.h"
#include "gfx/shader/ShaderKeywords.h"
#include "gfx/shader/ShaderParseContext.h"

using namespace Glimmer;
%}

%code requires {
#include "gfx/shader/ShaderParseContext.h"
}

%define api.pure full
%token-table
%define api.prefix {glimmer_yy}
%param {Glimmer::ParseContext& ctx} {void* scanner}

%union {
    int intValue;
    float number;
    char* text;
    Glimmer::FloatValue floatValue;
    Glimmer::ColorValue colorValue;
    float vec[4];
    Glimmer::ParserTagMap* tags;
    Glimmer::ChannelBindings* bindings;
    std::vector<std::string>* strings;
    Glimmer::ParserProperty* property;
    Glimmer::ParserBasePass* pass;
    Glimmer::ParserGrabPass* grabPass;
    std::vector<std::unique_ptr<Glimmer::ParserBasePass>>* passes;
    std::vector<Glimmer::ParserTextureStage>* stages;
    Glimmer::ParserTextureStage* stage;
    Glimmer::ParserSubProgramList* variants;
    Glimmer::ParserSubProgram* variant;
    unsigned combine[2];
}

%code {
int GlimmerLex(GLIMMER_YYSTYPE* lval, void* scanner);
static int glimmer_yylex(GLIMMER_YYSTYPE* lval, Glimmer::ParseContext&, void* scanner)
{
    return GlimmerLex(lval, scanner);
}
static void glimmer_yyerror(Glimmer::ParseContext& ctx, void*, const char* message)
{
    Glimmer::ReportParseError(ctx, message);
}
static FloatValue Literal(float v)
{
    return MakeLiteral(v);
}
static FloatValue Property(const char* name)
{
    return FloatValue{0.0f, FastPropertyName(name).index};
}
static void AddTags(ParserTagMap& target, const ParserTagMap& block)
{
    for (const auto& pair : block)
    {
        bool present = false;
        for (const auto& have : target)
            present = present || have.first == pair.first;
        if (!present)
            target.push_back(pair);
    }
}
static void SetTag(ParserTagMap& map, const char* key, const char* value)
{
    for (auto& have : map)
        if (have.first == key)
        {
            have.second = value;
            return;
        }
    map.emplace_back(key, value);
}
static std::string Upper(const char* text)
{
    std::string s(text);
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    return s;
}
// A number of the text used where an integer is meant: truncated toward zero and clamped to
// the int range (NaN is 0), so that a huge literal cannot overflow the conversion.
static int NumberToInt(float value)
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return 2147483647;
    if (value <= -2147483648.0f)
        return -2147483647 - 1;
    return (int)value;
}
static unsigned Word(int first, int op, int second, int scale)
{
    return ((unsigned)scale << 24) | ((unsigned)first << 16) | ((unsigned)op << 8) | (unsigned)second;
}
static void AddVector(ParserSubProgram* v, int type, float index, const char* name, int dim)
{
    if (!v)
        return;
    ParserVectorParam p{name, type, NumberToInt(index), dim};
    if (!v->constantBuffers.empty())
        v->constantBuffers.back().vectorParams.push_back(p);
    else
        v->vectorParams.push_back(p);
}
static void AddMatrix(ParserSubProgram* v, float index, const char* name, int rows)
{
    if (!v)
        return;
    ParserMatrixParam p{name, NumberToInt(index), rows};
    if (!v->constantBuffers.empty())
        v->constantBuffers.back().matrixParams.push_back(p);
    else
        v->matrixParams.push_back(p);
}
static void AddTexture(ParserSubProgram* v, int unit, const char* name, int dim, int sampler)
{
    if (v)
        v->textureParams.push_back(ParserTextureParam{name, unit, dim, sampler});
}
static void SetProgramSlot(ParseContext& ctx, const char* type, ParserSubProgramList* list)
{
    static const char* const kTypes[] = {"vp", "fp", "gp", "hp", "dp"};
    int slot = 0;
    for (int i = 0; i < 5; ++i)
        if (std::strcmp(type, kTypes[i]) == 0)
            slot = i + 1;
    std::unique_ptr<ParserSubProgramList> owned(list);
    if (slot == 0)
    {
        ctx.errors->AddError("Shader program had errors", ctx.line, false, false);
        return;
    }
    if (ctx.programs[slot])
        ctx.errors->AddError(std::string("Shader program of type '") + type + "' already exists",
                             ctx.line, false, false);
    ctx.programs[slot] = std::move(owned);
}
}

%token <intValue> CULL_MODE BLEND_FACTOR BLEND_OPERATION TEXTURE_DIMENSION COMPARE_FUNCTION
%token <intValue> STENCIL_OPERATION TEXGEN_MODE COLOR_MASK_BITS CHANNEL FOG_MODE COMBINER_SOURCE
%token <intValue> COLOR_MATERIAL_MODE
%token <text> IDENTIFIER STRING BRACKET_NAME
%token <number> NUMBER
%token SHADER_KW PROPERTIES_KW RANGE_KW FLOAT_KW VECTOR_KW MATRIX_KW TAGS_KW LOD_KW SUBSHADER_KW
%token CATEGORY_KW FALLBACK_KW DEPENDENCY_KW CUSTOM_EDITOR_KW NAME_KW PASS_KW GRAB_PASS_KW
%token USE_PASS_KW PROGRAM_KW SUBPROGRAM_KW KEYWORDS_KW CONST_BUFFER_KW BIND_CB_KW SET_BUFFER_KW
%token VECTOR_INT_KW SCALAR_INT_KW VECTOR_BOOL_KW SCALAR_BOOL_KW BIND_CHANNELS_KW BIND_KW
%token SET_TEXTURE_KW LIGHTING_KW SEPARATE_SPECULAR_KW MATERIAL_KW AMBIENT_KW DIFFUSE_KW
%token SPECULAR_KW EMISSION_KW SHININESS_KW COLOR_KW COLOR_MATERIAL_KW ZWRITE_KW ZTEST_KW
%token ALPHA_TEST_KW ALPHA_TO_MASK_KW CULL_KW OFFSET_KW BLEND_KW BLEND_OP_KW COLOR_MASK_KW FOG_KW
%token STENCIL_KW ON_VALUE OFF_VALUE
%token TX_CONSTANT_COLOR TX_COMBINE TX_ONE TX_QUAD TX_DOUBLE TX_LERP TX_DOT3 TX_DOT3RGBA
%token TX_LIGHTMAP_MODE TX_TEXGEN
%token FOG_COLOR FOG_MODE_KW FOG_DENSITY FOG_RANGE
%token ST_REF ST_READ_MASK ST_WRITE_MASK ST_COMP ST_COMP_FRONT ST_COMP_BACK ST_PASS ST_FAIL
%token ST_ZFAIL ST_PASS_FRONT ST_FAIL_FRONT ST_ZFAIL_FRONT ST_PASS_BACK ST_FAIL_BACK ST_ZFAIL_BACK

%type <floatValue> float factor blend_op mask compare stencil_op cull switch
%type <intValue> on_off operand scale material_color stencil_value stencil_compare stencil_operation
%type <colorValue> color
%type <vec> vector
%type <tags> tags
%type <bindings> bindings
%type <strings> attributes keywords
%type <property> type_and_default texture_options
%type <pass> pass
%type <grabPass> grab_items
%type <passes> pass_list
%type <stages> texture_stages
%type <stage> stage_commands
%type <variants> variants
%type <variant> subprogram_items
%type <combine> combine operator

%destructor { delete $$; } <tags> <bindings> <strings> <property> <pass> <grabPass> <passes>
%destructor { delete $$; } <stages> <stage> <variants> <variant>

%%

shader
    : SHADER_KW STRING
        {
            ctx.result->name = $2;
            SetCurrentShaderName($2);
        }
      '{' properties shader_items '}'
    ;

shader_items
    : %empty
    | shader_items category
    | shader_items subshader
    | shader_items fallback
    | shader_items custom_editor
    ;

category
    : CATEGORY_KW '{' { ctx.PushStateCopy(); } state_commands shader_items '}' { ctx.PopState(); }
    ;

subshader
    : SUBSHADER_KW '{' { ctx.PushStateCopy(); } pass_list '}'
        {
            std::unique_ptr<ParserSubShader> sub(new ParserSubShader());
            sub->passes = std::move(*$4);
            delete $4;
            sub->tags = ctx.Top().tags;
            sub->lod = ctx.Top().lod;
            ctx.result->subShaders.push_back(std::move(sub));
            ctx.PopState();
        }
    ;

fallback
    : FALLBACK_KW STRING { ctx.result->fallbackName = $2; }
    | FALLBACK_KW STRING ',' NUMBER { ctx.result->fallbackName = $2; }
    | FALLBACK_KW OFF_VALUE { ctx.result->fallbackOff = true; }
    | DEPENDENCY_KW STRING '=' STRING { ctx.result->dependencies.emplace_back($2, $4); }
    ;

custom_editor
    : CUSTOM_EDITOR_KW STRING { ctx.result->customEditor = $2; }
    ;

pass_list
    : state_commands pass
        {
            $$ = new std::vector<std::unique_ptr<ParserBasePass>>();
            $$->emplace_back($2);
        }
    | pass_list state_commands pass { $$ = $1; $$->emplace_back($3); }
    ;

pass
    : PASS_KW '{'
        {
            ctx.PushStateCopy();
            for (auto& slot : ctx.programs)
                slot.reset();
        }
      state_commands texture_stages '}'
        {
            ParserPass* p = new ParserPass();
            p->state = ctx.Top();
            for (int i = 0; i < kProgramSlotCount; ++i)
                p->programs[i] = std::move(ctx.programs[i]);
            p->textureStages = std::move(*$5);
            delete $5;
            ctx.PopState();
            $$ = p;
        }
    | GRAB_PASS_KW '{' grab_items '}' { $$ = $3; }
    | USE_PASS_KW STRING
        {
            ParserUsePass* p = new ParserUsePass();
            p->name = $2;
            $$ = p;
        }
    ;

grab_items
    : %empty { $$ = new ParserGrabPass(); }
    | grab_items TAGS_KW '{' tags '}' { $$ = $1; AddTags($$->tags, *$4); delete $4; }
    | grab_items NAME_KW STRING { $$ = $1; $$->name = Upper($3); }
    | grab_items STRING { $$ = $1; $$->textureName = $2; }
    ;

properties
    : %empty
    | PROPERTIES_KW '{' property_list '}'
    ;

property_list
    : %empty
    | property_list attributes IDENTIFIER '(' STRING ',' type_and_default
        {
            ParserProperty* p = $7;
            p->name = $3;
            p->description = $5;
            for (const std::string& a : *$2)
            {
                std::string u = Upper(a.c_str());
                if (u == "HIDEININSPECTOR")
                    p->flags |= ParserProperty::kHideInInspector;
                else if (u == "PERRENDERERDATA")
                    p->flags |= ParserProperty::kPerRendererData;
                else
                    p->attributes.push_back(a);
            }
            delete $2;
            ctx.result->properties.push_back(std::move(*p));
            delete p;
        }
    ;

type_and_default
    : COLOR_KW ')' '=' vector
        { $$ = new ParserProperty(); $$->kind = ParserProperty::kColor; std::memcpy($$->defaults, $4, sizeof($4)); }
    | FLOAT_KW ')' '=' vector
        { $$ = new ParserProperty(); $$->kind = ParserProperty::kVector; std::memcpy($$->defaults, $4, sizeof($4)); }
    | VECTOR_KW ')' '=' vector
        { $$ = new ParserProperty(); $$->kind = ParserProperty::kVector; std::memcpy($$->defaults, $4, sizeof($4)); }
    | FLOAT_KW ')' '=' NUMBER
        { $$ = new ParserProperty(); $$->kind = ParserProperty::kFloat; $$->defaults[0] = $4; }
    | RANGE_KW '(' NUMBER ',' NUMBER ')' ')' '=' NUMBER
        {
            $$ = new ParserProperty();
            $$->kind = ParserProperty::kRange;
            $$->defaults[0] = $9;
            $$->defaults[1] = $3;
            $$->defaults[2] = $5;
        }
    | TEXTURE_DIMENSION ')' '=' STRING
        {
            $$ = new ParserProperty();
            $$->kind = ParserProperty::kTexture;
            $$->textureDimension = $1;
            $$->defaultTextureName = $4;
        }
    | TEXTURE_DIMENSION ')' '=' STRING '{' texture_options '}'
        {
            $$ = $6;
            $$->kind = ParserProperty::kTexture;
            $$->textureDimension = $1;
            $$->defaultTextureName = $4;
        }
    ;

texture_options
    : %empty { $$ = new ParserProperty(); }
    | texture_options TEXTURE_DIMENSION { $$ = $1; }
    | texture_options TX_TEXGEN TEXGEN_MODE { $$ = $1; $$->texGenMode = $3; }
    | texture_options MATRIX_KW BRACKET_NAME { $$ = $1; $$->textureMatrixName = $3; }
    | texture_options TX_LIGHTMAP_MODE { $$ = $1; }
    ;

attributes
    : %empty { $$ = new std::vector<std::string>(); }
    | attributes BRACKET_NAME { $$ = $1; $$->push_back($2); }
    ;

vector
    : '(' NUMBER ',' NUMBER ',' NUMBER ',' NUMBER ')' { $$[0] = $2; $$[1] = $4; $$[2] = $6; $$[3] = $8; }
    | '(' NUMBER ',' NUMBER ',' NUMBER ')' { $$[0] = $2; $$[1] = $4; $$[2] = $6; $$[3] = 1.0f; }
    ;

tags
    : %empty { $$ = new ParserTagMap(); }
    | tags IDENTIFIER '=' IDENTIFIER { $$ = $1; SetTag(*$$, $2, $4); }
    | tags STRING '=' STRING { $$ = $1; SetTag(*$$, $2, $4); }
    ;

state_commands
    : %empty
    | state_commands command
    ;

command
    : LOD_KW NUMBER { ctx.Top().lod = NumberToInt($2); }
    | NAME_KW STRING { ctx.Top().name = Upper($2); }
    | TAGS_KW '{' tags '}' { AddTags(ctx.Top().tags, *$3); delete $3; }
    | BIND_CHANNELS_KW '{' bindings '}' { MergeChannelBindings(ctx.Top().bindings, *$3); delete $3; }
    | MATERIAL_KW '{' { ctx.PushStateCopy(); } material_commands '}'
        {
            ParserState& s = ctx.Top();
            ParserState& below = *ctx.states[ctx.states.size() - 2];
            below.diffuse = s.diffuse;
            below.ambient = s.ambient;
            below.specular = s.specular;
            below.emission = s.emission;
            below.shininess = s.shininess;
            ctx.PopState();
        }
    | FOG_KW '{' { ctx.PushStateCopy(); } fog_commands '}'
        {
            ParserState& s = ctx.Top();
            ParserState& below = *ctx.states[ctx.states.size() - 2];
            below.fogColor = s.fogColor;
            below.fogMode = s.fogMode;
            below.fogDensity = s.fogDensity;
            below.fogStart = s.fogStart;
            below.fogEnd = s.fogEnd;
            ctx.PopState();
        }
    | STENCIL_KW '{' { ctx.PushStateCopy(); } stencil_commands '}'
        {
            ParserState& s = ctx.Top();
            ParserState& below = *ctx.states[ctx.states.size() - 2];
            below.stencilRef = s.stencilRef;
            below.stencilReadMask = s.stencilReadMask;
            below.stencilWriteMask = s.stencilWriteMask;
            below.stencil = s.stencil;
            below.stencilFront = s.stencilFront;
            below.stencilBack = s.stencilBack;
            ctx.PopState();
        }
    | COLOR_KW color { ctx.Top().color = $2; }
    | LIGHTING_KW on_off { ctx.Top().lighting = $2 != 0; }
    | SEPARATE_SPECULAR_KW on_off { ctx.Top().separateSpecular = $2 != 0; }
    | ALPHA_TO_MASK_KW switch { ctx.Top().alphaToMask = $2; }
    | ZWRITE_KW switch { ctx.Top().depthWrite = $2; }
    | ZTEST_KW compare { ctx.Top().depthCompare = $2; }
    | ZTEST_KW ON_VALUE { ctx.Top().depthCompare = Literal(4); }
    | ZTEST_KW OFF_VALUE { ctx.Top().depthCompare = Literal(0); }
    | COLOR_MATERIAL_KW COLOR_MATERIAL_MODE { ctx.Top().colorMaterialMode = $2; }
    | COLOR_MASK_KW mask { ctx.Top().colorMask = $2; }
    | ALPHA_TEST_KW compare float { ctx.Top().alphaTestCompare = $2; ctx.Top().alphaTestReference = $3; }
    | ALPHA_TEST_KW ON_VALUE float { ctx.Top().alphaTestCompare = Literal(4); ctx.Top().alphaTestReference = $3; }
    | ALPHA_TEST_KW OFF_VALUE { ctx.Top().alphaTestCompare = Literal(0); }
    | CULL_KW cull { ctx.Top().cull = $2; }
    | CULL_KW OFF_VALUE { ctx.Top().cull = Literal(0); }
    | BLEND_KW factor factor ',' factor factor
        {
            ParserState& s = ctx.Top();
            s.srcBlend = $2; s.dstBlend = $3; s.srcBlendAlpha = $5; s.dstBlendAlpha = $6;
        }
    | BLEND_KW factor factor
        {
            ParserState& s = ctx.Top();
            s.srcBlend = $2; s.dstBlend = $3; s.srcBlendAlpha = $2; s.dstBlendAlpha = $3;
        }
    | BLEND_KW OFF_VALUE
        {
            ParserState& s = ctx.Top();
            s.srcBlend = Literal(1); s.dstBlend = Literal(0);
            s.srcBlendAlpha = Literal(1); s.dstBlendAlpha = Literal(0);
        }
    | BLEND_OP_KW blend_op ',' blend_op { ctx.Top().blendOp = $2; ctx.Top().blendOpAlpha = $4; }
    | BLEND_OP_KW blend_op { ctx.Top().blendOp = $2; ctx.Top().blendOpAlpha = $2; }
    | OFFSET_KW float ',' float { ctx.Top().offsetFactor = $2; ctx.Top().offsetUnits = $4; }
    | PROGRAM_KW STRING '{' variants '}' { SetProgramSlot(ctx, $2, $4); }
    ;

bindings
    : BIND_KW STRING ',' CHANNEL
        {
            $$ = new ChannelBindings();
            SetChannelBinding(*$$, ChannelSourceFromName($2), $4, true, ctx.errors);
        }
    | bindings BIND_KW STRING ',' CHANNEL
        {
            $$ = $1;
            SetChannelBinding(*$$, ChannelSourceFromName($3), $5, true, ctx.errors);
        }
    ;

material_commands
    : %empty
    | material_commands material_color color
        {
            ParserState& s = ctx.Top();
            ColorValue* target[] = {&s.ambient, &s.diffuse, &s.specular, &s.emission};
            *target[$2] = $3;
        }
    | material_commands SHININESS_KW float { ctx.Top().shininess = $3; }
    ;

material_color
    : AMBIENT_KW { $$ = 0; }
    | DIFFUSE_KW { $$ = 1; }
    | SPECULAR_KW { $$ = 2; }
    | EMISSION_KW { $$ = 3; }
    ;

fog_commands
    : %empty
    | fog_commands FOG_COLOR color { ctx.Top().fogColor = $3; }
    | fog_commands FOG_MODE_KW FOG_MODE { ctx.Top().fogMode = $3; }
    | fog_commands FOG_DENSITY float { ctx.Top().fogDensity = $3; }
    | fog_commands FOG_RANGE float ',' float { ctx.Top().fogStart = $3; ctx.Top().fogEnd = $5; }
    ;

stencil_commands
    : %empty
    | stencil_commands stencil_value float
        {
            ParserState& s = ctx.Top();
            FloatValue* target[] = {&s.stencilRef, &s.stencilReadMask, &s.stencilWriteMask};
            *target[$2] = $3;
        }
    | stencil_commands stencil_compare compare
        {
            ParserState& s = ctx.Top();
            StencilSet* target[] = {&s.stencil, &s.stencilFront, &s.stencilBack};
            target[$2]->compare = $3;
        }
    | stencil_commands stencil_operation stencil_op
        {
            ParserState& s = ctx.Top();
            StencilSet* sets[] = {&s.stencil, &s.stencilFront, &s.stencilBack};
            StencilSet& set = *sets[$2 / 3];
            FloatValue* ops[] = {&set.pass, &set.fail, &set.zFail};
            *ops[$2 % 3] = $3;
        }
    ;

stencil_value
    : ST_REF { $$ = 0; }
    | ST_READ_MASK { $$ = 1; }
    | ST_WRITE_MASK { $$ = 2; }
    ;

stencil_compare
    : ST_COMP { $$ = 0; }
    | ST_COMP_FRONT { $$ = 1; }
    | ST_COMP_BACK { $$ = 2; }
    ;

stencil_operation
    : ST_PASS { $$ = 0; }
    | ST_FAIL { $$ = 1; }
    | ST_ZFAIL { $$ = 2; }
    | ST_PASS_FRONT { $$ = 3; }
    | ST_FAIL_FRONT { $$ = 4; }
    | ST_ZFAIL_FRONT { $$ = 5; }
    | ST_PASS_BACK { $$ = 6; }
    | ST_FAIL_BACK { $$ = 7; }
    | ST_ZFAIL_BACK { $$ = 8; }
    ;

texture_stages
    : %empty { $$ = new std::vector<ParserTextureStage>(); }
    | texture_stages SET_TEXTURE_KW BRACKET_NAME
        {
            $$ = $1;
            ParserTextureStage stage;
            stage.texturePropertyID = FastPropertyName($3).index;
            $$->push_back(stage);
        }
    | texture_stages SET_TEXTURE_KW BRACKET_NAME '{' stage_commands '}'
        {
            $$ = $1;
            $5->texturePropertyID = FastPropertyName($3).index;
            $$->push_back(*$5);
            delete $5;
        }
    ;

stage_commands
    : %empty { $$ = new ParserTextureStage(); }
    | stage_commands TX_CONSTANT_COLOR color { $$ = $1; $$->constantColor = $3; $$->hasConstantColor = true; }
    | stage_commands TX_COMBINE combine { $$ = $1; $$->colorCombiner = $3[0]; $$->alphaCombiner = $3[0]; }
    | stage_commands TX_COMBINE combine ',' combine
        { $$ = $1; $$->colorCombiner = $3[0]; $$->alphaCombiner = $5[0] | 0x00040004u; }
    | stage_commands MATRIX_KW BRACKET_NAME { $$ = $1; $$->matrixPropertyID = FastPropertyName($3).index; }
    ;

combine
    : operand operator operand scale { $$[0] = Word($1, $2[0], $3, $4); }
    | operand scale { $$[0] = Word($1, 0, 0, $2); }
    | operand '*' operand scale { $$[0] = Word($1, 1, $3, $4); }
    | operand '*' operand '+' operand scale { $$[0] = Word($1, 0xA0 + $3, $5, $6); }
    | operand '*' operand '+' '-' operand scale { $$[0] = Word($1, 0xC0 + $3, $6, $7); }
    | operand '*' operand '-' operand scale { $$[0] = Word($1, 0xE0 + $3, $5, $6); }
    ;

operand
    : TX_ONE '-' COMBINER_SOURCE { $$ = $3 | 8; }
    | COMBINER_SOURCE { $$ = $1; }
    ;

operator
    : '+' { $$[0] = 2; }
    | '+' '-' { $$[0] = 3; }
    | '-' { $$[0] = 4; }
    | TX_DOT3 { $$[0] = 6; }
    | TX_DOT3RGBA { $$[0] = 7; }
    | TX_LERP '(' COMBINER_SOURCE ')' { $$[0] = 0x80 + $3; }
    ;

scale
    : %empty { $$ = 1; }
    | TX_DOUBLE { $$ = 2; }
    | TX_QUAD { $$ = 4; }
    ;

variants
    : %empty { $$ = new ParserSubProgramList(); }
    | variants SUBPROGRAM_KW STRING '{' { ctx.skipVariant = ExcludesRenderer(ctx.platform, $3); }
      subprogram_items '}'
        {
            $$ = $1;
            if ($6)
                $$->emplace_back($6);
            ctx.skipVariant = false;
        }
    | variants SUBPROGRAM_KW '{' subprogram_items '}'
        {
            $$ = $1;
            if ($4)
                $$->emplace_back($4);
        }
    ;

subprogram_items
    : %empty { $$ = ctx.skipVariant ? nullptr : new ParserSubProgram(); }
    | subprogram_items STRING { $$ = $1; if ($$) $$->text = $2; }
    | subprogram_items BIND_KW STRING CHANNEL
        {
            $$ = $1;
            if ($$)
                SetChannelBinding($$->bindings, ChannelSourceFromName($3), $4, false, nullptr);
        }
    | subprogram_items FLOAT_KW NUMBER BRACKET_NAME { $$ = $1; AddVector($$, 0, $3, $4, 1); }
    | subprogram_items VECTOR_KW NUMBER BRACKET_NAME { $$ = $1; AddVector($$, 0, $3, $4, 4); }
    | subprogram_items VECTOR_KW NUMBER BRACKET_NAME NUMBER { $$ = $1; AddVector($$, 0, $3, $4, NumberToInt($5)); }
    | subprogram_items SCALAR_INT_KW NUMBER BRACKET_NAME { $$ = $1; AddVector($$, 1, $3, $4, 1); }
    | subprogram_items VECTOR_INT_KW NUMBER BRACKET_NAME NUMBER { $$ = $1; AddVector($$, 1, $3, $4, NumberToInt($5)); }
    | subprogram_items SCALAR_BOOL_KW NUMBER BRACKET_NAME { $$ = $1; AddVector($$, 2, $3, $4, 1); }
    | subprogram_items VECTOR_BOOL_KW NUMBER BRACKET_NAME NUMBER { $$ = $1; AddVector($$, 2, $3, $4, NumberToInt($5)); }
    | subprogram_items MATRIX_KW NUMBER BRACKET_NAME { $$ = $1; AddMatrix($$, $3, $4, 4); }
    | subprogram_items MATRIX_KW NUMBER BRACKET_NAME NUMBER { $$ = $1; AddMatrix($$, $3, $4, NumberToInt($5)); }
    | subprogram_items SET_TEXTURE_KW NUMBER BRACKET_NAME TEXTURE_DIMENSION NUMBER
        { $$ = $1; AddTexture($$, NumberToInt($3), $4, $5, NumberToInt($6)); }
    | subprogram_items SET_TEXTURE_KW NUMBER BRACKET_NAME TEXTURE_DIMENSION
        { $$ = $1; AddTexture($$, NumberToInt($3), $4, $5, NumberToInt($3)); }
    | subprogram_items SET_TEXTURE_KW BRACKET_NAME TEXTURE_DIMENSION
        {
            $$ = $1;
            int n = $$ ? (int)$$->textureParams.size() : 0;
            AddTexture($$, n, $3, $4, n);
        }
    | subprogram_items KEYWORDS_KW '{' keywords '}'
        {
            $$ = $1;
            if ($$)
                for (const std::string& k : *$4)
                {
                    int index = GetShaderKeywordIndex(k.c_str());
                    if (index >= 0 && index < 64)
                        $$->keywordMask[index / 32] |= 1u << (index % 32);
                }
            delete $4;
        }
    | subprogram_items CONST_BUFFER_KW STRING NUMBER
        {
            $$ = $1;
            if ($$)
                $$->constantBuffers.push_back(ParserConstantBuffer{$3, NumberToInt($4), {}, {}});
        }
    | subprogram_items BIND_CB_KW STRING NUMBER
        { $$ = $1; if ($$) $$->constantBufferBindings.emplace_back($3, NumberToInt($4)); }
    | subprogram_items SET_BUFFER_KW NUMBER BRACKET_NAME
        { $$ = $1; if ($$) $$->bufferParams.push_back(ParserBufferParam{NumberToInt($3), $4}); }
    ;

keywords
    : %empty { $$ = new std::vector<std::string>(); }
    | keywords STRING { $$ = $1; $$->push_back($2); }
    ;

float
    : NUMBER { $$ = Literal($1); }
    | BRACKET_NAME { $$ = Property($1); }
    ;

factor
    : BRACKET_NAME { $$ = Property($1); }
    | BLEND_FACTOR { $$ = Literal($1); }
    ;

blend_op
    : BRACKET_NAME { $$ = Property($1); }
    | BLEND_OPERATION { $$ = Literal($1); }
    ;

mask
    : BRACKET_NAME { $$ = Property($1); }
    | COLOR_MASK_BITS { $$ = Literal($1); }
    | OFF_VALUE { $$ = Literal(0); }
    ;

compare
    : BRACKET_NAME { $$ = Property($1); }
    | COMPARE_FUNCTION { $$ = Literal($1); }
    ;

stencil_op
    : BRACKET_NAME { $$ = Property($1); }
    | STENCIL_OPERATION { $$ = Literal($1); }
    ;

cull
    : BRACKET_NAME { $$ = Property($1); }
    | CULL_MODE { $$ = Literal($1); }
    ;

switch
    : BRACKET_NAME { $$ = Property($1); }
    | ON_VALUE { $$ = Literal(1); }
    | OFF_VALUE { $$ = Literal(0); }
    ;

on_off
    : ON_VALUE { $$ = 1; }
    | OFF_VALUE { $$ = 0; }
    ;

color
    : '(' float ',' float ',' float ',' float ')'
        { $$ = MakeColor(0, 0, 0, 0); $$.channels[0] = $2; $$.channels[1] = $4; $$.channels[2] = $6; $$.channels[3] = $8; }
    | '(' float ',' float ',' float ')'
        { $$ = MakeColor(0, 0, 0, 0); $$.channels[0] = $2; $$.channels[1] = $4; $$.channels[2] = $6; $$.channels[3] = Literal(1); }
    | BRACKET_NAME { $$ = MakeColor(0, 0, 0, 0); $$.wholeColorID = FastPropertyName($1).index; }
    ;

%%

const char* GlimmerShaderTokenName(int token)
{
    return yysymbol_name(YYTRANSLATE(token));
}

int GlimmerParseShaderText(Glimmer::ParseContext& ctx, void* scanner)
{
    return glimmer_yyparse(ctx, scanner);
}
