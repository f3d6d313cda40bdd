/*
 * Tests the gGL table of function pointers that GL calls go through, and the scoped tools that
 * replace its entries for a while: a call recorder and a string override. Calls through gGL are
 * seen by those tools, while plain gl functions reach the driver directly, which lets the tests
 * check the real state without changing a count. The last test covers the headless context the
 * others run on.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "gfx/gles20/GLDispatchTools.h"
#include "gfx/gles20/HeadlessGLContext.h"

namespace
{
TEST(GLDispatch, NamesAndIndicesMatch)
{
    EXPECT_STREQ("glActiveTexture", GetGLFunctionName(kGLFn_ActiveTexture));
    EXPECT_STREQ("glAlphaFuncQCOM", GetGLFunctionName(kGLFn_AlphaFuncQCOM));
    EXPECT_EQ(kGLFn_DrawArrays, FindGLFunctionIndex("glDrawArrays"));
    EXPECT_EQ(-1, FindGLFunctionIndex("glBogus"));
    // The count is one past the last valid index, so it has no name.
    EXPECT_EQ(nullptr, GetGLFunctionName(kGLFunctionCount));
    EXPECT_EQ(&::glClear, gGL.Clear) << "core entries point at the GL library from the start";
}

class GLDispatchOnContext : public ::testing::Test
{
protected:
    // Each test gets its own context. The assertion ends the setup with the failing step's text if
    // none can be made.
    void SetUp() override { ASSERT_TRUE(m_Context.Create(8, 8)) << m_Context.GetError(); }
    HeadlessGLContext m_Context;
};

TEST_F(GLDispatchOnContext, RecorderCountsAndRestoresTheTable)
{
    // A copy by value, so it can be compared byte for byte with the live table once the recorder
    // is gone.
    const GLDispatchTable before = gGL;
    {
        GLCallRecorder calls;
        gGL.Enable(GL_BLEND);
        gGL.Disable(GL_BLEND);
        gGL.Enable(GL_BLEND);
        EXPECT_EQ(3, calls.Total());
        EXPECT_EQ(2, calls.Count("glEnable"));
        EXPECT_EQ("glEnable glDisable glEnable", calls.SequenceText());
        EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "calls still reach the driver";
        GLCallRecorder::Forward().Disable(GL_BLEND);
        EXPECT_EQ(3, calls.Total()) << "the forward table is not counted";
        calls.Reset();
        EXPECT_EQ(0, calls.Count("glEnable"));
    }
    EXPECT_EQ(0, std::memcmp(&before, &gGL, sizeof(gGL)));
}

TEST_F(GLDispatchOnContext, RecordersNestAndTheLastOneRestoresTheTable)
{
    const GLDispatchTable before = gGL;
    // Ended in the order they were made, and out of it: each counts the calls of its own life,
    // every call still reaches the driver once, and the table comes back when the last one goes.
    for (bool outerEndsFirst : {false, true})
    {
        // Allocated by hand so that the loop can end them in either order, which scoped objects
        // would not allow.
        auto* outer = new GLCallRecorder;
        gGL.Enable(GL_BLEND);
        auto* inner = new GLCallRecorder(false);
        gGL.Disable(GL_BLEND);
        EXPECT_FALSE(glIsEnabled(GL_BLEND));
        gGL.Enable(GL_BLEND);
        // The inner recorder missed the first Enable: it has 2 calls where the outer one has 3.
        EXPECT_EQ(2, inner->Total());
        EXPECT_EQ(3, outer->Total());
        EXPECT_EQ("glEnable glDisable glEnable", outer->SequenceText());
        delete (outerEndsFirst ? outer : inner);
        gGL.Disable(GL_BLEND);
        GLCallRecorder* left = outerEndsFirst ? inner : outer;
        // One more Disable went to the survivor only: the inner goes from 2 to 3, the outer from 3
        // to 4.
        EXPECT_EQ(outerEndsFirst ? 3 : 4, left->Total());
        EXPECT_NE(0, std::memcmp(&before, &gGL, sizeof(gGL))) << "one recorder still lives";
        delete left;
        EXPECT_EQ(0, std::memcmp(&before, &gGL, sizeof(gGL)));
    }
}

TEST_F(GLDispatchOnContext, StringOverridesNestAndRestore)
{
    // Copied into a string so that the last check compares contents rather than pointers.
    const std::string real = reinterpret_cast<const char*>(gGL.GetString(GL_RENDERER));
    {
        ScopedGLStringOverride outer(GL_RENDERER, "PowerVR SGX 543");
        EXPECT_STREQ("PowerVR SGX 543", (const char*)gGL.GetString(GL_RENDERER));
        {
            ScopedGLStringOverride inner(GL_RENDERER, "Mali-400");
            // A null override is an answer in itself: GetString returns null instead of asking the
            // driver.
            ScopedGLStringOverride none(GL_EXTENSIONS, nullptr);
            EXPECT_STREQ("Mali-400", (const char*)gGL.GetString(GL_RENDERER));
            EXPECT_EQ(nullptr, gGL.GetString(GL_EXTENSIONS));
        }
        EXPECT_STREQ("PowerVR SGX 543", (const char*)gGL.GetString(GL_RENDERER));
        EXPECT_NE(nullptr, gGL.GetString(GL_EXTENSIONS));
        EXPECT_NE(nullptr, gGL.GetString(GL_VERSION)) << "other names reach the driver";
    }
    EXPECT_EQ(real, reinterpret_cast<const char*>(gGL.GetString(GL_RENDERER)));
}

TEST(HeadlessContext, RefusesAnEmptySurfaceAndNamesTheStep)
{
    HeadlessGLContext context;
    EXPECT_FALSE(context.Create(0, 16));
    EXPECT_STREQ("invalid size", context.GetError());
    EXPECT_FALSE(context.IsCreated());
    EXPECT_FALSE(context.MakeCurrent());
    // A refused Create leaves the object usable, and a later success clears the error text.
    ASSERT_TRUE(context.Create(16, 8));
    EXPECT_STREQ("", context.GetError());
    EXPECT_EQ(16, context.GetWidth());
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // GL sets the initial viewport to the size of the surface the context is first made current
    // on, so entry 3, the height, must be 8.
    EXPECT_EQ(8, viewport[3]) << "the pbuffer is the back buffer";
    EXPECT_NE(nullptr, gGL.MapBufferOES) << "extension entry points are resolved";
    context.Destroy();
    // The second call must do nothing, as the context is already gone.
    context.Destroy();
    EXPECT_FALSE(context.IsCreated());
}
}
