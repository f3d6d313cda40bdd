/*
 * Runs the in-application web page: load puts the two views on a window and requests the address,
 * and the button's callback leads to action, which undoes this. Pausing the player is left to the
 * caller, since load does not touch it.
 */
#include "shell/Classes/UI/WebViewController.h"

#include "shell/Classes/ShellEngine.h"

WebViewController::WebViewController()
    : m_webView(std::make_unique<HostWebView>(HostRect(0, 16, 320, 432))),
      m_closeButton(std::make_unique<HostButton>(1, HostRect(0, 448, 320, 32)))
{
    m_webView->whiteBackground = true;
    m_webView->scalesPageToFit = true;
    m_webView->delegate = this;
    m_closeButton->title = "Close";
    m_closeButton->clearBackground = true;
    // The callback holds a bare this, which is sound because the controller owns the button.
    m_closeButton->touchUpInside = [this] { action(); };
}

WebViewController::~WebViewController()
{
    // Cleared first, so that the web view cannot call a delegate that is being destroyed.
    m_webView->delegate = nullptr;
    m_webView->RemoveFromSuperview();
    m_closeButton->RemoveFromSuperview();
}

void WebViewController::load(const std::string& address, HostWindow* window)
{
    // With no window at all the page is still requested, without being shown.
    HostWindow* key = window != nullptr ? window : HostWindow::KeyWindow();
    if (key != nullptr)
    {
        key->AddSubview(m_webView.get());
        key->AddSubview(m_closeButton.get());
    }
    HostSetStatusBarHidden(false);
    m_webView->LoadRequest(address);
}

void WebViewController::action()
{
    m_webView->RemoveFromSuperview();
    m_closeButton->RemoveFromSuperview();
    HostSetStatusBarHidden(true);
    GetShellEngine().SetPlayerPaused(false);
}

void WebViewController::webViewDidFailLoadWithError(HostWebView* webView, const HostError& error)
{
    webView->LoadHTMLString("<html><center><font size=+5 color='red'>An error occurred:<br>" +
                            error.localizedDescription.value_or("") + "</font></center></html>");
}
