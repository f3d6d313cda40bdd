#pragma once

#include <memory>
#include <string>

#include "platform/app/HostWebView.h"

// Shows a web page inside the application: a web view (0, 16, 320 x 432 points) with a "Close"
// button below it (0, 448, 320 x 32), laid directly on the key window. A page that fails to load
// is replaced by a red error page; closing removes both views, hides the status bar and resumes
// the player. The views stay the controller's and can be shown again with another load.
class WebViewController : public HostViewController, public HostWebViewDelegate
{
public:
    WebViewController();
    ~WebViewController() override;

    // Shows the views on the key window (or `window` when given), shows the status bar and
    // starts loading the address.
    void load(const std::string& address, HostWindow* window = nullptr);
    // The close button's action.
    void action();

    void webViewDidFailLoadWithError(HostWebView* webView, const HostError& error) override;

    HostWebView* webView() const { return m_webView.get(); }
    HostButton* closeButton() const { return m_closeButton.get(); }

private:
    std::unique_ptr<HostWebView> m_webView;
    std::unique_ptr<HostButton> m_closeButton;
};
