#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/app/HostApplication.h"
#include "platform/app/HostView.h"

struct HostURLConnection;

// Stands for the platform's web view and its rounded-rectangle button, and the status bar's
// visibility. The web view loads an address through the host's URL connection
// (platform/host/url, pumped by the run loop) and keeps the page's text; nothing is laid out or
// rendered as HTML. A transport failure or an HTTP status of 400 or more fails the load with the
// status's reason phrase ("not found") as its description. An address the URL parser refuses
// (empty, or without "scheme://") fails at once with "bad URL".
// Limitations: no scripts, links, history or navigation; the text is the body's bytes.
// Depends on platform/host/url.

class HostWebView;

class HostWebViewDelegate
{
public:
    virtual ~HostWebViewDelegate() = default;
    virtual void webViewDidStartLoad(HostWebView* webView) {}
    virtual void webViewDidFinishLoad(HostWebView* webView) {}
    virtual void webViewDidFailLoadWithError(HostWebView* webView, const HostError& error) {}
};

class HostWebView : public HostView
{
public:
    explicit HostWebView(const HostRect& frame);
    ~HostWebView() override;

    HostWebViewDelegate* delegate = nullptr;
    bool scalesPageToFit = false;
    bool whiteBackground = false;

    // Starts loading the address (an earlier load is cancelled).
    void LoadRequest(const std::string& url);
    // Shows the text at once (no base address).
    void LoadHTMLString(const std::string& html);
    bool IsLoading() const { return m_Connection != nullptr; }
    // The text of the page last loaded.
    const std::string& PageText() const { return m_Text; }
    const std::string& URL() const { return m_URL; }

    struct Loader;

private:
    void Finish(bool ok, const std::string& description);
    HostURLConnection* m_Connection = nullptr;
    Loader* m_Loader = nullptr;
    std::string m_URL, m_Text, m_Pending;
    int m_Status = 0;
};

class HostButton : public HostView
{
public:
    // Button type 1: the rounded rectangle.
    explicit HostButton(int type, const HostRect& frame = HostRect(0, 0, 0, 0)) : HostView(frame), m_Type(type) {}
    int Type() const { return m_Type; }
    std::string title;
    bool clearBackground = false;
    // The touch-up-inside action (control event 64).
    std::function<void()> touchUpInside;
    // Tests: a tap on the button.
    void SimulateTap()
    {
        if (touchUpInside)
            touchUpInside();
    }

private:
    int m_Type;
};

// The status bar (process-wide; hidden at start, as the bundle's "UIStatusBarHidden" says).
bool HostIsStatusBarHidden();
void HostSetStatusBarHidden(bool hidden);
