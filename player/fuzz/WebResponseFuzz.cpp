// The platform request path of a web request over arbitrary responses: a response (HTTP or not,
// any status, any announced length, any header text) and body chunks in any sizes go into WWW
// exactly as the URL connection hands them over, then the end (finished, failed or cancelled).
// It must never crash, never hold more than the largest response, and report a progress of at
// most 1. Container bodies reach the web stream and its decoder.
//
// Input: flags (bit 0 HTTP, bit 1 fail at the end, bit 2 cancel after the first chunk), the
// status (2 bytes), the announced length (8 bytes, little-endian, signed), the header text up to
// a NUL, then chunks of (length byte, bytes).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/WebStream.h"
#include "platform/host/url/HostURLConnection.h"
#include "player/WWW.h"

namespace
{
HostURLConnectionDelegate* g_Delegate = nullptr;

HostURLConnection* Capture(const HostURLRequest&, HostURLConnectionDelegate* delegate)
{
    g_Delegate = delegate;
    return nullptr;
}

constexpr int64_t kMaxResponse = 64 * 1024;

// The requests' clock stands still: the estimate of the time left takes the same path in every run.
double StillClock()
{
    return 0.0;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool installed = false;
    if (!installed)
    {
        SetHostURLConnectionStarterForTesting(&Capture);
        WebRequestLimits limits;
        limits.maxResponseBytes = kMaxResponse;
        limits.reserveBytes = 4096;
        SetWebRequestLimits(limits);
        // The web stream starts no decoding thread: the request's feed runs each pass itself, so
        // the same input decodes alike in every run.
        SetWebStreamDecodeInSteps(true);
        SetWebRequestClockForTesting(&StillClock);
        installed = true;
    }
    if (size < 11)
        return 0;
    const uint8_t flags = data[0];
    HostURLResponse response;
    response.isHTTP = (flags & 1) != 0;
    response.status = data[1] | (data[2] << 8);
    uint64_t length = 0;
    for (int i = 0; i < 8; ++i)
        length |= (uint64_t)data[3 + i] << (8 * i);
    response.expectedLength = (int64_t)length;
    size_t at = 11;
    while (at < size && data[at] != 0)
        response.headers.push_back((char)data[at++]);
    ++at;

    g_Delegate = nullptr;
    WWW* request = WWW::Create("http://127.0.0.1/fuzz", nullptr, -1, {}, false, 0, 0);
    HostURLConnectionDelegate* delegate = g_Delegate;
    if (delegate == nullptr)
        std::abort();
    delegate->DidReceiveResponse(response);
    bool first = true;
    while (at < size)
    {
        const size_t chunk = std::min<size_t>(data[at], size - at - 1);
        delegate->DidReceiveData(data + at + 1, chunk);
        at += 1 + chunk;
        if (first && (flags & 4) != 0)
            request->Cancel();
        first = false;
        if (request->GetSize() > (size_t)kMaxResponse || !(request->GetProgress() <= 1.0f) ||
            request->GetExpectedSize() > (size_t)kMaxResponse)
            std::abort();
        (void)request->GetETA();
    }
    if ((flags & 2) != 0)
        delegate->DidFail("connection lost");
    else
        delegate->DidFinishLoading();
    if (!request->IsDone())
        std::abort();
    request->WaitForStream();
    request->Release();
    return 0;
}
