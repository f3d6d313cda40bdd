/*
 * Runs HTTP, HTTPS and file requests through a libcurl opened at run time and reports their course
 * to delegates. Starting a connection only queues it; transfers advance and delegates are called
 * inside PumpHostURLConnections, so the owner must keep calling it. Delegates may cancel or
 * destroy connections from within their calls: while g_Pumping is set this only marks the
 * connection, and the pump removes or frees it once libcurl is no longer running. The connection
 * list, the multi handle and the settings are plain globals without a lock, so all calls belong on
 * one thread.
 */
#include "platform/host/url/HostURLConnection.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <type_traits>

namespace
{
// libcurl is loaded with the first connection, not with the process: it brings two dozen libraries
// (TLS, Kerberos, LDAP, ...) whose loading, relocation and initialisers every start would pay, and
// which would sit in the symbol scope the GL driver is later loaded into.
struct CurlEntries
{
    // True only when each entry below was found; the pointers must not be called otherwise.
    bool loaded = false;
    CURLcode (*global_init)(long) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_add_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*) = nullptr;
    CURLMcode (*multi_perform)(CURLM*, int*) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM*, int*) = nullptr;
    CURL* (*easy_init)() = nullptr;
    // Variadic as in libcurl, so arguments are not converted: a number must be passed as exactly
    // the long or curl_off_t the option expects.
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
};

CurlEntries LoadCurl()
{
    CurlEntries e;
    // RTLD_LOCAL keeps libcurl's symbols, and those of its dependencies, out of the global scope.
    // The library is not closed again, since the pointers stay in use.
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return e;
    bool all = true;
    // Casts the symbol to the type of the field it is stored in, so a field's declaration must
    // match libcurl's signature; nothing checks it here.
    auto find = [&](auto& entry, const char* name) {
        entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(dlsym(library, name));
        all = all && entry != nullptr;
    };
    find(e.global_init, "curl_global_init");
    find(e.multi_init, "curl_multi_init");
    find(e.multi_add_handle, "curl_multi_add_handle");
    find(e.multi_remove_handle, "curl_multi_remove_handle");
    find(e.multi_perform, "curl_multi_perform");
    find(e.multi_info_read, "curl_multi_info_read");
    find(e.easy_init, "curl_easy_init");
    find(e.easy_setopt, "curl_easy_setopt");
    find(e.easy_getinfo, "curl_easy_getinfo");
    find(e.easy_cleanup, "curl_easy_cleanup");
    find(e.easy_strerror, "curl_easy_strerror");
    find(e.slist_append, "curl_slist_append");
    find(e.slist_free_all, "curl_slist_free_all");
    e.loaded = all;
    return e;
}

// The entries, loaded on the first call (`loaded` false when libcurl or one of them is missing).
const CurlEntries& Curl()
{
    // A static local, so loading is tried once and a failure is remembered too.
    static const CurlEntries entries = LoadCurl();
    return entries;
}
}  // namespace

struct HostURLConnection
{
    // Null when libcurl is missing or gave no handle; the next pump then reports the failure.
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HostURLConnectionDelegate* delegate = nullptr;
    // Our own copy, because libcurl reads the request body from here during the whole transfer.
    HostURLRequest request;
    // Header lines of the latest response, without its status line, each ended by a single line
    // feed.
    std::string headerBlock;
    char errorText[CURL_ERROR_SIZE] = {0};
    std::string failure;     // our own reason, ahead of libcurl's (a bound, a delegate's exception)
    uint64_t received = 0;
    uint64_t lastUpload = 0;
    bool isHTTP = false;
    // Set before the delegate is told, so the response is announced at most once even if that call
    // throws.
    bool responded = false;
    bool cancelled = false;
    bool ended = false;      // finished, failed or cancelled: out of the multi handle
    bool destroyed = false;
};

namespace
{
CURLM* g_Multi = nullptr;
// Holds each connection from its start until Free, which takes it out and deletes it.
std::vector<HostURLConnection*> g_Connections;
// Set while delegates may be running; handles must not be removed or freed then, because libcurl
// may be in the middle of using them.
bool g_Pumping = false;
std::string g_CAFile;
HostURLConnectionStarter g_Starter = nullptr;
// The header text of one response is kept whole; past this it is refused.
constexpr size_t kMaxHeaderBytes = 256 * 1024;

// Creates the shared multi handle on first use. Curl().loaded must be true before a call, or the
// entries used here may be null.
CURLM* Multi()
{
    if (g_Multi == nullptr)
    {
        Curl().global_init(CURL_GLOBAL_DEFAULT);
        g_Multi = Curl().multi_init();
    }
    return g_Multi;
}

// Takes the transfer out of the multi handle once; later calls do nothing. The easy handle stays
// alive, so its status and length can still be asked for.
void EndTransfer(HostURLConnection* c)
{
    if (c->ended)
        return;
    c->ended = true;
    if (c->easy != nullptr)
        Curl().multi_remove_handle(Multi(), c->easy);
}

// Releases in the order libcurl needs: out of the multi handle, then the easy handle, and only
// then the header list it pointed to. Must not run while g_Pumping is set.
void Free(HostURLConnection* c)
{
    EndTransfer(c);
    if (c->easy != nullptr)
    {
        Curl().easy_cleanup(c->easy);
        Curl().slist_free_all(c->headerList);
    }
    g_Connections.erase(std::remove(g_Connections.begin(), g_Connections.end(), c), g_Connections.end());
    delete c;
}

// True once the delegate must not be called any more. It is asked again after each delegate call,
// since that call may have cancelled or destroyed the connection.
bool Silenced(const HostURLConnection* c)
{
    return c->cancelled || c->destroyed || c->delegate == nullptr;
}

// Announces the response late, with the first body bytes or at the end of an empty body, so the
// headers and status are those of the final response and not of a redirect before it.
void DeliverResponse(HostURLConnection* c)
{
    if (c->responded)
        return;
    c->responded = true;
    HostURLResponse response;
    response.isHTTP = c->isHTTP;
    if (c->isHTTP)
    {
        long status = 0;
        Curl().easy_getinfo(c->easy, CURLINFO_RESPONSE_CODE, &status);
        response.status = (int)status;
        response.headers = c->headerBlock;
        // libcurl gives -1 when the server announced no length. Status, headers and length are
        // left at their defaults for URLs that are not HTTP.
        curl_off_t length = -1;
        Curl().easy_getinfo(c->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        response.expectedLength = length;
    }
    c->delegate->DidReceiveResponse(response);
}

// A delegate's exception ends the connection: libcurl is C and must never see it.
bool CallDelegate(HostURLConnection* c, const char* what, void (*call)(HostURLConnection*, void*), void* data)
{
    try
    {
        call(c, data);
        return true;
    }
    catch (const std::exception& e)
    {
        c->failure = std::string(what) + " failed: " + e.what();
    }
    catch (...)
    {
        c->failure = std::string(what) + " failed";
    }
    return false;
}

// Called by libcurl with one header line at a time. Returning anything but the given length makes
// libcurl end the transfer, which is how cancelling and the size bound take effect.
size_t HeaderCallback(char* data, size_t size, size_t count, void* user)
{
    HostURLConnection* c = static_cast<HostURLConnection*>(user);
    const size_t length = size * count;
    if (Silenced(c))
        return 0;
    // The line is not zero-terminated and normally ends in "\r\n". "A: b\r\n" is 6 bytes long, end
    // becomes 4, and "A: b\n" is stored; the blank line closing the headers shrinks to 0 and is
    // skipped.
    size_t end = length;
    while (end > 0 && (data[end - 1] == '\n' || data[end - 1] == '\r'))
        --end;
    // Each response (a redirect or an answered challenge before the final one) starts afresh.
    if (end >= 5 && std::memcmp(data, "HTTP/", 5) == 0)
        c->headerBlock.clear();
    else if (end > 0)
    {
        if (c->headerBlock.size() + end + 1 > kMaxHeaderBytes)
        {
            c->failure = "The response headers are larger than " + std::to_string(kMaxHeaderBytes) + " bytes";
            return 0;
        }
        c->headerBlock.append(data, end);
        c->headerBlock += '\n';
    }
    return length;
}

// Hands body bytes to the delegate as they arrive; nothing is gathered here. Returning 0 for a
// chunk ends the transfer.
size_t WriteCallback(char* data, size_t size, size_t count, void* user)
{
    HostURLConnection* c = static_cast<HostURLConnection*>(user);
    const size_t length = size * count;
    if (Silenced(c))
        return 0;
    const int64_t max = c->request.maxResponseBytes;
    // Counted before the check, so a chunk that crosses the bound is not delivered at all. With a
    // bound of 100, 100 bytes pass and the 101st fails; a bound of 0 or less means none.
    c->received += length;
    if (max > 0 && c->received > (uint64_t)max)
    {
        c->failure = HostURLResponseTooLargeText(max);
        return 0;
    }
    struct Chunk
    {
        const char* data;
        size_t length;
    } chunk = {data, length};
    const bool ok = CallDelegate(c, "receiving the response", [](HostURLConnection* c, void* p) {
        DeliverResponse(c);
        // The response call just before may have cancelled the connection or cleared its delegate.
        if (Silenced(c))
            return;
        const Chunk* chunk = static_cast<const Chunk*>(p);
        c->delegate->DidReceiveData((const uint8_t*)chunk->data, chunk->length);
    }, &chunk);
    return ok && !Silenced(c) ? length : 0;
}

// libcurl calls this repeatedly, also when nothing moves, so the delegate hears only of changed
// upload counts. A result other than 0 ends the transfer, which lets a cancelled connection stop
// even when no data arrives.
int ProgressCallback(void* user, curl_off_t, curl_off_t, curl_off_t uploadTotal, curl_off_t uploaded)
{
    HostURLConnection* c = static_cast<HostURLConnection*>(user);
    if (Silenced(c))
        return 1;
    if (uploadTotal > 0 && (uint64_t)uploaded != c->lastUpload)
    {
        c->lastUpload = (uint64_t)uploaded;
        struct Progress
        {
            uint64_t written, total;
        } progress = {(uint64_t)uploaded, (uint64_t)uploadTotal};
        if (!CallDelegate(c, "sending the request", [](HostURLConnection* c, void* p) {
                const Progress* progress = static_cast<const Progress*>(p);
                c->delegate->DidSendBodyData(progress->written, progress->total);
            }, &progress))
            return 1;
    }
    return Silenced(c) ? 1 : 0;
}
}

HostURLConnection* StartHostURLConnection(const HostURLRequest& request, HostURLConnectionDelegate* delegate)
{
    // An installed starter replaces everything below, so neither libcurl nor the connection list
    // is touched.
    if (g_Starter != nullptr)
        return g_Starter(request, delegate);
    HostURLConnection* c = new HostURLConnection();
    c->delegate = delegate;
    c->request = request;
    c->isHTTP = request.url.compare(0, 7, "http://") == 0 || request.url.compare(0, 8, "https://") == 0;
    g_Connections.push_back(c);
    // Without libcurl the connection fails at the next pump, as one that cannot connect would.
    if (!Curl().loaded || (c->easy = Curl().easy_init()) == nullptr)
        return c;
    CURL* easy = c->easy;
    Curl().easy_setopt(easy, CURLOPT_URL, c->request.url.c_str());
    Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Narrower than the line before: a file URL may be requested directly, but no redirect may
    // lead to one.
    Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Requests go where their URL says: no proxy from the environment.
    Curl().easy_setopt(easy, CURLOPT_PROXY, "");
    // libcurl writes into this buffer during the transfer, so it lives in the connection and
    // outlasts the easy handle.
    Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, c->errorText);
    Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, HeaderCallback);
    Curl().easy_setopt(easy, CURLOPT_HEADERDATA, c);
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteCallback);
    Curl().easy_setopt(easy, CURLOPT_WRITEDATA, c);
    Curl().easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, ProgressCallback);
    Curl().easy_setopt(easy, CURLOPT_XFERINFODATA, c);
    // Progress reports are off by default; without this the progress callback would not be called.
    Curl().easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    // Zero selects libcurl's own default connect timeout, not an unlimited wait; negative values
    // are raised to it.
    Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(0L, request.connectTimeoutMilliseconds));
    if (request.timeoutMilliseconds > 0)
        Curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, request.timeoutMilliseconds);
    // Ends a transfer that stays below the given speed for the given time. libcurl needs both
    // values, so one alone sets nothing.
    if (request.lowSpeedBytesPerSecond > 0 && request.lowSpeedSeconds > 0)
    {
        Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, request.lowSpeedBytesPerSecond);
        Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, request.lowSpeedSeconds);
    }
    // An announced length past the bound ends the connection before its body is read; the write
    // callback counts what arrives without an announcement (or past it).
    if (request.maxResponseBytes > 0)
        Curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t)request.maxResponseBytes);
    // Read when a connection starts, so a later change does not reach those already running.
    if (!g_CAFile.empty())
        Curl().easy_setopt(easy, CURLOPT_CAINFO, g_CAFile.c_str());
    if (!c->request.user.empty())
    {
        // Offered only to this host and port (libcurl drops them on redirects elsewhere).
        Curl().easy_setopt(easy, CURLOPT_USERNAME, c->request.user.c_str());
        Curl().easy_setopt(easy, CURLOPT_PASSWORD, c->request.password.c_str());
        // Lets libcurl choose among the methods the server offers, which can cost an extra round
        // trip for the challenge.
        Curl().easy_setopt(easy, CURLOPT_HTTPAUTH, (long)CURLAUTH_ANY);
    }
    for (const auto& header : c->request.headers)
        c->headerList = Curl().slist_append(c->headerList, (header.first + ": " + header.second).c_str());
    if (c->request.method == "POST")
    {
        // An empty value removes the header libcurl may add to a larger POST, which would hold the
        // body back while waiting for the server's go-ahead.
        c->headerList = Curl().slist_append(c->headerList, "Expect:");
        Curl().easy_setopt(easy, CURLOPT_POST, 1L);
        // libcurl keeps this pointer and copies nothing, so the body must not change or move until
        // the transfer ends. The size is given separately because the body may contain zero bytes.
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDS, (const char*)c->request.body.data());
        Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t)c->request.body.size());
    }
    // The list is not copied either; it is freed in Free, after the easy handle.
    Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, c->headerList);
    Curl().multi_add_handle(Multi(), easy);
    return c;
}

// Stops further delegate calls but does not free the connection; the owner still has to destroy
// it. During a pump the handle stays in place, and a callback or the next pump ends the transfer.
void CancelHostURLConnection(HostURLConnection* connection)
{
    if (connection == nullptr)
        return;
    connection->cancelled = true;
    if (!g_Pumping)
        EndTransfer(connection);
}

// Outside a pump the pointer is invalid on return. During one, clearing the delegate silences the
// connection at once and the memory is released when the pump ends.
void DestroyHostURLConnection(HostURLConnection* connection)
{
    if (connection == nullptr)
        return;
    connection->cancelled = true;
    connection->destroyed = true;
    connection->delegate = nullptr;
    if (!g_Pumping)
        Free(connection);
}

// Does one round without waiting for the network: fails connections that got no handle, drops
// cancelled ones, lets libcurl work, reports finished transfers, and frees what was destroyed
// meanwhile.
void PumpHostURLConnections()
{
    if (g_Connections.empty())
        return;
    g_Pumping = true;
    // Walks a copy, because a delegate told of the failure may start another connection and so
    // change the list.
    for (HostURLConnection* c : std::vector<HostURLConnection*>(g_Connections))
        if (c->easy == nullptr && !c->ended)
        {
            EndTransfer(c);
            if (!Silenced(c))
                c->delegate->DidFail("the URL library (libcurl.so.4) could not be loaded");
        }
    g_Pumping = false;
    if (!Curl().loaded)
    {
        for (HostURLConnection* c : std::vector<HostURLConnection*>(g_Connections))
            if (c->destroyed)
                Free(c);
        return;
    }
    CURLM* multi = Multi();
    // Connections cancelled during an earlier pump are still in the multi handle; they are removed
    // here, before libcurl runs again.
    for (HostURLConnection* c : std::vector<HostURLConnection*>(g_Connections))
        if (c->cancelled)
            EndTransfer(c);
    g_Pumping = true;
    int running = 0;
    Curl().multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = Curl().multi_info_read(multi, &left))
    {
        if (message->msg != CURLMSG_DONE)
            continue;
        HostURLConnection* c = nullptr;
        for (HostURLConnection* live : g_Connections)
            if (live->easy == message->easy_handle)
                c = live;
        if (c == nullptr)
            continue;
        // Copied first, because removing the handle in EndTransfer invalidates the message.
        const CURLcode result = message->data.result;
        EndTransfer(c);
        if (Silenced(c))
            continue;
        if (result == CURLE_OK)
        {
            // An empty body never reached the write callback, so the response may still have to be
            // announced before the finish. If the delegate throws here, the code falls through and
            // reports a failure although the transfer itself succeeded.
            if (CallDelegate(c, "receiving the response", [](HostURLConnection* c, void*) {
                    DeliverResponse(c);
                    if (!Silenced(c))
                        c->delegate->DidFinishLoading();
                }, nullptr))
                continue;
        }
        if (Silenced(c))
            continue;
        // The most telling reason wins. After a callback stops the transfer libcurl knows only
        // that it was stopped, so our own text comes first; an announced length past the bound
        // reads the same as one found by counting.
        std::string reason = !c->failure.empty()                 ? c->failure
                             : result == CURLE_FILESIZE_EXCEEDED ? HostURLResponseTooLargeText(c->request.maxResponseBytes)
                             : c->errorText[0] != 0              ? std::string(c->errorText)
                                                                 : std::string(Curl().easy_strerror(result));
        try
        {
            c->delegate->DidFail(reason);
        }
        catch (...)
        {
            // Nothing more can be told; the connection has ended.
        }
    }
    g_Pumping = false;
    // Only now may memory go: libcurl has returned and no delegate call is on the stack.
    for (HostURLConnection* c : std::vector<HostURLConnection*>(g_Connections))
        if (c->destroyed)
            Free(c);
}

// A connection cancelled during a pump no longer counts, even while its handle still waits to be
// removed.
int CountActiveHostURLConnections()
{
    int count = 0;
    for (const HostURLConnection* c : g_Connections)
        count += !c->ended && !c->cancelled;
    return count;
}

std::string HostURLResponseTooLargeText(int64_t maxResponseBytes)
{
    return "The response is larger than the " + std::to_string(maxResponseBytes) + " bytes a request may receive";
}

// Null brings the real connections back.
void SetHostURLConnectionStarterForTesting(HostURLConnectionStarter starter)
{
    g_Starter = starter;
}

void SetHostURLCAFile(const std::string& path)
{
    g_CAFile = path;
}

// Returns string literals, which the caller must not free; a code not listed, such as 418, gives
// "unknown status".
const char* HostHTTPReasonPhrase(int status)
{
    switch (status)
    {
    case 100: return "continue";
    case 200: return "ok";
    case 201: return "created";
    case 202: return "accepted";
    case 204: return "no content";
    case 206: return "partial content";
    case 300: return "multiple choices";
    case 301: return "moved permanently";
    case 302: return "found";
    case 303: return "see other";
    case 304: return "not modified";
    case 307: return "temporary redirect";
    case 308: return "permanent redirect";
    case 400: return "bad request";
    case 401: return "unauthorized";
    case 403: return "forbidden";
    case 404: return "not found";
    case 405: return "method not allowed";
    case 408: return "request timeout";
    case 409: return "conflict";
    case 410: return "gone";
    case 413: return "request too large";
    case 414: return "requested URL too long";
    case 415: return "unsupported media type";
    case 429: return "too many requests";
    case 500: return "internal server error";
    case 501: return "unimplemented";
    case 502: return "bad gateway";
    case 503: return "service unavailable";
    case 504: return "gateway timed out";
    default: return "unknown status";
    }
}
