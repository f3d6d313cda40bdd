/*
 * Exercises the view tree and the controller hooks through their public calls: frame geometry
 * under a transform, when layout runs, which view a point lands on, and how a method added at run
 * time replaces a default answer. The objects live on the stack and are attached by pointer, so
 * scope decides when a view leaves its tree. Added methods are registered against a type, not an
 * object.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/app/HostObjectRuntime.h"
#include "platform/app/HostView.h"

namespace
{
class CountingView : public HostView
{
public:
    using HostView::HostView;
    void LayoutSubviews() override { ++layouts; }
    int layouts = 0;
};
}

TEST(HostView, RotatedBoundsGiveTheTurnedFrame)
{
    HostView v(HostRect(0, 0, 320, 480));
    v.SetTransform(HostAffineTransform::Rotation(1.5707964f));
    // A quarter turn swaps the sides, so bounds of 480 x 320 cover 320 x 480. The origin stays at
    // (0, 0) only if the centre (160, 240) from the first frame is kept when the bounds change.
    v.SetBounds(HostRect(0, 0, 480, 320));
    const HostRect f = v.Frame();
    EXPECT_NEAR(f.size.width, 320.0f, 1e-3f);
    EXPECT_NEAR(f.size.height, 480.0f, 1e-3f);
    EXPECT_NEAR(f.origin.x, 0.0f, 1e-3f);
    EXPECT_NEAR(f.origin.y, 0.0f, 1e-3f);
}

TEST(HostView, LayoutRunsOnlyAfterASizeChange)
{
    CountingView v(HostRect(0, 0, 100, 100));
    v.LayoutIfNeeded();
    EXPECT_EQ(v.layouts, 1);
    // Setting the same size again must not ask for layout, so the count stays at 1.
    v.SetBounds(HostRect(0, 0, 100, 100));
    v.LayoutIfNeeded();
    EXPECT_EQ(v.layouts, 1);
    v.SetBounds(HostRect(0, 0, 100, 120));
    v.LayoutIfNeeded();
    EXPECT_EQ(v.layouts, 2);
}

TEST(HostView, HitTestFindsTheFrontmostDeepestViewAndConvertsPoints)
{
    HostWindow window(HostRect(0, 0, 320, 480));
    HostView back(HostRect(0, 0, 320, 480));
    HostView front(HostRect(10, 20, 100, 100));
    HostView hidden(HostRect(0, 0, 320, 480));
    hidden.SetHidden(true);
    window.AddSubview(&back);
    window.AddSubview(&front);
    window.AddSubview(&hidden);
    EXPECT_EQ(window.HitTest({50, 50}), nullptr);  // a hidden window takes no touches
    window.MakeKeyAndVisible();
    // The point lies inside all three subviews. The hidden one was added last and would win if it
    // were not skipped; front covers x 10 to 110 and y 20 to 120.
    EXPECT_EQ(window.HitTest({50, 50}), &front);
    EXPECT_EQ(window.HitTest({200, 300}), &back);
    EXPECT_EQ(window.HitTest({400, 10}), nullptr);
    // Front's origin is subtracted: 15 - 10 = 5 and 30 - 20 = 10.
    const HostPoint local = front.ConvertFromWindow({15, 30});
    EXPECT_FLOAT_EQ(local.x, 5.0f);
    EXPECT_FLOAT_EQ(local.y, 10.0f);
    EXPECT_EQ(front.Window(), &window);
    // Destroying a subview takes it out of the tree.
    {
        HostView temporary(HostRect(0, 0, 10, 10));
        window.AddSubview(&temporary);
        EXPECT_EQ(window.Subviews().size(), 4u);
    }
    EXPECT_EQ(window.Subviews().size(), 3u);
}

namespace
{
class PlainController : public HostViewController
{
};
intptr_t AnswerSeven(void*, intptr_t)
{
    return 7;
}
}

TEST(HostViewController, RunTimeMethodsAnswerBeforeTheClassDefaults)
{
    PlainController c;
    EXPECT_EQ(c.PreferredStatusBarStyle(), 0);
    EXPECT_TRUE(HostClassAddMethod(typeid(PlainController), "preferredStatusBarStyle", &AnswerSeven, "i8@0:4"));
    // A second add under the same name is refused.
    EXPECT_FALSE(HostClassAddMethod(typeid(PlainController), "preferredStatusBarStyle", &AnswerSeven, "i8@0:4"));
    EXPECT_EQ(c.PreferredStatusBarStyle(), 7);
    EXPECT_STREQ(HostClassGetMethodTypes(typeid(PlainController), "preferredStatusBarStyle"), "i8@0:4");
    // Another class is untouched.
    HostViewController base;
    EXPECT_EQ(base.PreferredStatusBarStyle(), 0);
}
