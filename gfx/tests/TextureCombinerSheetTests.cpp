/*
 * Checks that texture combiners take their texture and constant colours from a property sheet and
 * set them on the device's texture units. A texture made directly in GL is registered with the
 * device, named in the sheet and bound through a two-stage combiner set. The result is compared
 * with the device's cached state, with GL's own answers and with the number of bind calls.
 */
#include "gfx/device/TextureBinding.h"
#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/material/PropertySheet.h"
#include "gfx/shader/TexEnv.h"
#include "gfx/tests/GfxTestSupport.h"

namespace
{
class GLES20CombinersFromSheet : public GLES20DeviceTest
{
};

// Combiners resolve their texture and constant colour through the property sheet and end up on
// the texture units.
TEST_F(GLES20CombinersFromSheet, TexturePropertyAndConstantColourReachTheUnits)
{
    GLuint glName = 0;
    glGenTextures(1, &glName);
    // glGenTextures merely reserves a name; the first bind creates the 2D texture object.
    glBindTexture(GL_TEXTURE_2D, glName);
    glBindTexture(GL_TEXTURE_2D, 0);
    // The binds above went past the device, so its cached state has to be dropped before it is
    // relied on.
    m_Device->InvalidateState();
    const TextureID texture = m_Device->CreateTextureID();
    m_Device->RegisterNativeTexture(texture, glName);

    Glimmer::PropertySheet sheet;
    sheet.SetTextureFromID(FastPropertyName("_MainTex"), texture, 4, 4, 0.25f, 0.25f, 1.0f, 1.0f);
    const Vector4f tint(0.25f, 0.5f, 0.75f, 1.0f);
    sheet.SetVector(FastPropertyName("_Tint"), tint);
    sheet.SetFloat(FastPropertyName("_Green"), 0.625f);

    Glimmer::TextureBinding bindings[2];
    bindings[0].texturePropertyID = FastPropertyName("_MainTex").index;
    bindings[0].constantColorPropertyID = FastPropertyName("_Tint").index;
    bindings[0].hasConstantColor = true;
    bindings[0].colorCombiner = 0x01010102u;
    // Second stage: no texture of its own, colour from a literal and a float property per channel.
    bindings[1].texturePropertyID = FastPropertyName("_NoSuchTexture").index;
    // Red and alpha are literals, green comes from _Green and blue is left alone, giving (0.125,
    // 0.625, 0, 1).
    bindings[1].constantValues[0] = 0.125f;
    bindings[1].constantPropertyIDs[1] = FastPropertyName("_Green").index;
    bindings[1].constantValues[3] = 1.0f;
    bindings[1].hasConstantColor = true;

    TextureCombinersHandle* set = m_Device->CreateTextureCombiners(2, bindings, &sheet, false, false);
    ASSERT_NE(nullptr, set);
    GLCallRecorder calls;
    m_Device->SetTextureCombiners(set, &sheet);
    // The second stage's unknown texture causes no bind of its own.
    EXPECT_EQ(1, calls.Count("glBindTexture"));

    const DeviceStateGLES20& state = m_Device->GetState();
    EXPECT_EQ((int)glName, state.textures[0].texID);
    EXPECT_EQ(kTexDim2D, state.textures[0].texDim);
    EXPECT_TRUE(state.textures[0].identityMatrix);
    EXPECT_EQ(0x01010102, state.textures[0].colorCombiner);
    EXPECT_TRUE(m_Device->GetTextureUnitColor(0) == tint);
    EXPECT_TRUE(m_Device->GetTextureUnitColor(1) == Vector4f(0.125f, 0.625f, 0.0f, 1.0f));
    EXPECT_EQ(2, state.textureCount);

    // Asks GL itself, since the cached state could be wrong; unit 0 must also be left active.
    GLint active = -1, bound = -1;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GL_TEXTURE0, active);
    EXPECT_EQ((GLint)glName, bound);

    // Same sheet again: the unit already holds the texture, nothing is re-bound.
    calls.Reset();
    m_Device->SetTextureCombiners(set, &sheet);
    EXPECT_EQ(0, calls.Count("glBindTexture"));

    m_Device->DeleteTextureCombiners(set);
    m_Device->DeleteTexture(texture);
}
}
