#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Stand-in for the device's URL connection: one HTTP(S) or file request whose callbacks run on
// the thread that pumps the connections (the main thread's run loop: PumpHostURLConnections each
// turn), never on a thread of its own.
//
// What it stands for: a connection started with a method, URL, header fields and an optional
// body, reporting its response (status, header lines, announced length), the body as it arrives,
// upload progress, and then either failure (a readable reason) or the end of loading.
// Limits: schemes http, https and file only; redirects are followed to http(s), at most 10;
// credentials given for the connection are offered only to the URL's own host and port (any
// scheme the server asks for, basic or digest) and never logged; TLS peers are verified against
// the system's store, or the CA file set with SetHostURLCAFile. A cancelled connection calls
// nothing more. Every connection is bounded by its request's limits: the time to connect, a
// low-speed abort (the server sends less than the limit for that long: a 1 byte/s trickle ends)
// and the largest body (announced or received); each ends the connection through DidFail with
// a readable reason. An exception thrown by the delegate never crosses into libcurl: it fails the
// connection the same way.
// Dependencies: libcurl (the multi interface) and the C++ library.

struct HostURLResponse
{
    int status = 200;           // 200 for non-HTTP responses
    bool isHTTP = false;
    std::string headers;        // "Name: value\n" per header line of the final response
    int64_t expectedLength = -1; // -1 when not announced
};

class HostURLConnectionDelegate
{
public:
    virtual ~HostURLConnectionDelegate() {}
    virtual void DidReceiveResponse(const HostURLResponse& response) = 0;
    virtual void DidReceiveData(const uint8_t* bytes, size_t length) = 0;
    virtual void DidSendBodyData(uint64_t written, uint64_t total) { (void)written, (void)total; }
    virtual void DidFail(const std::string& error) = 0;
    virtual void DidFinishLoading() = 0;
};

struct HostURLRequest
{
    std::string method = "GET";      // "GET" or "POST"
    std::string url;                 // without credentials
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<uint8_t> body;       // POST only
    std::string user;                // empty: none
    std::string password;
    // Bounds; 0 turns one off.
    long connectTimeoutMilliseconds = 30000;
    long lowSpeedBytesPerSecond = 64;   // less than this ...
    long lowSpeedSeconds = 30;          // ... for this long ends the connection
    long timeoutMilliseconds = 300000;  // the whole transfer, connecting included, takes longer
    int64_t maxResponseBytes = 0;       // a larger body (announced or received) ends the connection
};

struct HostURLConnection;

// Starts the connection at once (the first bytes move at the next pump). Never null.
HostURLConnection* StartHostURLConnection(const HostURLRequest& request, HostURLConnectionDelegate* delegate);
// No callback runs after this; safe inside a callback.
void CancelHostURLConnection(HostURLConnection* connection);
// Cancels when needed and frees the connection (deferred while the pump runs).
void DestroyHostURLConnection(HostURLConnection* connection);

// One run-loop turn: moves every live connection on without waiting and runs their callbacks.
void PumpHostURLConnections();
// Number of connections not yet finished, failed or cancelled.
int CountActiveHostURLConnections();

// The reason DidFail gives for a body past the request's maxResponseBytes.
std::string HostURLResponseTooLargeText(int64_t maxResponseBytes);

// Tests and fuzz targets: a stand-in for StartHostURLConnection that takes the delegate and
// drives it itself; it returns null (every connection function accepts null). Null restores the
// real start.
typedef HostURLConnection* (*HostURLConnectionStarter)(const HostURLRequest& request,
                                                        HostURLConnectionDelegate* delegate);
void SetHostURLConnectionStarterForTesting(HostURLConnectionStarter starter);

// A CA bundle to trust instead of the system store (tests); empty goes back to the system store.
void SetHostURLCAFile(const std::string& path);

// Our lower-case reason phrase of an HTTP status ("not found" for 404); "unknown status" otherwise.
const char* HostHTTPReasonPhrase(int status);
