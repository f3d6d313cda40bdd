/*
 * Builds, caches and applies GLSL ES programs that stand in for fixed-function vertex and pixel
 * state. A state key goes to GetFixedFunctionProgram, which looks for a finished program and
 * otherwise generates the text of each stage not yet cached, compiles it and links the pair. Three
 * orderings over the same key type decide what is shared: two program keys may differ and still
 * use one vertex or fragment shader. The two generators must agree on varying names and types, and
 * each ordering must cover the key fields its text depends on. After the link, a program's
 * uniforms are listed once, and each apply then uploads the current built-in values to them.
 */
#include "gfx/gles20/FixedFunctionGLES20.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "foundation/Log.h"
#include "gfx/device/BuiltinShaderParams.h"
#include "gfx/gles20/GraphicsCaps.h"
#include "gfx/shader/TexEnv.h"

// The default key is unlit, takes its colour from the vertices and has no texture units, no fog
// and no alpha test. specularEnabled starts true but has no effect on the text until lighting with
// at least one light is on.
FixedFunctionStateGLES20::FixedFunctionStateGLES20()
    : texUnitCount(0), lightType(0), texUnitMatrix(0), lightCount(0), fogMode(0), alphaTest(0),
      lightingEnabled(false), specularEnabled(true), onlyDirectionalLights(false), setupPointSize(false),
      useUniformInsteadOfVertexColor(false), uniformColorIsWhite(false), useVertexColorAsAmbientAndDiffuse(false),
      useVertexColorAsEmission(false)
{
    // Every slot gets a fixed value, so the later comparisons and generators never read
    // uninitialised memory once texUnitCount is raised.
    for (int i = 0; i < 8; ++i)
    {
        texUnitColorCombiner[i] = -1;
        texUnitAlphaCombiner[i] = -1;
        texUnitCube[i] = false;
        texUnitGen[i] = kTexGenNone;
    }
}

namespace
{
// Limits the count to the eight slots of the unit arrays: -1 gives 0 and 12 gives 8. Loops over
// units use this instead of the raw field.
int UnitCount(const FixedFunctionStateGLES20& k)
{
    return k.texUnitCount < 0 ? 0 : (k.texUnitCount > 8 ? 8 : k.texUnitCount);
}

// Unlit without vertex colours, the primary colour is the same at every pixel.
bool PrimaryIsConstant(const FixedFunctionStateGLES20& k)
{
    // With lighting on, even a uniform colour produces results that differ per vertex, so the
    // colour must then travel through the v_color varying.
    return k.useUniformInsteadOfVertexColor && !k.lightingEnabled;
}

// A constant primary colour of opaque white is folded into the fragment shader's text (the
// texture times it is the texture, with no uniform to read).
bool PrimaryIsWhite(const FixedFunctionStateGLES20& k)
{
    return PrimaryIsConstant(k) && k.uniformColorIsWhite;
}
}

// Returns from the enclosing comparison at the first field that differs and falls through when the
// field is equal. It expects the operands to be called a and b. For flags, false sorts before
// true.
#define QUARN_FF_COMPARE(field)     \
    if (a.field != b.field)         \
        return a.field < b.field;

// Use this after texUnitCount has compared equal. The loop bound comes from a alone, so with
// differing counts the result would depend on the order of the operands and break the strict
// ordering std::map needs.
#define QUARN_FF_COMPARE_UNITS_BOTH                 \
    for (int i = 0; i < UnitCount(a); ++i)          \
    {                                               \
        QUARN_FF_COMPARE(texUnitCube[i])            \
        QUARN_FF_COMPARE(texUnitGen[i])             \
        QUARN_FF_COMPARE(texUnitColorCombiner[i])   \
        QUARN_FF_COMPARE(texUnitAlphaCombiner[i])   \
    }

// Fields that shape the vertex text apart from units and point size. It is shared by the vertex
// and program orderings so that a program never pairs up with the vertex shader of another key.
#define QUARN_FF_COMPARE_VERTEX_HEAD          \
    QUARN_FF_COMPARE(lightingEnabled)         \
    QUARN_FF_COMPARE(specularEnabled)         \
    QUARN_FF_COMPARE(lightCount)              \
    QUARN_FF_COMPARE(onlyDirectionalLights)   \
    QUARN_FF_COMPARE(lightType)               \
    QUARN_FF_COMPARE(texUnitMatrix)           \
    QUARN_FF_COMPARE(useUniformInsteadOfVertexColor) \
    QUARN_FF_COMPARE(useVertexColorAsAmbientAndDiffuse) \
    QUARN_FF_COMPARE(useVertexColorAsEmission) \
    QUARN_FF_COMPARE(fogMode)

// Orders keys by what GenerateVertexShader reads. Combiners, alpha test and the white flag are
// left out because the vertex text does not use them. A new key field that changes that text must
// be added here, or the map would hand back a shader generated for a different state.
bool FFVertexKeyLess::operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const
{
    QUARN_FF_COMPARE_VERTEX_HEAD
    QUARN_FF_COMPARE(setupPointSize)
    QUARN_FF_COMPARE(texUnitCount)
    for (int i = 0; i < UnitCount(a); ++i)
    {
        // Cube and generation mode pick the type of the coordinate varying and the code that fills
        // it. The matrix bits of all units were already compared in one go through texUnitMatrix.
        QUARN_FF_COMPARE(texUnitCube[i])
        QUARN_FF_COMPARE(texUnitGen[i])
    }
    return false;
}

// Orders keys by what GenerateFragmentShader reads. Lighting counts only through the source of the
// primary colour, so a lit key and an unlit key with vertex colours share one fragment shader when
// fog, units and alpha test agree: both read v_color.
bool FFFragmentKeyLess::operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const
{
    // The two flags differ here, so returning b's value puts the key without a constant colour
    // first. The white test below works the same way.
    if (PrimaryIsConstant(a) != PrimaryIsConstant(b))
        return PrimaryIsConstant(b);
    if (PrimaryIsWhite(a) != PrimaryIsWhite(b))
        return PrimaryIsWhite(b);
    QUARN_FF_COMPARE(fogMode)
    QUARN_FF_COMPARE(texUnitCount)
    QUARN_FF_COMPARE_UNITS_BOTH
    QUARN_FF_COMPARE(alphaTest)
    return false;
}

// Must tell apart whatever either stage ordering tells apart. PrimaryIsConstant needs no test of
// its own, since both fields it reads are in the vertex head, but the white flag does, because it
// changes the fragment text alone.
bool FFProgramKeyLess::operator()(const FixedFunctionStateGLES20& a, const FixedFunctionStateGLES20& b) const
{
    QUARN_FF_COMPARE_VERTEX_HEAD
    if (PrimaryIsWhite(a) != PrimaryIsWhite(b))
        return PrimaryIsWhite(b);
    QUARN_FF_COMPARE(texUnitCount)
    QUARN_FF_COMPARE_UNITS_BOTH
    QUARN_FF_COMPARE(alphaTest)
    QUARN_FF_COMPARE(setupPointSize)
    return false;
}

#undef QUARN_FF_COMPARE_VERTEX_HEAD
#undef QUARN_FF_COMPARE_UNITS_BOTH
#undef QUARN_FF_COMPARE

// ---------------------------------------------------------------------------------------------
// Text generation

namespace
{
const char* const kMVP = "glstate_matrix_mvp";
const char* const kMV = "glstate_matrix_modelview0";

std::string Num(int n)
{
    return std::to_string(n);
}

std::string Tex(int k)
{
    return "glstate_matrix_texture" + Num(k);
}

// texUnitMatrix holds two bits per unit: the even bit says the matrix is applied, the odd bit that
// the result is divided by w. Unit 3 uses bits 6 and 7, so 0x40 means a matrix without the divide.
bool UnitMatrixBit(const FixedFunctionStateGLES20& key, int k)
{
    return (key.texUnitMatrix & (1u << (2 * k))) != 0;
}

// Consulted only for plain 2D units whose matrix bit is set. Cube units never divide, and
// object-generated ones divide in the fragment stage regardless of this bit.
bool UnitProjectedBit(const FixedFunctionStateGLES20& key, int k)
{
    return (key.texUnitMatrix & (1u << (2 * k + 1))) != 0;
}

// Whether the unit's coordinate code reads its texture matrix.
bool UnitReadsMatrix(const FixedFunctionStateGLES20& key, int k)
{
    // Must match the branches in main that name the matrix. A unit missing here would use an
    // undeclared uniform, and the shader would not compile.
    return key.texUnitCube[k] || key.texUnitGen[k] == kTexGenObject || UnitMatrixBit(key, k);
}

// Four bits per light, the lowest for light 0. The generator takes 0 as spot, 1 as directional and
// other values as point, so 0x21 makes light 0 directional and light 1 a point light.
int LightTypeOf(const FixedFunctionStateGLES20& key, int i)
{
    return (int)((key.lightType >> (4 * i)) & 15u);
}

enum CombinerMode
{
    kModeRGBA,
    kModeRGB,
    kModeAlpha
};

// Builds one combiner input as a parenthesised source plus a swizzle. Operands 0 and 1 take colour
// and alpha, 2 and 3 the same subtracted from one. Source 1 with operand 3 in RGB mode gives
// "(vec4(1.0) - texture).aaa". The names prev and texture are locals that GenerateFragmentShader
// declares in each unit's block.
std::string CombinerArgument(int unit, int source, int operand, CombinerMode mode, const char* primary)
{
    std::string s = "(";
    if (operand == 2 || operand == 3)
        s += "vec4(1.0) - ";
    switch (source)
    {
        case 0: s += "prev"; break;
        case 1: s += "texture"; break;
        case 2: s += "_glesTextureEnvColor" + Num(unit); break;
        case 3: s += primary; break;
        default:
            PrintConsole("Error: Unsupported combiner source %d\n", source);
            // An unknown source is logged and replaced by white, which keeps the expression valid
            // so the rest of the shader still compiles.
            s += "vec4(1.0)";
            break;
    }
    s += ")";
    // Alpha mode needs a single float, so colour and alpha operands both end in ".a" here; only
    // the inversion added above still sets them apart.
    if (mode == kModeAlpha)
        s += ".a";
    else if (operand == 1 || operand == 3)
        s += mode == kModeRGBA ? ".aaaa" : ".aaa";
    else if (operand == 0 || operand == 2)
        s += mode == kModeRGBA ? ".rgba" : ".rgb";
    return s;
}

// Turns one packed combiner into an assignment to color, or to its rgb or alpha part. Sums and
// differences are put in parentheses because a scale factor may be appended behind them.
std::string CombinerStatement(int unit, UInt32 combiner, CombinerMode mode, const char* primary)
{
    int op = 0, scale = 1;
    int sources[3] = {0, 0, 0};
    int operands[3] = {0, 0, 0};
    Glimmer::DecodeTextureCombiner(combiner, op, sources, operands, scale, false);
    const bool dot3 = op == Glimmer::kCombinerDot3 || op == Glimmer::kCombinerDot3RGBA;
    // A dot product writes all four channels in the colour statement, so the alpha statement of
    // such a combiner is empty.
    if (dot3 && mode == kModeAlpha)
        return std::string();
    const CombinerMode target = dot3 ? kModeRGBA : mode;
    std::string s = "        color";
    s += target == kModeRGB ? ".rgb" : (target == kModeAlpha ? ".a" : "");
    s += " = ";
    const std::string T = target == kModeRGBA ? "vec4" : (target == kModeRGB ? "vec3" : "float");
    // A reads an input at the statement's own width, A3 always its alpha and A1 always its rgb.
    // The dot products need A1 because their inputs must be vec3 even though the result is a vec4.
    auto A = [&](int n) { return CombinerArgument(unit, sources[n], operands[n], mode, primary); };
    auto A3 = [&](int n) { return CombinerArgument(unit, sources[n], operands[n], kModeAlpha, primary); };
    auto A1 = [&](int n) { return CombinerArgument(unit, sources[n], operands[n], kModeRGB, primary); };
    switch (op)
    {
        case 0: s += A(0); break;
        case 1: s += A(0) + " * " + A(1); break;
        case 2: s += "(" + A(0) + " + " + A(1) + ")"; break;
        case 3: s += "(" + A(0) + " + " + A(1) + " - " + T + "(0.5)" + ")"; break;
        case 4: s += "(" + A(0) + " - " + A(1) + ")"; break;
        // mix weights its second argument, so the inputs are swapped: an alpha of 0.25 in source 2
        // gives a quarter of source 0 and three quarters of source 1.
        case 5: s += "mix(" + A(1) + ", " + A(0) + ", " + A3(2) + ")"; break;
        case 6:
            // Inputs are moved from 0..1 to -0.5..0.5, and the factor 4 restores the range: two
            // equal vectors stored as (0.5, 0.5, 1.0) give 4 * 0.25 = 1. Alpha comes from source 0
            // here, while operation 7 puts the dot product in alpha as well.
            s += T + "(vec3(4.0 * dot(" + A1(0) + " - vec3(0.5), " + A1(1) + " - vec3(0.5))), " + A3(0) + ")";
            break;
        case 7: s += T + "(4.0 * dot(" + A1(0) + " - vec3(0.5), " + A1(1) + " - vec3(0.5)))"; break;
        case 8: s += "(" + A(0) + " * " + A(2) + " + " + A(1) + ")"; break;
        case 9: s += "(" + A(0) + " * " + A(2) + " - " + A(1) + ")"; break;
        default:
        {
            char message[64];
            std::snprintf(message, sizeof(message), "Error: Unsupported combiner operation %d\n", op);
            ErrorString(message);
            s += T + "(1.0)";
            break;
        }
    }
    // The appended ".0" makes the number a float literal; GLSL ES does not convert integers
    // implicitly in a product.
    if (scale != 1)
        s += " * float(" + Num(scale) + ".0)";
    s += ";\n";
    return s;
}
}

// Writes declarations first, then the lighting helpers, then main. What main uses depends on the
// same key tests as the declarations, so a change to one side needs the same change on the other.
std::string GenerateVertexShader(const FixedFunctionStateGLES20& key)
{
    const int units = UnitCount(key);
    const int lights = key.lightCount < 0 ? 0 : (key.lightCount > 4 ? 4 : key.lightCount);
    // Spot and point lights need the eye-space position, as do reflected cube coordinates. The key
    // must set onlyDirectionalLights truthfully: with it set, a spot or point light would pass an
    // eyePosition that main never declares.
    bool needEye = key.lightingEnabled && key.lightCount > 0 && !key.onlyDirectionalLights;
    for (int k = 0; k < units; ++k)
        if (key.texUnitGen[k] == kTexGenCubeReflect)
            needEye = true;

    std::string s;
    s += std::string("uniform highp mat4 ") + kMVP + ";\n";
    if (needEye)
        s += std::string("uniform highp mat4 ") + kMV + ";\n";
    s += "attribute highp vec4 _glesVertex;\n";
    s += "attribute mediump vec3 _glesNormal;\n";
    // Unlit with a constant colour, the fragment stage reads the uniform itself: no varying to
    // interpolate over every pixel.
    const bool constantPrimary = PrimaryIsConstant(key);
    if (!constantPrimary)
    {
        // A uniform colour reaches this branch only when lighting is on; the vertex stage then
        // uses it in the lighting sums and passes on the result.
        s += key.useUniformInsteadOfVertexColor ? "uniform lowp vec4 _glesFFColor;\n"
                                                : "attribute lowp vec4 _glesColor;\n";
        s += "varying lowp vec4 v_color;\n";
    }
    if (key.fogMode > 0)
    {
        s += "uniform highp vec4 _glesFogParams;\n";
        s += "uniform lowp  vec4 _glesFogColor;\n";
        s += "varying lowp  vec4 _glesFogColorPreMul;\n";
        s += "varying lowp  vec4 _glesFogVar;\n";
    }
    for (int k = 0; k < units; ++k)
    {
        s += std::string("attribute ") + (UnitMatrixBit(key, k) ? "highp" : "mediump") + " vec4 _glesMultiTexCoord" +
             Num(k) + ";\n";
        // The fragment generator repeats this three-way choice. Name and type of a varying must be
        // the same in both stages or the link fails.
        if (key.texUnitCube[k])
            s += "varying highp vec3 v_texCoord" + Num(k) + ";\n";
        else if (key.texUnitGen[k] == kTexGenObject)
            s += "varying highp vec4 v_texGenObjCoord" + Num(k) + ";\n";
        else
            s += "varying mediump vec2 v_texCoord" + Num(k) + ";\n";
        if (UnitReadsMatrix(key, k))
            s += "uniform highp mat4 " + Tex(k) + ";\n";
    }

    // These strings are pasted both into main and into computeLighting. That is why the colour has
    // the same name, vertexColor, as a local in main and as a parameter of the helpers.
    const std::string emission = key.useVertexColorAsEmission ? "vertexColor" : "_glesFrontMaterial.emission";
    const std::string diffuse = key.useVertexColorAsAmbientAndDiffuse ? "vertexColor" : "_glesFrontMaterial.diffuse";
    const std::string ambient = key.useVertexColorAsAmbientAndDiffuse ? "vertexColor" : "_glesFrontMaterial.ambient";

    if (key.lightingEnabled)
    {
        s += "struct LightModelParameters {\n";
        s += "    vec4 ambient;\n";
        s += "};\n";
        s += "struct MaterialParameters {\n";
        s += "    vec4 emission;\n";
        s += "    vec4 ambient;\n";
        s += "    vec4 diffuse;\n";
        s += "    vec4 specular;\n";
        s += "    float shininess;\n";
        s += "};\n";
        s += "uniform LightModelParameters _glesLightModel;\n";
        s += "uniform MaterialParameters _glesFrontMaterial;\n";
        if (key.lightCount > 0)
        {
            s += "struct LightSourceParameters {\n";
            s += "    vec4 diffuse;\n";
            s += "    vec4 position;\n";
            s += "    vec3 spotDirection;\n";
            s += "    vec4 atten;\n";
            s += "};\n";
            s += "uniform vec4 glstate_lightmodel_ambient;\n";
            // All four sets are declared whatever lightCount is. Unused uniforms are legal GLSL,
            // and main reads only those of the lights it adds up.
            for (int i = 0; i < 4; ++i)
            {
                s += "uniform vec4 quarn_LightColor" + Num(i) + ";\n";
                s += "uniform vec4 quarn_LightPosition" + Num(i) + ";\n";
                s += "uniform vec4 quarn_SpotDirection" + Num(i) + ";\n";
                s += "uniform vec4 quarn_LightAtten" + Num(i) + ";\n";
            }
            s += "uniform mat3 _glesNormalMatrix;\n";
            // Homogeneous difference of two points. With both w at 1 it is to - from; with to.w at
            // 0 it is to.xyz scaled by from.w, so a light at infinity also gives a usable
            // direction.
            s += "\nvec3 direction (vec4 from, vec4 to)\n";
            s += "{\n";
            s += "    return (to.xyz * from.w - from.xyz * to.w);\n";
            s += "}\n";
            // Expects unit vectors for dirToLight and eyeNormal. The highlight uses a half vector
            // against the fixed view direction (0, 0, 1), so it needs no eye position, and it is
            // skipped for surfaces facing away from the light.
            s += "\nvec3 computeLighting(LightSourceParameters light, vec3 dirToLight, vec3 eyeNormal, vec4 vertexColor)\n";
            s += "{\n";
            s += "    float NdotL = max(dot(eyeNormal, dirToLight), 0.0);\n";
            s += "    vec3 color = NdotL * " + diffuse + ".rgb * light.diffuse.rgb;\n";
            if (key.specularEnabled)
            {
                s += "    if (NdotL > 0.0)\n";
                s += "    {\n";
                s += "        vec3 h = normalize(dirToLight + vec3(0.0, 0.0, 1.0));\n";
                s += "\t\tfloat HdotN = max(dot(eyeNormal, h), 0.0);\n";
                s += "        color += pow(HdotN, _glesFrontMaterial.shininess) * _glesFrontMaterial.specular.rgb * "
                     "light.diffuse.rgb;\n";
                s += "    }\n";
            }
            s += "    return color;\n";
            s += "}\n";
            s += "\nvec3 computeDirLight(LightSourceParameters light, vec3 eyeNormal, vec4 vertexColor)\n";
            s += "{\n";
            // The position is used as the direction to the light without normalising, so the
            // uniform must already hold a unit vector in eye space.
            s += "    vec3 dirToLight = light.position.xyz;\n";
            s += "    return clamp(computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
            s += "}\n";
            // Opening shared by the point and spot functions. The squared distance is taken before
            // dirToLight is normalised, since attenuation needs the true length: atten.z of 0.25
            // at distance 2 gives 1 / (1 + 0.25 * 4) = 0.5.
            const char* pointHead =
                "{\n"
                "    vec3 dirToLight = direction(eyePosition, light.position);\n"
                "    float distSqr = dot(dirToLight, dirToLight);\n"
                "    float att = 1.0 / (1.0 + light.atten.z * distSqr);\n"
                "    dirToLight *= inversesqrt(distSqr);\n";
            s += "\nvec3 computePointLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 "
                 "vertexColor)\n";
            s += pointHead;
            s += "    return clamp(att * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, 1.0);\n";
            s += "}\n";
            s += "\nvec3 computeSpotLight(LightSourceParameters light, vec4 eyePosition, vec3 eyeNormal, vec4 "
                 "vertexColor)\n";
            s += pointHead;
            // spotDirection has to point back towards the light, as dirToLight does, for rho to be
            // positive inside the cone. With atten.x 0.5 and atten.y 4, a cosine of 0.5 gives no
            // light, 0.625 gives half and 0.75 or more gives full light.
            s += "    float rho = max(dot(dirToLight, light.spotDirection), 0.0);\n";
            s += "    float spotAtt = (rho - light.atten.x) * light.atten.y;\n";
            s += "    spotAtt = clamp(spotAtt, 0.0, 1.0);\n";
            s += "    return clamp(att * spotAtt * computeLighting(light, dirToLight, eyeNormal, vertexColor), 0.0, "
                 "1.0);\n";
            s += "}\n";
        }
    }

    s += "\nvoid main()\n";
    s += "{\n";
    // Written before the fog code, which reads gl_Position.z back.
    s += std::string("    gl_Position = ") + kMVP + " * _glesVertex;\n";
    if (key.setupPointSize)
        s += "    gl_PointSize = 1.0;\n";
    if (!constantPrimary)
        s += key.useUniformInsteadOfVertexColor ? "    vec4 vertexColor = _glesFFColor;\n"
                                                : "    vec4 vertexColor = _glesColor;\n";
    if (needEye)
        s += std::string("    highp vec4 eyePosition  = ") + kMV + " * _glesVertex;\n";

    for (int k = 0; k < units; ++k)
    {
        const std::string n = Num(k);
        if (key.texUnitCube[k])
        {
            s += "    v_texCoord" + n + " = vec3(" + Tex(k) + " * _glesMultiTexCoord" + n + ");\n";
            // The transformed coordinate serves as the normal here and is then overwritten with
            // the reflected view vector. The extra braces in the generated text let several units
            // each declare their own n.
            if (key.texUnitGen[k] == kTexGenCubeReflect)
            {
                s += "{\n";
                s += "    vec3 n = v_texCoord" + n + ".xyz;\n";
                s += "    v_texCoord" + n + " = reflect(eyePosition.xyz * eyePosition.w, n);\n";
                s += "}\n";
            }
        }
        else if (key.texUnitGen[k] == kTexGenObject)
        {
            // All four components go to the fragment stage, which divides by w per pixel. Dividing
            // here would interpolate the quotients and bend the projected texture across large
            // triangles.
            s += "    v_texGenObjCoord" + n + " = (" + Tex(k) + " * _glesMultiTexCoord" + n + ").xyzw;\n";
        }
        else if (UnitMatrixBit(key, k))
        {
            s += "    vec4 tmpTexCoord" + n + " = (" + Tex(k) + " * _glesMultiTexCoord" + n + ").xyzw;\n";
            s += "    v_texCoord" + n + " = tmpTexCoord" + n +
                 (UnitProjectedBit(key, k) ? ".xy / tmpTexCoord" + n + ".w;\n" : std::string(".xy;\n"));
        }
        else
        {
            s += "    v_texCoord" + n + " = _glesMultiTexCoord" + n + ".xy;\n";
        }
    }

    const char* fogPremul = "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n";
    const char* fogExp = "    _glesFogVar = vec4(clamp (exp2(-_patchFog), 0.0, 1.0)); _glesFogVar.a = 1.0;\n";
    // _glesFogVar is the share of the surface colour that remains. In mode 2 a product of 1 leaves
    // exp2(-1) = 0.5; in mode 3 a product of 2 is squared to 4 and leaves 1/16; mode 1 is linear
    // in z. Its alpha is forced to 1, so the premultiplied fog colour has alpha 0 and fog leaves
    // the pixel's alpha alone.
    switch (key.fogMode)
    {
        case 3:
            s += "    float _patchFog = _glesFogParams.x * gl_Position.z;\n";
            s += "    _patchFog = _patchFog * _patchFog;\n";
            s += fogExp;
            s += fogPremul;
            break;
        case 2:
            s += "    float _patchFog = _glesFogParams.y * gl_Position.z;\n";
            s += fogExp;
            s += fogPremul;
            break;
        case 1:
            s += "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); "
                 "_glesFogVar.a = 1.0;\n";
            s += fogPremul;
            break;
        default: break;
    }

    if (key.lightingEnabled)
    {
        s += "    vec3 color        = " + emission + ".rgb + " + ambient + ".rgb * _glesLightModel.ambient.rgb;\n";
        if (key.lightCount > 0)
        {
            s += "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n";
            for (int i = 0; i < lights; ++i)
            {
                const std::string n = Num(i);
                s += "    LightSourceParameters light" + n + ";\n";
                s += "    light" + n + ".diffuse = quarn_LightColor" + n + ";\n";
                s += "    light" + n + ".position = quarn_LightPosition" + n + ";\n";
                s += "    light" + n + ".spotDirection = quarn_SpotDirection" + n + ".xyz;\n";
                s += "    light" + n + ".atten = quarn_LightAtten" + n + ";\n";
                const int type = LightTypeOf(key, i);
                // The type is resolved while the text is generated, so the shader has no branch on
                // it. Each helper clamps its own light to 0..1 before the sum.
                if (type == 0)
                    s += "    color += computeSpotLight(light" + n + ", eyePosition, eyeNormal, vertexColor);\n";
                else if (type == 1)
                    s += "    color += computeDirLight(light" + n + ", eyeNormal, vertexColor);\n";
                else
                    s += "    color += computePointLight(light" + n + ", eyePosition, eyeNormal, vertexColor);\n";
            }
        }
        // Alpha comes from the diffuse source alone; lights do not change it.
        s += "    float alpha = " + diffuse + ".a;\n";
        s += "    v_color = vec4(color, alpha);\n";
    }
    else if (!constantPrimary)
    {
        s += "    v_color = vertexColor;\n";
    }
    s += "}\n";
    return s;
}

// Starts from the primary colour, runs one combiner block per unit in order, then applies fog and
// the alpha test. Its declarations follow the same key tests as the varyings of
// GenerateVertexShader.
std::string GenerateFragmentShader(const FixedFunctionStateGLES20& key)
{
    const int units = UnitCount(key);
    // Values 0 and 8 let every pixel through, so neither the reference uniform nor a discard is
    // written for them.
    const bool alphaTest = key.alphaTest != 0 && key.alphaTest != 8;
    const bool constantPrimary = PrimaryIsConstant(key);
    const bool white = PrimaryIsWhite(key);
    const char* primary = white ? "vec4(1.0)" : (constantPrimary ? "_glesFFColor" : "v_color");
    std::string s = white ? "" : (constantPrimary ? "uniform lowp vec4 _glesFFColor;\n" : "varying lowp vec4 v_color;\n");
    if (alphaTest)
        s += "uniform lowp float _glesAlphaTestReference;\n";
    if (key.fogMode > 0)
    {
        s += "varying lowp vec4 _glesFogColorPreMul;\n";
        s += "varying lowp vec4 _glesFogVar;\n";
    }
    for (int i = 0; i < units; ++i)
    {
        const std::string n = Num(i);
        if (key.texUnitCube[i])
        {
            s += "varying highp vec3 v_texCoord" + n + ";\n";
            s += "uniform samplerCube u_sampler" + n + ";\n";
        }
        else
        {
            s += key.texUnitGen[i] == kTexGenObject ? "varying highp vec4 v_texGenObjCoord" + n + ";\n"
                                                     : "varying mediump vec2 v_texCoord" + n + ";\n";
            s += "uniform sampler2D u_sampler" + n + ";\n";
        }
        s += "uniform lowp vec4 _glesTextureEnvColor" + n + ";\n";
    }
    s += "\nvoid main()\n";
    s += "{\n";
    s += std::string("    lowp vec4 color = ") + primary + ";\n";
    for (int i = 0; i < units; ++i)
    {
        // Recreates v_texCoord as a local for object-generated units, so that the sampling line
        // below can use one name for every kind of unit. It has to come before the combiner blocks
        // that read it.
        if (!key.texUnitCube[i] && key.texUnitGen[i] == kTexGenObject)
        {
            const std::string n = Num(i);
            s += "\thighp vec2 v_texCoord" + n + " = v_texGenObjCoord" + n + ".xy / v_texGenObjCoord" + n + ".w;\n";
        }
    }
    for (int i = 0; i < units; ++i)
    {
        const std::string n = Num(i);
        s += "    {\n        /* Combiner " + n + " */\n";
        s += std::string("        lowp vec4 texture = ") + (key.texUnitCube[i] ? "textureCube" : "texture2D") +
             "(u_sampler" + n + ", v_texCoord" + n + ");\n";
        // prev is a copy taken before color is assigned. A unit's alpha statement therefore still
        // sees the previous unit's result after its colour statement has changed color. For the
        // first unit it is the primary colour.
        s += std::string("        lowp vec4 prev = ") + (i == 0 ? primary : "color") + ";\n";
        // Colour goes first: a dot product there writes all four channels, and a separate alpha
        // combiner must then be able to overwrite the alpha. Equal combiners need just one
        // statement.
        if (key.texUnitColorCombiner[i] != key.texUnitAlphaCombiner[i])
        {
            s += CombinerStatement(i, (UInt32)key.texUnitColorCombiner[i], kModeRGB, primary);
            s += CombinerStatement(i, (UInt32)key.texUnitAlphaCombiner[i], kModeAlpha, primary);
        }
        else
        {
            s += CombinerStatement(i, (UInt32)key.texUnitColorCombiner[i], kModeRGBA, primary);
        }
        s += "    }\n";
    }
    s += key.fogMode > 0 ? "    gl_FragColor = color * _glesFogVar + _glesFogColorPreMul;\n"
                         : "    gl_FragColor = color;\n";
    if (alphaTest)
    {
        const char* op = nullptr;
        // Each operator is the opposite of the comparison that lets a pixel pass, because it
        // guards a discard: 2 passes when alpha is less than the reference, so the text discards
        // on ">=".
        switch (key.alphaTest)
        {
            case 2: op = ">="; break;
            case 3: op = "!="; break;
            case 4: op = ">"; break;
            case 5: op = "<="; break;
            case 6: op = "=="; break;
            case 7: op = "<"; break;
            default: break;
        }
        // Value 1 passes nothing, so no condition is written and the discard below stands alone.
        // Otherwise that discard is the single statement the generated if controls.
        if (key.alphaTest != 1 && op)
            s += std::string("    if (color.a ") + op + "_glesAlphaTestReference)\n";
        s += "        discard;\n";
    }
    s += "}\n";
    return s;
}

// ---------------------------------------------------------------------------------------------
// Programs

FixedFunctionProgramGLES20::FixedFunctionProgramGLES20(GLuint vertexShader, GLuint fragmentShader)
    : m_GLProgram(0)
{
    GLuint program = gGL.CreateProgram();
    int rows = 0;
    const GlslAttributeBinding* table = GetGlslAttributeTable(&rows);
    // Attribute locations take effect at link time, so they are bound before LinkProgram.
    // Locations at or above the device's limit are skipped, as GL rejects them with an error.
    for (int r = 0; r < rows; ++r)
        if (table[r].location >= 0 && table[r].location < gGraphicsCaps.maxVertexAttribs)
            gGL.BindAttribLocation(program, (GLuint)table[r].location, table[r].attributeName);
    gGL.AttachShader(program, vertexShader);
    gGL.AttachShader(program, fragmentShader);
    gGL.LinkProgram(program);
    GLint linked = 0;
    gGL.GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked)
    {
        // The log is read while the program still exists. On this path m_GLProgram stays 0 and the
        // parameter list stays empty, and the object itself remains valid to destroy.
        LogGlslProgramError(program);
        gGL.DeleteProgram(program);
        return;
    }
    m_GLProgram = program;
    // Uniform1i writes to the program in use, so it must be current before the sampler loop.
    // Sampler i is tied to texture unit i once; a sampler the linker dropped has location -1 and
    // is skipped.
    UseGlslProgram(program);
    for (int i = 0; i < 8; ++i)
    {
        char name[16];
        std::snprintf(name, sizeof(name), "u_sampler%d", i);
        const GLint location = gGL.GetUniformLocation(program, name);
        if (location >= 0)
            gGL.Uniform1i(location, i);
    }
    GLint count = 0;
    gGL.GetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        GlslActiveVariable uniform;
        GetGlslActiveVariable(program, i, false, uniform);
        const GLint location = gGL.GetUniformLocation(program, uniform.name);
        // Only numbers reach these programs: no integer, boolean or sampler parameters.
        switch (uniform.type)
        {
            case GL_FLOAT:
            case GL_FLOAT_VEC2:
            case GL_FLOAT_VEC3:
            case GL_FLOAT_VEC4:
            case GL_FLOAT_MAT3:
            case GL_FLOAT_MAT4:
                AddGlslUniformParam(m_Params, MapGlslUniformName(uniform.name), location, uniform.type, nullptr);
                break;
            default: break;
        }
    }
    // Created last, because it is set up from the finished parameter list.
    m_UniformCache.Create(m_Params, -1, -1);
}

FixedFunctionProgramGLES20::~FixedFunctionProgramGLES20()
{
    // The name is 0 after a failed link, and then there is no GL program to delete.
    if (m_GLProgram)
        DeleteGlslProgram(m_GLProgram);
    m_UniformCache.Destroy();
}

// Makes the program current first, since the uploads go to the program in use. Matrices are
// uploaded on every call, while vectors and scalars go through the uniform cache.
void FixedFunctionProgramGLES20::ApplyFixedFunctionProgram(const BuiltinShaderParamValues& values)
{
    UseGlslProgram(m_GLProgram);
    for (const GpuProgramParameters::ValueParameter& p : m_Params.GetValueParams())
    {
        if (p.rowCount != 1)
        {
            Matrix4x4f m;
            // A matrix whose name is not a built-in one is uploaded as identity, so coordinates
            // pass through it unchanged.
            m.SetIdentity();
            if (p.name.IsBuiltinMatrix())
                m = values.GetMatrixParam(p.name.BuiltinIndex());
            UploadGlslMatrix(p.index, p.rowCount, p.colCount, m.GetPtr());
            continue;
        }
        Vector4f v;
        if (p.name.IsBuiltinVector())
            v = values.GetVectorParam(p.name.BuiltinIndex());
        m_UniformCache.Set(p.index, p.colCount, p.type, &v.x);
    }
}

// ---------------------------------------------------------------------------------------------
// Caches

namespace
{
// The same key type is stored three times under different orderings. Two states that differ only
// in alpha test give two programs and two fragment shaders but a single vertex shader.
struct FixedFunctionCaches
{
    std::map<FixedFunctionStateGLES20, GLuint, FFVertexKeyLess> vertexShaders;
    std::map<FixedFunctionStateGLES20, GLuint, FFFragmentKeyLess> fragmentShaders;
    std::map<FixedFunctionStateGLES20, FixedFunctionProgramGLES20*, FFProgramKeyLess> programs;
};

FixedFunctionCaches& Caches()
{
    // Allocated once and never freed, so no destructor runs at process exit, when the GL context
    // may already be gone. The maps have no lock of their own.
    static FixedFunctionCaches* caches = new FixedFunctionCaches();
    return *caches;
}

GLuint CompileCached(GLenum type, const std::string& source)
{
    bool compiled = false;
    // Only the fragment text gets a precision line, because GLSL ES has no default float precision
    // in that stage. The compile flag is not passed on; the link status decides whether the
    // program is usable.
    return CompileGlslShader(type, type == GL_FRAGMENT_SHADER ? AddFragmentPrecision(source) : source, &compiled);
}
}

// Returns a program owned by the cache; the pointer is valid until ClearFixedFunctionCaches. A
// program that failed to link is stored too, so its key is not built again on each request and the
// caller still gets a non-null object.
FixedFunctionProgramGLES20* GetFixedFunctionProgram(const FixedFunctionStateGLES20& key)
{
    FixedFunctionCaches& caches = Caches();
    auto found = caches.programs.find(key);
    if (found != caches.programs.end())
        return found->second;

    auto vs = caches.vertexShaders.find(key);
    if (vs == caches.vertexShaders.end())
        vs = caches.vertexShaders.emplace(key, CompileCached(GL_VERTEX_SHADER, GenerateVertexShader(key))).first;
    auto fs = caches.fragmentShaders.find(key);
    if (fs == caches.fragmentShaders.end())
        fs = caches.fragmentShaders.emplace(key, CompileCached(GL_FRAGMENT_SHADER, GenerateFragmentShader(key))).first;
    FixedFunctionProgramGLES20* program = new FixedFunctionProgramGLES20(vs->second, fs->second);
    caches.programs.emplace(key, program);
    return program;
}

// Pass true while the GL context is alive and false once it is lost. Pointers obtained from
// GetFixedFunctionProgram dangle afterwards in both cases, and the next request compiles again.
void ClearFixedFunctionCaches(bool deleteGLObjects)
{
    FixedFunctionCaches& caches = Caches();
    for (auto& entry : caches.programs)
    {
        // Dead names (after a context loss) must not be deleted: GL may hand them out again.
        if (!deleteGLObjects)
            entry.second->ForgetGLObjects();
        delete entry.second;
    }
    if (deleteGLObjects)
    {
        for (auto& entry : caches.vertexShaders)
            gGL.DeleteShader(entry.second);
        for (auto& entry : caches.fragmentShaders)
            gGL.DeleteShader(entry.second);
    }
    // The maps still hold deleted pointers and shader names at this point, so they are emptied
    // before another lookup can find them.
    caches.programs.clear();
    caches.vertexShaders.clear();
    caches.fragmentShaders.clear();
}

FixedFunctionCacheCounts GetFixedFunctionCacheCounts()
{
    const FixedFunctionCaches& caches = Caches();
    return FixedFunctionCacheCounts{(int)caches.programs.size(), (int)caches.vertexShaders.size(),
                                    (int)caches.fragmentShaders.size()};
}
