/*
 * Takes a page load from request to delegate callback: LoadRequest starts a URL connection, a
 * Loader receives its events and gathers the body in a pending buffer, and Finish ends the load
 * either way. The pending bytes become the page text only on success, so a failed load leaves the
 * earlier text in place. The process-wide status bar flag is kept here too.
 */
#include "platform/app/HostWebView.h"

#include "platform/host/url/HostURLConnection.h"

namespace
{
bool g_StatusBarHidden = true;
}

struct HostWebView::Loader : HostURLConnectionDelegate
{
    HostWebView* view;
    explicit Loader(HostWebView* v) : view(v) {}
    void DidReceiveResponse(const HostURLResponse& response) override
    {
        // A response without HTTP carries no status, so 200 stands in and lets DidFinishLoading
        // succeed.
        view->m_Status = response.isHTTP ? response.status : 200;
        view->m_Pending.clear();
    }
    void DidReceiveData(const uint8_t* bytes, size_t length) override { view->m_Pending.append((const char*)bytes, length); }
    void DidFail(const std::string& error) override { view->Finish(false, error); }
    void DidFinishLoading() override
    {
        // An HTTP error still arrives as a finished transfer: a 404 fails here, and its body stays
        // out of m_Text.
        if (view->m_Status >= 400)
            view->Finish(false, HostHTTPReasonPhrase(view->m_Status));
        else
            view->Finish(true, "");
    }
};

HostWebView::HostWebView(const HostRect& frame) : HostView(frame)
{
}

HostWebView::~HostWebView()
{
    // The connection goes first because it was started with the loader as its delegate.
    if (m_Connection != nullptr)
        DestroyHostURLConnection(m_Connection);
    delete m_Loader;
}

void HostWebView::LoadRequest(const std::string& url)
{
    if (m_Connection != nullptr)
    {
        DestroyHostURLConnection(m_Connection);
        m_Connection = nullptr;
    }
    m_URL = url;
    if (delegate != nullptr)
        delegate->webViewDidStartLoad(this);
    if (url.find("://") == std::string::npos)
    {
        Finish(false, "bad URL");
        return;
    }
    delete m_Loader;
    m_Loader = new Loader(this);
    HostURLRequest request;
    request.url = url;
    m_Connection = StartHostURLConnection(request, m_Loader);
}

void HostWebView::LoadHTMLString(const std::string& html)
{
    m_Text = html;
    m_URL.clear();
}

void HostWebView::Finish(bool ok, const std::string& description)
{
    if (m_Connection != nullptr)
    {
        // Freed after the pump that runs this callback.
        DestroyHostURLConnection(m_Connection);
        // Cleared before the delegate is told, so IsLoading is already false inside its callback.
        m_Connection = nullptr;
    }
    if (ok)
    {
        m_Text = m_Pending;
        if (delegate != nullptr)
            delegate->webViewDidFinishLoad(this);
    }
    else if (delegate != nullptr)
        delegate->webViewDidFailLoadWithError(this, HostError{description});
}

bool HostIsStatusBarHidden()
{
    return g_StatusBarHidden;
}

void HostSetStatusBarHidden(bool hidden)
{
    g_StatusBarHidden = hidden;
}
