// One immediate-mode GUI repaint with 100 buttons (nine-sliced backgrounds through the GUI
// materials and the clip texture) against a raw GLES 2 program drawing the same 100 quads from a
// client-side array, in the same process on the same context.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchEngineSupport.h"
#include "bench/BenchGLSupport.h"
#include "core/ClassRegistry.h"
#include "core/Object.h"
#include "gfx/image/TextureFormat.h"
#include "gfx/shader/Shader.h"
#include "textures/Texture2D.h"
#include "imgui/GUIContent.h"
#include "imgui/GUIControls.h"
#include "imgui/GUIDrawing.h"
#include "imgui/GUIStyle.h"
#include "imgui/IMGUIManager.h"
#include "imgui/IMGUIState.h"

namespace
{
constexpr int kButtons = 100;

// A file that cannot be opened and an empty one both leave the text empty and give null. Each
// successful call creates a new Shader; nothing is cached here.
Shader* ShaderFromData(const char* name)
{
    std::ifstream in(std::string(QUARN_SOURCE_DIR) + "/builtin/shaders/" + name);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().empty())
        return nullptr;
    Shader* shader = static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
    shader->SetScriptText(text.str().c_str());
    return shader;
}

// Cells are 6 units apart and buttons 5 wide, leaving a gap of 1. Button 57 sits at (42, 30), and
// the last one ends at 9 * 6 + 5 = 59, inside the 64 units the raw program maps to the screen.
Rectf ButtonRect(int i)
{
    return Rectf((float)(i % 10) * 6, (float)(i / 10) * 6, 5, 5);
}

// A GUI client reached through a link of plain callbacks. The link stores this object's address,
// so the object must neither move nor be destroyed while linked.
struct ButtonBehaviour
{
    GUIBehaviourLink link;
    ControlIDTable table;
    GUIStyle style;
    GUIContent content;

    ButtonBehaviour()
    {
        Texture2D* background = CreateTexture2D();
        background->InitTexture(8, 8, kTexFormatRGBA32, 0, 1, 0);
        // Fills the pixels before the upload. Alpha is 200 too, so the background is translucent
        // and blending has an effect.
        std::memset(background->GetRawImageData(), 200, 8 * 8 * 4);
        background->UploadTexture(false);
        style.m_States[0].background = background->GetInstanceID();
        // Two texels on each side of the 8-texel image leave a 4-texel centre. If drawn at the
        // same size, the borders leave 1 unit of a 5-unit button, so none of the nine slices is
        // empty.
        style.m_Border = RectOffset{2, 2, 2, 2};
        link.object = this;
        link.controlIDs = [](void* o) { return &static_cast<ButtonBehaviour*>(o)->table; };
        // The lambda captures nothing and gets its object through the pointer. The clip stack is
        // reset for the event before any button runs and finished after the last, and the buttons
        // run between entering and leaving with this object's control ID table.
        link.call = [](void* o, int, int) {
            ButtonBehaviour& self = *static_cast<ButtonBehaviour*>(o);
            IMGUIState& state = GetIMGUIState();
            NativeEvent& event = state.GetEvent();
            state.clipStack.ResetForEvent(event);
            state.EnterBehaviourGUI(&self.table);
            for (int i = 0; i < kButtons; ++i)
                DoButton(ButtonRect(i), self.content, self.style);
            state.LeaveBehaviourGUI();
            state.clipStack.FinishEvent(event);
            return false;
        };
    }
};

void SetUpGUI()
{
    StartHeadlessEngineOnce();
    // Set before the GUI starts, so that the start can already find its shaders through this
    // function.
    SetGUIShaderLookup(&ShaderFromData);
    StartImmediateGUI();
}

void BM_GUIButtonsRepaint(benchmark::State& state)
{
    SetUpGUI();
    // Static, so the address held by the link stays valid. It is created after SetUpGUI because
    // its constructor makes and uploads a texture.
    static ButtonBehaviour behaviour;
    GetIMGUIManager().LinkBehaviour(behaviour.link);
    for (auto _ : state)
    {
        GetIMGUIManager().RunRepaint();
        gGL.Finish();
    }
    // Takes the behaviour out again, since every run of this function links it anew.
    behaviour.link.Unlink();
    state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_GUIButtonsRepaint);

// The same quads (nine slices each, as the GUI draws them) with one textured program.
void BM_RawGLESButtonQuads(benchmark::State& state)
{
    // The raw program needs the engine's start too, because it draws on the same context.
    SetUpGUI();
    // With s at 2 / 64, position 0 maps to -1 and 64 to 1, so the last button edge at 59 lands at
    // about 0.84.
    static const char* kVertex = "attribute vec2 p; attribute vec2 uv; varying vec2 v; uniform vec2 s;"
                                 "void main() { v = uv; gl_Position = vec4(p * s - 1.0, 0.0, 1.0); }";
    static const char* kFragment = "precision mediump float; varying vec2 v; uniform sampler2D t;"
                                   "void main() { gl_FragColor = texture2D(t, v); }";
    static const GLuint program = BuildBenchProgram(kVertex, kFragment, {{0, "p"}, {1, "uv"}});
    GLuint texture = 0;
    gGL.GenTextures(1, &texture);
    gGL.BindTexture(GL_TEXTURE_2D, texture);
    std::vector<unsigned char> texels(8 * 8 * 4, 200);
    gGL.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Only level 0 exists. GL's default minifying filter expects mipmaps and would leave the
    // texture incomplete.
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gGL.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Holds 100 * 9 * 6 = 5,400 vertices of four floats. GL reads this memory at draw time, so the
    // vector must not grow once the loop starts.
    std::vector<float> vertices;
    for (int i = 0; i < kButtons; ++i)
    {
        const Rectf r = ButtonRect(i);
        for (int slice = 0; slice < 9; ++slice)
        {
            // Slices are equal thirds, numbered row by row. Slice 5 of button 0 is column 2, row
            // 1, and starts at about (3.33, 1.67).
            const float x0 = r.x + (float)(slice % 3) * r.width / 3, y0 = r.y + (float)(slice / 3) * r.height / 3;
            const float x1 = x0 + r.width / 3, y1 = y0 + r.height / 3;
            const float quad[6][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1},
                                      {x0, y0, 0, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
            for (const auto& v : quad)
                vertices.insert(vertices.end(), v, v + 4);
        }
    }
    for (auto _ : state)
    {
        gGL.UseProgram(program);
        // Uniforms are written to the current program, so this must follow UseProgram.
        gGL.Uniform2f(gGL.GetUniformLocation(program, "s"), 2.0f / 64, 2.0f / 64);
        gGL.BindTexture(GL_TEXTURE_2D, texture);
        gGL.Enable(GL_BLEND);
        gGL.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // With no buffer bound, the attribute pointers below are client addresses. With one bound,
        // GL would read them as offsets into it.
        gGL.BindBuffer(GL_ARRAY_BUFFER, 0);
        gGL.EnableVertexAttribArray(0);
        gGL.EnableVertexAttribArray(1);
        gGL.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, vertices.data());
        // Each vertex is 16 bytes, position first, so the texture coordinates start two floats in.
        gGL.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, vertices.data() + 2);
        gGL.DrawArrays(GL_TRIANGLES, 0, (GLsizei)(vertices.size() / 4));
        gGL.Finish();
    }
    gGL.DeleteTextures(1, &texture);
    // The device did not see the state set above, so its shadow is dropped before the engine draws
    // again.
    GetGfxDevice().InvalidateState();
    state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_RawGLESButtonQuads);
}

BENCHMARK_MAIN();
