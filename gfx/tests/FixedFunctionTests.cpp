/*
 * Exercises fixed-function drawing on the GLES 2.0 device, where device state is folded into a key
 * and the key selects a generated vertex and fragment shader pair. Some tests draw a quad and read
 * back pixels, cache counts or built-in parameters; others fill a key by hand and compare the
 * shader text made from it. The fixture empties the program caches around each test, because the
 * expected counts are exact totals. Within a test, state has to be set before the draw or key
 * build that picks it up.
 */
#include "gfx/device/TextureBinding.h"
#include "gfx/gles20/FixedFunctionGLES20.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/material/RendererPropertyBlock.h"
#include "gfx/shader/GraphicsHelper.h"
#include "gfx/tests/GfxTestSupport.h"
#include "gfx/tests/TestFrames.h"

namespace
{
constexpr UInt32 kTextureTimesPrimary = 0x01010103u;  // texture (source 1) * primary (source 3), scale 1

// The cache functions take no device, so their counts are not tied to m_Device. Clearing in both
// SetUp and TearDown lets a test expect exact numbers whatever ran before it.
class FixedFunction : public GLES20DeviceTest
{
protected:
    void SetUp() override
    {
        // The base class goes first and ResetState last, since ResetState dereferences m_Device.
        // The parameter names are set up before any test can draw.
        GLES20DeviceTest::SetUp();
        InitBuiltinParamNames();
        ClearFixedFunctionCaches(true);
        ResetState();
    }
    void ResetState() { SetPlainDrawState(*m_Device); }
    void TearDown() override
    {
        // Mirrors SetUp: the caches are emptied before the base class takes its own part down.
        ClearFixedFunctionCaches(true);
        GLES20DeviceTest::TearDown();
    }

    // A quad over the left half of the target in one vertex colour.
    void DrawQuad(float r, float g, float b, float a)
    {
        // x runs from -1 to 0 and y from -1 to 1, so on a 64 pixel wide target the quad fills
        // columns 0 to 31: column 16 is inside, column 48 outside. Colour and texture coordinate
        // are set before the vertices because immediate mode gives each vertex the values current
        // at that moment. All four corners share them, so interpolation cannot change the colour
        // under test.
        m_Device->ImmediateBegin(kPrimitiveQuads);
        m_Device->ImmediateColor(r, g, b, a);
        m_Device->ImmediateTexCoordAll(0.5f, 0.5f, 0.0f);
        m_Device->ImmediateVertex(-1, -1, 0);
        m_Device->ImmediateVertex(0, -1, 0);
        m_Device->ImmediateVertex(0, 1, 0);
        m_Device->ImmediateVertex(-1, 1, 0);
        m_Device->ImmediateEnd();
    }

    void SetAlphaTest(CompareFunction function, float reference)
    {
        // The function is part of the blend state object, while the reference is passed when that
        // object is set. The rest of the blend state is left at its defaults, so calling this
        // replaces any blending set earlier.
        GfxBlendState blend;
        blend.alphaTest = function;
        m_Device->SetBlendState(m_Device->CreateBlendState(blend), reference);
    }
};

TEST_F(FixedFunction, ImmediateQuadWithoutProgramShowsItsVertexColour)
{
    // No program is bound here, so the device has to generate one from its state. That is the
    // single program counted at the end.
    DrawQuad(0.0f, 0.0f, 1.0f, 1.0f);
    const TestFrame frame = ReadTestFrame(64, 64);
    WriteTestFrame(frame, "ff_immediate_vertex_colour");
    EXPECT_TRUE(PixelNear(frame.At(16, 32), 0, 0, 255, 255, 1)) << PixelText(frame.At(16, 32));
    EXPECT_TRUE(PixelNear(frame.At(48, 32), 0, 0, 0, 255, 1)) << "right half stays clear";
    EXPECT_EQ(1, GetFixedFunctionCacheCounts().programs);
}

TEST_F(FixedFunction, TextureTimesPrimaryOverARawTexture)
{
    // The texture is made with plain GL calls, which the device does not see. It is handed over by
    // name further down.
    GLuint glName = 0;
    glGenTextures(1, &glName);
    glBindTexture(GL_TEXTURE_2D, glName);
    // All four texels are the same, so the result does not depend on where the quad samples.
    const UInt8 texels[4 * 4] = {255, 128, 64, 255, 255, 128, 64, 255, 255, 128, 64, 255, 255, 128, 64, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // The default minifying filter reads mipmaps. With level 0 alone the texture would be
    // incomplete and would not sample its texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The direct GL calls changed the texture binding behind the device's back, so whatever it
    // remembers must be dropped. The plain draw state is then set again on top of the invalidated
    // state.
    m_Device->InvalidateState();
    ResetState();
    const TextureID texture = m_Device->CreateTextureID();
    m_Device->RegisterNativeTexture(texture, glName);

    Glimmer::PropertySheet sheet;
    sheet.SetTextureFromID(FastPropertyName("_FFTex"), texture, 2, 2, 0.5f, 0.5f, 1.0f, 1.0f);
    Glimmer::TextureBinding binding;
    // The binding refers to its texture by property index, which must be the index of the name the
    // sheet was filled under.
    binding.texturePropertyID = FastPropertyName("_FFTex").index;
    binding.colorCombiner = kTextureTimesPrimary;
    binding.alphaCombiner = kTextureTimesPrimary;
    TextureCombinersHandle* set = m_Device->CreateTextureCombiners(1, &binding, &sheet, true, false);
    ASSERT_NE(nullptr, set);
    m_Device->SetTextureCombiners(set, &sheet);

    DrawQuad(0.5f, 1.0f, 1.0f, 1.0f);
    const TestFrame frame = ReadTestFrame(64, 64);
    WriteTestFrame(frame, "ff_texture_times_primary");
    // Each channel is texel times vertex colour: red 255 * 0.5 = 127.5, about 128; green 128 * 1 =
    // 128; blue 64 * 1 = 64. The vertex colour halves red alone, so a result that ignored either
    // factor would fail.
    EXPECT_TRUE(PixelNear(frame.At(16, 32), 128, 128, 64, 255, 2)) << PixelText(frame.At(16, 32));

    m_Device->DeleteTextureCombiners(set);
    m_Device->DeleteTexture(texture);
}

TEST_F(FixedFunction, RepeatedStateLinksOnceAndAlphaTestSharesTheVertexShader)
{
    // Alpha 1 is not less than or equal to 0.5, so these quads need not leave a pixel. Only the
    // counts matter: the second draw has the same state and must find the program of the first.
    SetAlphaTest(kFuncLEqual, 0.5f);
    DrawQuad(1, 1, 1, 1);
    DrawQuad(1, 1, 1, 1);
    FixedFunctionCacheCounts counts = GetFixedFunctionCacheCounts();
    EXPECT_EQ(1, counts.programs);
    EXPECT_EQ(1, counts.vertexShaders);
    EXPECT_EQ(1, counts.fragmentShaders);

    // The comparison is written into the fragment text, so a new function needs a new fragment
    // shader and a new program, while the vertex shader is shared.
    SetAlphaTest(kFuncGreater, 0.5f);
    DrawQuad(1, 1, 1, 1);
    counts = GetFixedFunctionCacheCounts();
    EXPECT_EQ(2, counts.programs);
    EXPECT_EQ(1, counts.vertexShaders) << "the vertex part of the key did not change";
    EXPECT_EQ(2, counts.fragmentShaders);

    // Always, Never and Disabled make the same key as no test at all.
    SetAlphaTest(kFuncAlways, 0.5f);
    DrawQuad(1, 1, 1, 1);
    SetAlphaTest(kFuncNever, 0.5f);
    DrawQuad(1, 1, 1, 1);
    SetAlphaTest(kFuncDisabled, 0.5f);
    DrawQuad(1, 1, 1, 1);
    // Two programs came from LEqual and Greater. The three draws above add one between them,
    // giving 3; separate keys would have given 5.
    EXPECT_EQ(3, GetFixedFunctionCacheCounts().programs);

    // Greater 0.5 discards a quad of alpha 0.25 and keeps one of alpha 0.75.
    m_Device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    // The state is set again because the last call above left the alpha test disabled.
    SetAlphaTest(kFuncGreater, 0.5f);
    DrawQuad(0, 1, 0, 0.25f);
    EXPECT_TRUE(PixelNear(ReadTestFrame(64, 64).At(16, 32), 0, 0, 0, 255, 1));
    DrawQuad(0, 1, 0, 0.75f);
    const TestFrame frame = ReadTestFrame(64, 64);
    WriteTestFrame(frame, "ff_alpha_test_greater");
    // Alpha 0.75 is stored as 0.75 * 255 = 191.25, so 191. Green stays at 255, which shows that
    // the quad was written without being blended by its alpha.
    EXPECT_TRUE(PixelNear(frame.At(16, 32), 0, 255, 0, 191, 2)) << PixelText(frame.At(16, 32));

    // A context reload empties the caches.
    m_Device->ReloadResources();
    EXPECT_EQ(0, GetFixedFunctionCacheCounts().programs);
}

TEST_F(FixedFunction, GeneratorTexts)
{
    // A default key gives the shortest shaders. Whole texts are compared, so a change of spacing
    // or declaration order in the generator shows up here too.
    FixedFunctionStateGLES20 plain;
    EXPECT_EQ("uniform highp mat4 glstate_matrix_mvp;\n"
              "attribute highp vec4 _glesVertex;\n"
              "attribute mediump vec3 _glesNormal;\n"
              "attribute lowp vec4 _glesColor;\n"
              "varying lowp vec4 v_color;\n"
              "\nvoid main()\n"
              "{\n"
              "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
              "    vec4 vertexColor = _glesColor;\n"
              "    v_color = vertexColor;\n"
              "}\n",
              GenerateVertexShader(plain));
    // The varying has to be declared with the same name and type as in the vertex text, or the
    // pair would not link.
    EXPECT_EQ("varying lowp vec4 v_color;\n"
              "\nvoid main()\n"
              "{\n"
              "    lowp vec4 color = v_color;\n"
              "    gl_FragColor = color;\n"
              "}\n",
              GenerateFragmentShader(plain));

    FixedFunctionStateGLES20 textured;
    // The unit count has to be set along with the combiners: it is what makes the generator write
    // a sampler, a coordinate and a combiner block for unit 0.
    textured.texUnitCount = 1;
    textured.texUnitColorCombiner[0] = (int)kTextureTimesPrimary;
    textured.texUnitAlphaCombiner[0] = (int)kTextureTimesPrimary;
    textured.alphaTest = kFuncGreater;
    textured.fogMode = kFogLinear;
    // The colour now comes from a uniform, so the vertex text below has neither _glesColor nor
    // v_color and the fragment text reads _glesFFColor.
    textured.useUniformInsteadOfVertexColor = true;
    // The fog factor is worked out per vertex. With a factor of 0.25 the pixel gets a quarter of
    // its own colour plus three quarters of the fog colour, the latter already multiplied here.
    // Setting the factor's alpha to 1 makes the fog's alpha share 0, so fog leaves the pixel's
    // alpha as it was.
    EXPECT_EQ("uniform highp mat4 glstate_matrix_mvp;\n"
              "attribute highp vec4 _glesVertex;\n"
              "attribute mediump vec3 _glesNormal;\n"
              "uniform highp vec4 _glesFogParams;\n"
              "uniform lowp  vec4 _glesFogColor;\n"
              "varying lowp  vec4 _glesFogColorPreMul;\n"
              "varying lowp  vec4 _glesFogVar;\n"
              "attribute mediump vec4 _glesMultiTexCoord0;\n"
              "varying mediump vec2 v_texCoord0;\n"
              "\nvoid main()\n"
              "{\n"
              "    gl_Position = glstate_matrix_mvp * _glesVertex;\n"
              "    v_texCoord0 = _glesMultiTexCoord0.xy;\n"
              "    _glesFogVar = vec4(clamp (_glesFogParams.z * gl_Position.z + _glesFogParams.w, 0.0, 1.0)); "
              "_glesFogVar.a = 1.0;\n"
              "    _glesFogColorPreMul = _glesFogColor * (vec4(1.0)-_glesFogVar);\n"
              "}\n",
              GenerateVertexShader(textured));
    // The alpha test is written as its opposite: Greater keeps alpha above the reference, so the
    // text discards when alpha is less than or equal to it. It tests color.a from the combiners,
    // not the fogged output. In the first unit prev starts as the primary colour, there being no
    // earlier result.
    EXPECT_EQ("uniform lowp vec4 _glesFFColor;\n"
              "uniform lowp float _glesAlphaTestReference;\n"
              "varying lowp vec4 _glesFogColorPreMul;\n"
              "varying lowp vec4 _glesFogVar;\n"
              "varying mediump vec2 v_texCoord0;\n"
              "uniform sampler2D u_sampler0;\n"
              "uniform lowp vec4 _glesTextureEnvColor0;\n"
              "\nvoid main()\n"
              "{\n"
              "    lowp vec4 color = _glesFFColor;\n"
              "    {\n        /* Combiner 0 */\n"
              "        lowp vec4 texture = texture2D(u_sampler0, v_texCoord0);\n"
              "        lowp vec4 prev = _glesFFColor;\n"
              "        color = (texture).rgba * (_glesFFColor).rgba;\n"
              "    }\n"
              "    gl_FragColor = color * _glesFogVar + _glesFogColorPreMul;\n"
              "    if (color.a <=_glesAlphaTestReference)\n"
              "        discard;\n"
              "}\n",
              GenerateFragmentShader(textured));

    // A constant colour known to be opaque white is written into the text: no uniform, no varying.
    FixedFunctionStateGLES20 white = textured;
    white.uniformColorIsWhite = true;
    // Whiteness concerns the fragment text alone, so both keys must yield the same vertex text.
    EXPECT_EQ(GenerateVertexShader(textured), GenerateVertexShader(white));
    const std::string whiteFragment = GenerateFragmentShader(white);
    EXPECT_EQ(std::string::npos, whiteFragment.find("_glesFFColor")) << whiteFragment;
    EXPECT_EQ(std::string::npos, whiteFragment.find("v_color")) << whiteFragment;
    EXPECT_NE(std::string::npos, whiteFragment.find("        color = (texture).rgba * (vec4(1.0)).rgba;\n"));
    // Two keys count as equal in an ordered container when neither is less than the other. One of
    // the two orders must therefore hold, or white and non-white draws would share a cached
    // program.
    EXPECT_TRUE(FFFragmentKeyLess()(textured, white) || FFFragmentKeyLess()(white, textured));
    EXPECT_TRUE(FFProgramKeyLess()(textured, white) || FFProgramKeyLess()(white, textured));

    // Directional lights only: no modelview matrix, no eye position.
    FixedFunctionStateGLES20 lit;
    lit.lightingEnabled = true;
    lit.lightCount = 1;
    // The low digit describes light 0. The value 1 makes it directional, which is why the text
    // below calls computeDirLight.
    lit.lightType = 1;
    lit.onlyDirectionalLights = true;
    lit.specularEnabled = false;
    const std::string vs = GenerateVertexShader(lit);
    EXPECT_EQ(std::string::npos, vs.find("glstate_matrix_modelview0"));
    EXPECT_EQ(std::string::npos, vs.find("eyePosition  ="));
    EXPECT_EQ(std::string::npos, vs.find("HdotN"));
    // The colour starts from emission plus ambient, and each light adds its own term. Alpha comes
    // from the material's diffuse colour and is not touched by the lights. The expected piece runs
    // to the closing brace, so nothing may follow the write to v_color.
    EXPECT_NE(std::string::npos, vs.find("    vec3 color        = _glesFrontMaterial.emission.rgb + "
                                         "_glesFrontMaterial.ambient.rgb * _glesLightModel.ambient.rgb;\n"
                                         "    vec3 eyeNormal    = normalize(_glesNormalMatrix * _glesNormal);\n"
                                         "    LightSourceParameters light0;\n"
                                         "    light0.diffuse = quarn_LightColor0;\n"
                                         "    light0.position = quarn_LightPosition0;\n"
                                         "    light0.spotDirection = quarn_SpotDirection0.xyz;\n"
                                         "    light0.atten = quarn_LightAtten0;\n"
                                         "    color += computeDirLight(light0, eyeNormal, vertexColor);\n"
                                         "    float alpha = _glesFrontMaterial.diffuse.a;\n"
                                         "    v_color = vec4(color, alpha);\n"
                                         "}\n"));

    // Every text compiles and links on this GL.
    ConsoleCapture console;
    // This key turns on features the others leave out: two lights of different kinds, specular, a
    // second unit with generated coordinates, a texture matrix, and colour and alpha combiners
    // that differ.
    FixedFunctionStateGLES20 spot = lit;
    spot.lightCount = 2;
    spot.lightType = 0x20;  // light 0 spot, light 1 point
    spot.onlyDirectionalLights = false;
    spot.specularEnabled = true;
    spot.texUnitCount = 2;
    spot.texUnitGen[1] = kTexGenObject;
    spot.texUnitMatrix = 1u << 2;
    spot.texUnitColorCombiner[0] = 0x01010102;
    spot.texUnitAlphaCombiner[0] = (int)kTextureTimesPrimary;
    spot.fogMode = kFogExp2;
    // A program name can be non-zero even when linking failed, so the console check after the loop
    // is needed as well. The capture has to exist before the first program is built.
    for (const FixedFunctionStateGLES20* key : {&plain, &textured, &white, &lit, &spot})
        EXPECT_NE(0u, GetFixedFunctionProgram(*key)->GetGLProgram());
    EXPECT_EQ(0, console.CountContaining("GLSL error")) << (console.Texts().empty() ? "" : console.Texts()[0]);
}

TEST_F(FixedFunction, CombinerStatementsByMode)
{
    FixedFunctionStateGLES20 key;
    key.texUnitCount = 2;
    // Equal colour and alpha combiners collapse into one .rgba statement, as unit 0 shows. Unit 1
    // has different ones, so its colour is written alone to color.rgb.
    key.texUnitColorCombiner[0] = key.texUnitAlphaCombiner[0] = (int)kTextureTimesPrimary;
    key.texUnitColorCombiner[1] = (int)kTextureTimesPrimary;
    key.texUnitAlphaCombiner[1] = 0x01000601;  // dot3 as the alpha combiner: no statement
    const std::string fs = GenerateFragmentShader(key);
    EXPECT_NE(std::string::npos, fs.find("        color = (texture).rgba * (v_color).rgba;\n"));
    EXPECT_NE(std::string::npos, fs.find("        color.rgb = (texture).rgb * (v_color).rgb;\n"));
    // With no alpha statement in unit 1, color.a keeps the value unit 0 gave it.
    EXPECT_EQ(std::string::npos, fs.find("color.a ="));
    // The second unit starts from the result of the first, not from the primary colour.
    EXPECT_NE(std::string::npos, fs.find("        lowp vec4 prev = color;\n"));
}

TEST_F(FixedFunction, KeyFollowsTheDeviceState)
{
    FixedFunctionStateGLES20 key;
    // Each setter here should show up in one field of the key. Without vertex colours the key asks
    // for the uniform colour, and point primitives ask for a point size.
    m_Device->SetFFVertexColorFlag(false);
    m_Device->SetFFPrimitiveType(kPrimitivePoints);
    SetAlphaTest(kFuncLess, 0.1f);
    GfxFogParams fog;
    fog.mode = kFogExp;
    m_Device->EnableFog(fog);
    m_Device->SetFFLighting(true, false, 2);
    // The fog mode is passed in by the caller, here taken from the device's own fog parameters.
    m_Device->BuildFixedFunctionKey(key, m_Device->GetFogParams().mode);
    EXPECT_TRUE(key.useUniformInsteadOfVertexColor);
    EXPECT_TRUE(key.setupPointSize);
    EXPECT_EQ(kFuncLess, key.alphaTest);
    EXPECT_EQ(kFogExp, key.fogMode);
    EXPECT_TRUE(key.lightingEnabled);
    EXPECT_FALSE(key.specularEnabled);
    EXPECT_TRUE(key.useVertexColorAsEmission);

    ConsoleCapture console;
    m_Device->SetFFLighting(true, true, 7);
    // The same key is built again, so fields from the first build must be overwritten. Fog on the
    // device is still Exp, yet -1 gives mode 0: the argument decides. Colour material mode 7 is
    // reported once and leaves the emission flag off, where mode 2 had set it.
    m_Device->BuildFixedFunctionKey(key, -1);
    EXPECT_EQ(1, console.CountContaining("Unsupported color material mode"));
    EXPECT_EQ(0, key.fogMode);
    EXPECT_FALSE(key.useVertexColorAsEmission);
}

TEST_F(FixedFunction, LinearFogWithEqualStartAndEndHasNoSlope)
{
    GfxFogParams fog;
    fog.mode = kFogLinear;
    // A linear slope divides by end minus start, which is zero here.
    fog.start = fog.end = 10.0f;
    fog.density = 2.0f;
    m_Device->EnableFog(fog);
    DrawQuad(1, 1, 1, 1);
    const Vector4f& p = m_Device->GetBuiltinParamValues().GetVectorParam(kShaderVecFFFogParams);
    // x and y scale with density alone, so equal distances do not disturb them: 2 * 1.2011224 =
    // 2.4022448. z and w must be exactly 0 rather than infinite or NaN; the generated vertex text
    // then gets a fog factor of 0, which is full fog colour.
    EXPECT_FLOAT_EQ(2.0f * 1.2011224f, p.x);
    EXPECT_FLOAT_EQ(2.0f * 1.442695f, p.y);
    EXPECT_EQ(0.0f, p.z);
    EXPECT_EQ(0.0f, p.w);
}

// A pass colour that names a property ("Color [_Color]") takes a renderer's block entry of that
// name at the draw: the whole colour from a vector, one channel from a float; a literal colour, a
// colour set since the pass, and a block without the name keep what was set.
TEST_F(FixedFunction, PassColourPropertyTakesTheRenderersBlock)
{
    const FastPropertyName color("_Color"), red("_Red"), other("_Other");
    Glimmer::PropertySheet sheet;
    sheet.SetVector(color, Vector4f(1, 0, 0, 1));
    sheet.SetFloat(red, 1.0f);
    // The literal is all zero, so red can only appear if the colour is looked up in the sheet by
    // wholeColorID.
    Glimmer::ColorValue whole = Glimmer::MakeColor(0, 0, 0, 0);
    whole.wholeColorID = color.index;
    Glimmer::ColorValue channel = Glimmer::MakeColor(0, 0, 0, 1);
    // Only red is named; the other channels stay literal. Its literal 0 is replaced by the sheet's
    // 1, so both passes resolve to (1, 0, 0, 1) when no block applies.
    channel.channels[0] = Glimmer::FloatValue{0.0f, red.index};
    const float half[4] = {0.5f, 0.0f, 0.0f, 1.0f};
    struct Case
    {
        const char* what;
        const Glimmer::ColorValue* pass;
        bool setDirectly;
        FastPropertyName blockName;
        bool asFloat;
        Vector4f expected;
    } cases[] = {
        {"whole colour from a vector", &whole, false, color, false, Vector4f(0.5f, 0, 0, 1)},
        {"a float entry does not replace a whole colour", &whole, false, color, true, Vector4f(1, 0, 0, 1)},
        {"one channel from a float", &channel, false, red, true, Vector4f(0.5f, 0, 0, 1)},
        {"another name", &whole, false, other, false, Vector4f(1, 0, 0, 1)},
        {"a colour set after the pass", &whole, true, color, false, Vector4f(0, 1, 0, 1)},
    };
    for (const Case& c : cases)
    {
        // The order matters: the pass sets its colour and property names, a direct SetColor may
        // then override both, and the block is given last, just before the state is applied.
        GraphicsHelper::SetColor(*c.pass, &sheet);
        if (c.setDirectly)
            m_Device->SetColor(ColorRGBAf(0, 1, 0, 1));
        RendererPropertyBlock block;
        if (c.asFloat)
            block.AddFloat(c.blockName, 0.5f);
        else
            block.AddVector(c.blockName, half);
        m_Device->SetMaterialProperties(block);
        // Applying the state stands in for a draw: it resolves the block and fills the built-in
        // colour, so no quad is needed. The values compared, such as 0.5 and 1, are exact in
        // binary, so plain equality works.
        m_Device->ApplyFixedFunctionState(false);
        EXPECT_TRUE(m_Device->GetBuiltinParamValues().GetVectorParam(kShaderVecFFColor) == c.expected) << c.what;
        // The block is gone after the draw: the next one shows the pass's own colour.
        m_Device->ApplyFixedFunctionState(false);
        const Vector4f own = c.setDirectly ? Vector4f(0, 1, 0, 1) : Vector4f(1, 0, 0, 1);
        EXPECT_TRUE(m_Device->GetBuiltinParamValues().GetVectorParam(kShaderVecFFColor) == own) << c.what;
    }
}
}
