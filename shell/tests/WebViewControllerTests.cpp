/*
 * Drives the web view controller against a small server in the same process: a page that loads,
 * one that is missing, the close button, and an address that cannot be requested. Connections move
 * on only when they are pumped, so the checks after a request wait in PumpUntilLoaded. One
 * controller and window serve all the loads, and a paused engine is installed to show that closing
 * resumes it.
 */
#include <gtest/gtest.h>

#include "foundation/tests/WaitUntil.h"
#include "platform/host/url/HostURLConnection.h"
#include "platform/host/url/tests/LoopbackServer.h"
#include "shell/Classes/ShellEngine.h"
#include "shell/Classes/UI/WebViewController.h"
#include "shell/tests/ShellTestEngine.h"

namespace
{
// Pumps until the page has loaded (the page's check fails on its own when it never does).
void PumpUntilLoaded(HostWebView* view)
{
    // The pump runs between checks of the condition; waiting without it would never see the load
    // end.
    WaitUntil([view] { return !view->IsLoading(); }, [] { PumpHostURLConnections(); });
    PumpHostURLConnections();
}
}

TEST(WebViewController, PagesLoadFailuresShowTheRedPageAndCloseResumes)
{
    LoopbackServer server([](const LoopbackServer::Request& request) {
        if (request.target == "/page")
            return LoopbackServer::Answer(200, "OK", "<p>hello</p>");
        // The body "gone" must not turn up in the view: the controller shows its own error page
        // with "not found".
        return LoopbackServer::Answer(404, "Not Found", "gone");
    });
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Port());
    ShellTestEngine engine;
    SetShellEngine(&engine);
    // Paused, and the status bar hidden below, so that loading and closing each have a state to
    // change.
    engine.SetPlayerPaused(true);
    HostWindow window(HostRect(0, 0, 640, 1136));
    HostSetStatusBarHidden(true);

    WebViewController controller;
    // The fixed 320-point layout, whatever the screen.
    EXPECT_EQ(controller.webView()->Frame().origin.y, 16.0f);
    // The view ends at 16 + 432 = 448, where the button begins.
    EXPECT_EQ(controller.webView()->Frame().size.height, 432.0f);
    EXPECT_EQ(controller.closeButton()->Frame().origin.y, 448.0f);
    EXPECT_EQ(controller.closeButton()->title, "Close");

    controller.load(base + "/page", &window);
    EXPECT_FALSE(HostIsStatusBarHidden());
    EXPECT_EQ(controller.webView()->Superview(), &window);
    PumpUntilLoaded(controller.webView());
    EXPECT_EQ(controller.webView()->PageText(), "<p>hello</p>");

    controller.load(base + "/missing", &window);
    PumpUntilLoaded(controller.webView());
    EXPECT_EQ(controller.webView()->PageText(),
              "<html><center><font size=+5 color='red'>An error occurred:<br>not found</font></center></html>");

    controller.closeButton()->SimulateTap();
    EXPECT_TRUE(HostIsStatusBarHidden());
    EXPECT_EQ(controller.webView()->Superview(), nullptr);
    EXPECT_EQ(controller.closeButton()->Superview(), nullptr);
    EXPECT_FALSE(engine.IsPaused());

    // An address without a scheme fails at once.
    controller.load("not an address", &window);
    // Read without pumping, so the error page has to be in place when load returns.
    EXPECT_EQ(controller.webView()->PageText(),
              "<html><center><font size=+5 color='red'>An error occurred:<br>bad URL</font></center></html>");
    controller.action();
    // The engine is a local, so it is uninstalled before it goes out of scope, but only after the
    // close above, which resumes it.
    SetShellEngine(nullptr);
}
