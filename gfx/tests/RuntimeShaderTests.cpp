/*
 * Compiles small ShaderLab texts and checks the runtime shader that results: which subshaders and
 * passes survive, what they share, and which inputs they read. Most tests build through the
 * fixture's NewShader and look at the result through GetShaderLabShader, while those that need the
 * error list or sole ownership call CompileShader and delete what it returns. Passes are shared
 * between shaders by reference count, so several checks depend on the order in which shaders are
 * built and deleted. The grab pass test replaces global hooks and has to put the defaults back at
 * its end.
 */
#include <gtest/gtest.h>

#include <string>

#include "gfx/material/PropertySheet.h"
#include "gfx/tests/ShaderTestSupport.h"

using namespace Glimmer;

namespace
{
// A "!!GLES" program that does not compile: its pass is unsupported.
const char* const kBrokenProgram =
    "Program \"vp\" { SubProgram \"gles \" { Bind \"vertex\" Vertex \"!!GLES\n#ifdef VERTEX\nvoid main() { "
    "gl_Position = nothing; }\n#endif\n#ifdef FRAGMENT\nvoid main() { gl_FragColor = vec4(1.0); }\n#endif\n\" } }";

// A tag that is not set has the value -1, which becomes an empty string here, so a missing tag
// shows up as a readable mismatch and not as a name lookup with a bad ID.
std::string TagOf(const SubShader& sub, const char* name)
{
    const int value = sub.GetTag(GetShaderTagID(name));
    return value == -1 ? "" : GetShaderTagName(value);
}

// The text has to match in full, together with the line and the warning flag, so a message
// reported with the wrong severity or position fails as well.
bool HasMessage(const ShaderErrors& errors, const std::string& text, int line, bool warning)
{
    for (const ShaderErrors::Entry& e : errors.GetEntries())
        if (e.message == text && e.line == line && e.warning == warning)
            return true;
    return false;
}
}

TEST(ShaderTags, QueueTextsAndCaseInsensitiveIDs)
{
    // An offset is added to the named queue's base: "geometry-10" gives 2000 - 10 = 1990 and
    // "AlphaTest +5" gives 2450 + 5 = 2455, with the space before the sign accepted. Letter case
    // does not matter. Trailing letters, as in "GeometryX", or a name that is no queue reject the
    // whole text.
    const struct
    {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"TransParent+1", true, 3001}, {"geometry-10", true, 1990}, {"Overlay", true, 4000},
        {"AlphaTest +5", true, 2455}, {"GeometryX", false, 0},     {"Opaque", false, 0},
    };
    for (const auto& c : cases)
    {
        // The value -7 is produced by none of the cases, so finding it afterwards proves that a
        // rejected text leaves the output argument untouched.
        int value = -7;
        EXPECT_EQ(c.ok, ParseRenderQueue(c.text, value)) << c.text;
        EXPECT_EQ(c.ok ? c.value : -7, value) << c.text;
    }
    // The first spelling registers the tag and is the one kept: the upper-case lookup yields the
    // same ID, and the name read back is still "SomeTagName".
    const int id = GetShaderTagID("SomeTagName");
    EXPECT_EQ(id, GetShaderTagID("SOMETAGNAME"));
    EXPECT_EQ("SomeTagName", GetShaderTagName(id));
    // An ID far beyond the registered ones yields a placeholder text.
    EXPECT_EQ("<unknown tag>", GetShaderTagName(1 << 30));
    EXPECT_EQ(kLightModeForwardBase, FindLightModeByName("forwardbase"));
    // The whole name has to match: "FORWARD" is only the beginning of "forwardbase" and finds
    // nothing.
    EXPECT_EQ(-1, FindLightModeByName("FORWARD"));
}

TEST_F(ShaderTest, LodLimitChoosesTheSubShader)
{
    // The subshaders stand in falling LOD order, and each has its own queue, so the queue reported
    // by the runtime shader also tells which one is active.
    Shader* shader = NewShader(
        "Shader \"L\" { SubShader { LOD 300 Tags { \"Queue\" = \"TransParent+1\" } Pass { } } "
        "SubShader { LOD 200 Tags { \"Queue\" = \"geometry-10\" } Pass { } } }");
    RuntimeShader& runtime = *shader->GetShaderLabShader();
    ASSERT_EQ(2, runtime.GetSubShaderCount());
    EXPECT_EQ(0, runtime.GetActiveSubShaderIndex());
    EXPECT_EQ(3001, runtime.GetRenderQueue());
    EXPECT_EQ(5, runtime.GetSubShader(0).GetPathFlags()) << "a pass without light mode or lighting";

    // A limit of 250 rules out the subshader with LOD 300 and admits the one with LOD 200. The
    // test reads the choice after UpdateSubShaderChoice, which is called after each new limit.
    runtime.SetMaximumLOD(250);
    runtime.UpdateSubShaderChoice();
    EXPECT_EQ(1, runtime.GetActiveSubShaderIndex());
    EXPECT_EQ(1990, runtime.GetRenderQueue());
    EXPECT_EQ(1, runtime.GetPathSubShader(kRenderPathVertexLit));

    // With a limit of 100 neither 300 nor 200 fits. The active index then goes back to 0 and not
    // to -1, so it does not tell whether anything fitted; the per-path lookups do, by returning
    // -1.
    runtime.SetMaximumLOD(100);
    runtime.UpdateSubShaderChoice();
    EXPECT_EQ(0, runtime.GetActiveSubShaderIndex());
    for (int path = 0; path < kRenderPathCount; ++path)
        EXPECT_EQ(-1, runtime.GetPathSubShader(path)) << path;
}

TEST_F(ShaderTest, FallbacksAppendTheirSubShadersAndNeverThemselves)
{
    // The fallback is built first because its pointer is handed to the next NewShader call, which
    // finds the name "B" through that list.
    Shader* fallback = NewShader(
        "Shader \"B\" { SubShader { Tags { \"Which\" = \"b1\" } Pass { } } SubShader { Tags { \"Which\" = \"b2\" } Pass { } } }");
    Shader* shader = NewShader(
        "Shader \"A\" { SubShader { Tags { \"Which\" = \"a\" } Pass { } } Fallback \"B\" }", {fallback});
    RuntimeShader& runtime = *shader->GetShaderLabShader();
    ASSERT_EQ(3, runtime.GetSubShaderCount());
    EXPECT_EQ("a", TagOf(runtime.GetSubShader(0), "Which"));
    EXPECT_EQ("b1", TagOf(runtime.GetSubShader(1), "Which"));
    EXPECT_EQ("b2", TagOf(runtime.GetSubShader(2), "Which"));
    // One reference belongs to B's own subshader and one to the copy appended to A. The shader "U"
    // below falls back to B too, so this count has to be read before that shader is built.
    EXPECT_EQ(2, runtime.GetSubShader(1).GetPass(0)->GetRefCount()) << "the fallback's pass is shared";

    // An unsupported own subshader leaves only the fallback's, in their order.
    const std::string unsupported =
        std::string("Shader \"U\" { SubShader { Pass { ") + kBrokenProgram + " } } Fallback \"B\" }";
    // U's only subshader has the broken program and is dropped, so index 0 is now B's first
    // subshader, and the two borrowed ones are enough to make U supported.
    Shader* onlyFallback = NewShader(unsupported.c_str(), {fallback});
    ASSERT_TRUE(onlyFallback->IsSupported());
    ASSERT_EQ(2, onlyFallback->GetSubShaderCount());
    EXPECT_EQ("b1", TagOf(onlyFallback->GetShaderLabShader()->GetSubShader(0), "Which"));

    // A shader that names itself as fallback still builds. The reference is reported as a warning
    // and the fallback name is cleared, which leaves only the shader's own subshader.
    const char* self = "Shader \"Same\" { SubShader { Pass { } } Fallback \"Same\" }";
    ShaderErrors errors;
    FoundShaders found;
    RuntimeShader* built = CompileShader(self, (unsigned)strlen(self), found, false, nullptr, errors, kRendererGLES20);
    ASSERT_NE(nullptr, built);
    EXPECT_TRUE(HasMessage(errors, "can't fallback to the same shader name 'Same'", 0, true));
    EXPECT_EQ("", built->GetFallbackName());
    EXPECT_EQ(1, built->GetSubShaderCount());
    // CompileShader hands its result to the caller, and no fixture list holds this one.
    delete built;
}

TEST_F(ShaderTest, UsePassBorrowsNamedPassesOrDropsItsSubShader)
{
    // Shader names of any length resolve.
    const std::string longName(300, 'n');
    const std::string source = "Shader \"" + longName + "\" { SubShader { Pass { Name \"Base\" } Pass { Name \"Other\" } } }";
    Shader* owner = NewShader(source.c_str());
    ASSERT_TRUE(owner->IsSupported());

    // Three subshaders cover the three outcomes: a reference without a slash, a reference to a
    // pass that does not exist, and a valid one used twice. The valid one asks for "BASE" although
    // the pass was declared as "Base", so the case of a pass name does not matter.
    const std::string text = "Shader \"User\" { SubShader { Tags { \"Which\" = \"nothing\" } UsePass \"NoSlash\" } "
                             "SubShader { Tags { \"Which\" = \"missing\" } UsePass \"" + longName + "/NOPE\" } "
                             "SubShader { Tags { \"Which\" = \"borrowed\" } UsePass \"" + longName + "/BASE\" UsePass \"" +
                             longName + "/BASE\" } }";
    ShaderErrors errors;
    // The owner is passed in as an already found shader, which is what the part before the slash
    // is resolved against.
    FoundShaders found{PPtr<Shader>(owner)};
    RuntimeShader* built =
        CompileShader(text.c_str(), (unsigned)text.size(), found, true, nullptr, errors, kRendererGLES20);
    ASSERT_NE(nullptr, built);
    // This failure is an error and not a warning, and it carries line -1 where the fallback
    // warning carries 0.
    EXPECT_TRUE(HasMessage(errors, "UsePass: unable to separate shader/passname part in 'NoSlash'", -1, false));
    // A subshader with a UsePass that cannot be resolved is dropped as a whole, so only the third
    // remains and moves to index 0.
    ASSERT_EQ(1, built->GetSubShaderCount());
    const SubShader& sub = built->GetSubShader(0);
    EXPECT_EQ("borrowed", TagOf(sub, "Which"));
    ASSERT_EQ(2, sub.GetPassCount());
    Pass* base = owner->GetShaderLabShader()->GetSubShader(0).GetPass(0);
    // Both entries are the owner's pass object itself and not copies. Each entry takes its own
    // reference, even for the same pass: 1 from the owner plus 2 makes 3.
    EXPECT_EQ(base, sub.GetPass(0));
    EXPECT_EQ(base, sub.GetPass(1));
    EXPECT_EQ(3, base->GetRefCount());
    // Deleting the borrowing shader has to give back both references and leave the pass alive for
    // its owner.
    delete built;
    EXPECT_EQ(1, base->GetRefCount());
}

TEST_F(ShaderTest, UnsupportedShadowPassMovesBehindTheCountedPasses)
{
    // The shadow caster is declared first and cannot compile, so the order checked below can only
    // come from the passes being rearranged.
    const std::string text = std::string("Shader \"Sh\" { SubShader { Pass { Tags { \"LightMode\" = \"ShadowCaster\" } ") +
                             kBrokenProgram + " } Pass { Name \"Plain\" } } }";
    Shader* shader = NewShader(text.c_str());
    ASSERT_TRUE(shader->IsSupported());
    const SubShader& sub = shader->GetShaderLabShader()->GetSubShader(0);
    // GetPassCount covers only the passes used for rendering, and GetTotalPassCount also covers
    // the unsupported one kept behind them. Loops over the first count therefore never reach index
    // 1 here.
    EXPECT_EQ(1, sub.GetPassCount());
    ASSERT_EQ(2, sub.GetTotalPassCount());
    // The pass was declared as "Plain": names are stored in upper case, which fits the UsePass
    // lookup that ignores case.
    EXPECT_EQ("PLAIN", sub.GetPass(0)->GetName()) << "rendering uses the supported pass";
    EXPECT_EQ("ShadowCaster", sub.GetPass(1)->GetLightModeTagText());
    // The pass keeps its light mode text, but as it is unsupported it is not offered as a shadow
    // caster, neither by pointer nor by index.
    EXPECT_EQ(nullptr, shader->GetShadowCasterPass());
    EXPECT_EQ(-1, sub.GetShadowCasterPassIndex());
}

TEST_F(ShaderTest, DefaultChannelsFollowLightingColoursAndTexGen)
{
    // The first pass declares no channels, so its set is derived from its state; the second
    // declares its own. Both end up in the subshader's mask.
    Shader* shader = NewShader(
        "Shader \"Ch\" { Properties { _Sphere (\"S\", 2D) = \"white\" { TexGen SphereMap } _Plain (\"P\", 2D) = \"white\" { } } "
        "SubShader { Pass { SetTexture [_Sphere] { combine texture } } "
        "Pass { BindChannels { Bind \"vertex\", vertex Bind \"texcoord1\", texcoord } "
        "SetTexture [_Plain] { combine texture } SetTexture [_Plain] { combine texture * previous } } } }");
    ASSERT_TRUE(shader->IsSupported());
    const SubShader& sub = shader->GetShaderLabShader()->GetSubShader(0);
    const ChannelAssigns& sphere = sub.GetPass(0)->GetChannels();
    // Sphere mapping computes the coordinates from the normal, so the normal is bound and texture
    // coordinate 0 has no source. No colour source is bound either.
    EXPECT_EQ(kShaderChannelVertex, sphere.GetSourceForTarget(kVertexCompVertex));
    EXPECT_EQ(kShaderChannelNormal, sphere.GetSourceForTarget(kVertexCompNormal));
    EXPECT_EQ(kShaderChannelNone, sphere.GetSourceForTarget(kVertexCompTexCoord0));
    EXPECT_EQ(kShaderChannelNone, sphere.GetSourceForTarget(kVertexCompColor));

    // The declared generic texcoord target is spread over the units in use: two SetTexture stages
    // give targets 0 and 1 the same source, and the generic target itself is left without one.
    const ChannelAssigns& declared = sub.GetPass(1)->GetChannels();
    EXPECT_EQ(kShaderChannelVertex, declared.GetSourceForTarget(kVertexCompVertex));
    EXPECT_EQ(kShaderChannelTexCoord1, declared.GetSourceForTarget(kVertexCompTexCoord0));
    EXPECT_EQ(kShaderChannelTexCoord1, declared.GetSourceForTarget(kVertexCompTexCoord1));
    EXPECT_EQ(kShaderChannelNone, declared.GetSourceForTarget(kVertexCompTexCoord));
    // The mask is the union over both passes: vertex from both, the normal from the first and
    // texcoord1 from the second.
    EXPECT_EQ((1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord1),
              sub.GetChannelMask());
}

TEST_F(ShaderTest, UsedPropertiesAndValueHashes)
{
    Shader* shader = NewShader(
        "Shader \"P\" { Properties { _Color (\"C\", Color) = (1,1,1,1) _Cut (\"Cut\", Range(0,1)) = 0.5 "
        "_Src (\"Src\", Float) = 1 _MainTex (\"T\", 2D) = \"white\" { } } "
        "SubShader { Pass { Color [_Color] AlphaTest Greater [_Cut] Blend [_Src] Zero "
        "SetTexture [_MainTex] { combine texture * primary } } } }");
    ASSERT_TRUE(shader->IsSupported());
    RuntimeShader& runtime = *shader->GetShaderLabShader();
    Pass& pass = *runtime.GetSubShader(0).GetPass(0);
    const int color = FastPropertyName("_Color").index, cut = FastPropertyName("_Cut").index,
              tex = FastPropertyName("_MainTex").index, src = FastPropertyName("_Src").index;
    EXPECT_TRUE(pass.UsesProperty(color));
    EXPECT_TRUE(pass.UsesProperty(cut));
    EXPECT_TRUE(pass.UsesProperty(tex));
    // The colour takes four floats, 16 bytes, and the cutoff one float, 4 bytes, which leaves 80
    // for the texture. The blend factor _Src adds nothing to this sum; it appears in the state
    // property list instead.
    EXPECT_EQ(16u + 4u + 80u, pass.GetUsedPropertyBytes());
    EXPECT_EQ(std::vector<int>{src}, runtime.GetStatePropertyIDs()) << "render state reads the blend factor";

    // With no properties to read the hash is 0, and a null sheet is accepted.
    EXPECT_EQ(0u, ComputeFloatPropertyHash(nullptr, 0, nullptr));
    PropertySheet* sheet = shader->MakeProperties();
    // The hash has to be repeatable for unchanged values, and it has to change once _Src goes from
    // its default of 1 to 5.
    const UInt32 before = ComputeFloatPropertyHash(runtime.GetStatePropertyIDs(), sheet);
    EXPECT_EQ(before, ComputeFloatPropertyHash(runtime.GetStatePropertyIDs(), sheet));
    sheet->SetFloat(FastPropertyName("_Src"), 5);
    EXPECT_NE(before, ComputeFloatPropertyHash(runtime.GetStatePropertyIDs(), sheet));
    // The two calls differ only in the second argument, so a difference shows that this argument
    // enters the hash.
    const UInt32 k = pass.ComputeParameterHash(1, 2, sheet);
    EXPECT_NE(k, pass.ComputeParameterHash(1, 3, sheet));
    // The sheet from MakeProperties is owned by the test, which has to release it.
    sheet->Release();
}

namespace
{
// A camera of 40 × 30 pixels and a pool that counts its textures.
struct FakeGrabs
{
    // The counters are function-local statics, so the hook lambdas can reach them without
    // capturing anything. Install does not reset them: a second test using this type would start
    // from the totals left by the first.
    static int& Live() { static int n = 0; return n; }
    static int& Copies() { static int n = 0; return n; }
    static std::vector<int>& Sizes() { static std::vector<int> s; return s; }
    static void Install()
    {
        GrabPassHooks& hooks = GetGrabPassHooks();
        hooks.getCameraState = [](int rect[4], bool* hdr, float projection[16]) {
            rect[0] = 0, rect[1] = 0, rect[2] = 40, rect[3] = 30;
            *hdr = false;
            // Indices 0, 5, 10 and 15 are the diagonal of a 4 × 4 matrix, so this fills in the
            // identity.
            for (int i = 0; i < 16; ++i)
                projection[i] = i % 5 == 0 ? 1.0f : 0.0f;
            return true;
        };
        hooks.getTemporary = [](int w, int h, int, int format, int, int, int) -> void* {
            // Only the latest request is kept, as the list is replaced on each call.
            Sizes() = {w, h, format};
            ++Live();
            // The heap-allocated int stands for a texture: its address serves as the handle, and
            // releaseTemporary deletes it.
            return new int(0);
        };
        hooks.releaseTemporary = [](void* t) {
            --Live();
            delete static_cast<int*>(t);
        };
        hooks.grabInto = [](void*, const int*, int) { ++Copies(); };
    }
};
}

TEST_F(ShaderTest, GrabPassesGrabOncePerNameAndReturnTheirTextures)
{
    Shader* shader = NewShader("Shader \"G\" { SubShader { GrabPass { } GrabPass { \"_Named\" } GrabPass { \"_Named\" } } }");
    ASSERT_TRUE(shader->IsSupported());
    // This has to run before Install, while no camera hook is set.
    EXPECT_EQ(nullptr, shader->ApplyPass(0, 0, 0, nullptr)) << "no camera: nothing happens";
    FakeGrabs::Install();
    // Live and Copies go as follows: pass 0 gives 1 and 1; pass 0 again takes a new texture and
    // returns the old one, 1 and 2; pass 1 grabs "_Named", 2 and 3; pass 2 finds that name already
    // grabbed and changes nothing.
    for (int pass : {0, 0, 1, 2})
        shader->ApplyPass(0, pass, 0, nullptr);
    EXPECT_EQ(2, FakeGrabs::Live()) << "the second unnamed grab returned the first; the named one grabbed once";
    EXPECT_EQ(3, FakeGrabs::Copies());
    EXPECT_EQ((std::vector<int>{40, 30, 7}), FakeGrabs::Sizes());
    // The reset also forgets which names were grabbed, which is why pass 1 below copies a fourth
    // time.
    ResetGrabTextures();
    EXPECT_EQ(0, FakeGrabs::Live()) << "a new frame returns the grabs to the pool";
    shader->ApplyPass(0, 1, 0, nullptr);
    EXPECT_EQ(4, FakeGrabs::Copies()) << "and grabs again";
    // The textures go back while the fake pool's release hook is still installed. Only after that
    // are the default hooks restored, so that later tests do not see the fake camera.
    ReleaseGrabTextures();
    EXPECT_EQ(0, FakeGrabs::Live());
    GetGrabPassHooks() = GrabPassHooks();
}
