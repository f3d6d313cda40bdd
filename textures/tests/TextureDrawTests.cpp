// A loaded image drawn on the GPU: PNG bytes through LoadImage, point filtering, a white quad over
// the whole 64 × 64 target sampling the texture. Drawn with a small GLES 2 program of the test's
// own, and through a material of the shipped sprite shader.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include <GLES2/gl2.h>

#include "core/Object.h"
#include "gfx/device/GfxDevice.h"
#include "gfx/image/ImageBuffer.h"
#include "gfx/material/Material.h"
#include "gfx/shader/Shader.h"
#include "textures/ImageCodecs.h"
#include "textures/Texture2D.h"
#include "textures/tests/TextureTestSupport.h"

namespace
{
// Uses EXPECT because gtest's ASSERT macros need a function returning void. After a failed compile
// the test goes on, and the link check stops it.
GLuint Compile(GLenum kind, const char* source)
{
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_TRUE(ok);
    return shader;
}

// Maps clip positions -1..1 to texture coordinates 0..1, so the target's lower left corner samples
// the first stored texel.
const char kVertex[] = "attribute vec2 pos;\n"
                       "varying vec2 uv;\n"
                       "void main() { uv = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }\n";
const char kFragment[] = "precision mediump float;\n"
                         "uniform sampler2D mainTex;\n"
                         "uniform vec4 tint;\n"
                         "varying vec2 uv;\n"
                         "void main() { gl_FragColor = texture2D(mainTex, uv) * tint; }\n";
}

TEST(TextureDraw, ALoadedPNGDrawsEachTexelIntoItsQuadrant)
{
    // The image: texture rows run bottom first, so the first stored row is the PNG's last.
    // Bottom: blue, white; top: red, green.
    std::unique_ptr<Texture2D, TextureDeleter> source(CreateTexture2D());
    ASSERT_TRUE(source->InitTexture(2, 2, kTexFormatRGB24, 0));
    // Two rows of two RGB texels, 3 bytes each with no row padding: the first six bytes are the
    // bottom row, the last six the top.
    const UInt8 pixels[12] = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
    memcpy(source->GetRawImageData(), pixels, sizeof(pixels));
    dynamic_array<UInt8> png(kMemDynamicArray);
    ASSERT_TRUE(source->EncodeToPNG(png));

    std::unique_ptr<Texture2D, TextureDeleter> texture(CreateTexture2D());
    ASSERT_TRUE(texture->LoadImage(png.data(), png.size(), false, false));
    // With blending between texels, the samples taken next to the quadrant borders would mix two
    // colours and fail.
    texture->SetFilterMode(0);
    ASSERT_TRUE(texture->IsUploaded());

    GfxDevice& device = GetGfxDevice();
    // The raw GL calls below need the GL name behind the device's texture ID. GL reserves 0 for no
    // texture.
    const GLuint name = device.GetNativeTextureName(texture->GetTextureID());
    ASSERT_NE(name, 0u);

    GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragment));
    // Must come before the link, because a binding takes effect only when the program is linked.
    // The vertex array calls below rely on slot 0.
    glBindAttribLocation(program, 0, "pos");
    glLinkProgram(program);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    ASSERT_TRUE(linked);

    // Earlier tests share this context, so the target, viewport, tests, blending and colour mask
    // are all set here. A leftover scissor or blend would change the pixels read back.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 64, 64);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, name);
    // A sampler uniform takes the texture unit's index, 0 for GL_TEXTURE0, not the texture name.
    // glUniform calls act on the program in use, so glUseProgram comes first.
    glUniform1i(glGetUniformLocation(program, "mainTex"), 0);
    glUniform4f(glGetUniformLocation(program, "tint"), 1, 1, 1, 1);
    // Strip order, lower left, lower right, upper left, upper right: two triangles sharing a
    // diagonal that together cover the target.
    const float quad[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // With no buffer bound, the pointer given below is read as a client memory address. With one
    // bound it would be taken as an offset into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);

    std::vector<UInt8> frame(64 * 64 * 4);
    // Rows arrive bottom first, matching the texture's row order, so no flip is needed in the
    // comparison. Rows of 256 bytes also meet GL's default 4-byte pack alignment.
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    glDisableVertexAttribArray(0);
    glUseProgram(0);
    glDeleteProgram(program);
    // The calls above changed the program, bindings and switches without going through the device,
    // so state it remembers from before may no longer match GL.
    device.InvalidateState();
    // GL keeps an error flag until it is read, so this one check also catches errors raised by the
    // earlier calls.
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    SaveTestFrame("loaded_png_quadrants", frame.data(), 64, 64);

    struct Quadrant
    {
        // The centre of the quadrant, in pixels from the lower left of the frame.
        int x, y;
        UInt8 r, g, b;
    } quadrants[] = {
        {16, 16, 0, 0, 255}, {48, 16, 255, 255, 255}, {16, 48, 255, 0, 0}, {48, 48, 0, 255, 0},
    };
    // Nine samples per quadrant: a centre of 16 gives 1, 16 and 31, and 48 gives 33, 48 and 63.
    // Those at 31 and 33 lie on either side of the border at 32, so a shifted or blended edge
    // shows up.
    for (const Quadrant& q : quadrants)
        for (int y = q.y - 15; y <= q.y + 15; y += 15)
            for (int x = q.x - 15; x <= q.x + 15; x += 15)
            {
                // Four bytes per pixel: x 48, y 16 starts at byte (16 * 64 + 48) * 4 = 4288.
                const UInt8* p = &frame[((size_t)y * 64 + x) * 4];
                EXPECT_NEAR(p[0], q.r, 1) << x << "," << y;
                EXPECT_NEAR(p[1], q.g, 1) << x << "," << y;
                EXPECT_NEAR(p[2], q.b, 1) << x << "," << y;
            }
}

// The same image through the engine's path: PNG bytes through LoadImage, a material of the
// shipped sprite shader holding the texture, its pass set up and an immediate quad whose vertex
// colour tints it (green halved). Every pixel of each quadrant is its texel.
TEST(TextureDraw, ATextureOnASpriteMaterialDrawsThroughThePass)
{
    std::unique_ptr<Texture2D, TextureDeleter> source(CreateTexture2D());
    ASSERT_TRUE(source->InitTexture(2, 2, kTexFormatRGB24, 0));
    const UInt8 pixels[12] = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
    memcpy(source->GetRawImageData(), pixels, sizeof(pixels));
    dynamic_array<UInt8> png(kMemDynamicArray);
    ASSERT_TRUE(source->EncodeToPNG(png));
    std::unique_ptr<Texture2D, TextureDeleter> texture(CreateTexture2D());
    ASSERT_TRUE(texture->LoadImage(png.data(), png.size(), false, false));
    texture->SetFilterMode(0);
    // The texture was created without a size, so the 2 × 2 here comes from the PNG.
    ASSERT_EQ(texture->PixelDataWidth(), 2);
    ASSERT_EQ(texture->PixelDataHeight(), 2);

    std::ifstream file(QUARN_SOURCE_DIR "/builtin/shaders/Sprite.shader", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    std::unique_ptr<Shader, TextureDeleter> shader(
        static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault)));
    ASSERT_TRUE(shader->SetScriptText(text.str().c_str()));
    // Declared after the shader and the texture, so it is destroyed before them and never outlives
    // what it refers to.
    std::unique_ptr<Material, TextureDeleter> material(Material::CreateMaterial(shader.get(), 0));
    material->SetTexture(FastPropertyName("_MainTex"), texture.get());
    EXPECT_EQ(texture.get(), material->GetTexture(FastPropertyName("_MainTex")));

    GfxDevice& device = GetGfxDevice();
    device.SetViewport(0, 0, 64, 64);
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    Matrix4x4f identity;
    // With all three matrices identity, the quad's corners in -1..1 are already clip coordinates
    // and fill the viewport.
    identity.SetIdentity();
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    material->SetPass(0, 0);
    device.ImmediateBegin(kPrimitiveQuads);
    // Corners run around the edge, as a quad needs, unlike the zigzag order of the strip in the
    // test above.
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& c : corners)
    {
        // Half of 255 is 127.5, which may be stored as 127 or 128. The tolerance of 1 around the
        // expected 128 accepts both.
        device.ImmediateColor(1.0f, 0.5f, 1.0f, 1.0f);
        device.ImmediateTexCoordAll(c[0] * 0.5f + 0.5f, c[1] * 0.5f + 0.5f, 0.0f);
        device.ImmediateVertex(c[0], c[1], 0.0f);
    }
    device.ImmediateEnd();
    std::vector<UInt8> frame(64 * 64 * 4);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    SaveTestFrame("sprite_material_quadrants", frame.data(), 64, 64);

    // Rows from the bottom: blue, pink (white with green halved); red, dark green.
    struct Quadrant
    {
        // The lower left corner of the quadrant, not its centre as in the first test, because the
        // loops below visit all 32 × 32 pixels.
        int x0, y0;
        UInt8 r, g, b;
    } quadrants[] = {
        {0, 0, 0, 0, 255}, {32, 0, 255, 128, 255}, {0, 32, 255, 0, 0}, {32, 32, 0, 128, 0},
    };
    for (const Quadrant& q : quadrants)
    {
        int wrong = 0;
        for (int y = q.y0; y < q.y0 + 32; ++y)
            for (int x = q.x0; x < q.x0 + 32; ++x)
            {
                const UInt8* p = &frame[((size_t)y * 64 + x) * 4];
                // The bytes are promoted to int before the subtraction, so a pixel darker than its
                // texel gives a negative difference and not a wrapped one.
                if (std::abs(p[0] - q.r) > 1 || std::abs(p[1] - q.g) > 1 || std::abs(p[2] - q.b) > 1)
                {
                    // Counts all wrong pixels but describes only the first three, so a quadrant
                    // that is wholly off does not print 1024 messages.
                    if (wrong++ < 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << " is " << (int)p[0] << " " << (int)p[1] << " "
                                      << (int)p[2] << ", its texel " << (int)q.r << " " << (int)q.g << " " << (int)q.b;
                }
            }
        EXPECT_EQ(wrong, 0) << "pixels off their texel by more than 1 in the quadrant at " << q.x0 << "," << q.y0;
    }
}

// The default material's shader, vertex-lit with no lights: the scene ambient times the material
// colour, times the texture, doubled.
TEST(TextureDraw, TheDiffuseShaderLightsATextureWithTheAmbient)
{
    std::unique_ptr<Texture2D, TextureDeleter> texture(CreateTexture2D());
    ASSERT_TRUE(texture->InitTexture(2, 2, kTexFormatRGB24, 0));
    const UInt8 pixels[12] = {0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 0};
    memcpy(texture->GetRawImageData(), pixels, sizeof(pixels));
    texture->SetFilterMode(0);
    // No LoadImage takes part here: the bytes were written straight into the raw pixels, so Apply
    // has to follow them.
    texture->Apply(false, false);

    std::ifstream file(QUARN_SOURCE_DIR "/builtin/shaders/Diffuse.shader", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    std::unique_ptr<Shader, TextureDeleter> shader(
        static_cast<Shader*>(CreateObjectOfClass(Shader::kClassID, 0, kMemShader, kCreateObjectDefault)));
    ASSERT_TRUE(shader->SetScriptText(text.str().c_str()));
    std::unique_ptr<Material, TextureDeleter> material(Material::CreateMaterial(shader.get(), 0));
    material->SetTexture(FastPropertyName("_MainTex"), texture.get());
    // Three different factors tell the channels apart, and the zero in blue lets the blue texel
    // come out black.
    material->SetColor(FastPropertyName("_Color"), ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));

    GfxDevice& device = GetGfxDevice();
    device.SetViewport(0, 0, 64, 64);
    device.Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 1), 1.0f, 0);
    Matrix4x4f identity;
    identity.SetIdentity();
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    // Half ambient cancels the shader's doubling, so a white texel shows the material colour
    // itself: red 0.5 * 1 * 2 = 1, green 0.5 * 0.5 * 2 = 0.5.
    device.SetAmbient(ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f));
    material->SetPass(0, 0);
    device.ImmediateBegin(kPrimitiveQuads);
    const float corners[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    for (const auto& c : corners)
    {
        device.ImmediateNormal(0.0f, 0.0f, -1.0f);
        device.ImmediateTexCoordAll(c[0] * 0.5f + 0.5f, c[1] * 0.5f + 0.5f, 0.0f);
        device.ImmediateVertex(c[0], c[1], 0.0f);
    }
    device.ImmediateEnd();
    std::vector<UInt8> frame(64 * 64 * 4);
    glReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
    SaveTestFrame("diffuse_material_ambient", frame.data(), 64, 64);
    // The device is shared by the tests of the process, so the ambient is cleared to keep it out
    // of later draws.
    device.SetAmbient(ColorRGBAf(0, 0, 0, 0));

    // Centres of the two lower quadrants: white is the second texel of the bottom row, at x 48,
    // and blue the first, at x 16.
    const UInt8* white = &frame[((size_t)16 * 64 + 48) * 4];
    const UInt8* blue = &frame[((size_t)16 * 64 + 16) * 4];
    // (0.5 ambient x (1, 0.5, 0)) x white x 2.
    EXPECT_NEAR(255, white[0], 2);
    EXPECT_NEAR(128, white[1], 2);
    EXPECT_EQ(0, white[2]);
    // The bytes are unsigned and summed as int, so the sum is zero only if each channel is zero.
    EXPECT_EQ(0, blue[0] + blue[1] + blue[2]) << "a blue texel under an orange light with no blue";
}
