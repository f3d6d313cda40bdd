#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "foundation/EngineString.h"
#include "foundation/Mutex.h"

class Object;
class WebStream;
class WWWConnectionDelegate;

// One web request: downloads a URL (optionally posting a body with extra header fields) into
// memory, reference counted (the creator holds the first reference). When the body turns out to
// be a web-stream container, every new byte also goes to a WebStream that decodes it on its own
// thread. The connection is the host's URL connection, whose callbacks run on the main thread
// when the run loop pumps it (PumpWebRequests).
class WWW
{
public:
    typedef std::map<EngineString, EngineString> HeaderMap;

    // postLength -1: no body; a body of length 0 makes a GET. Returns the caller's reference.
    static WWW* Create(const char* url, const uint8_t* postData, int postLength, const HeaderMap& headers,
                       bool cached, int version, uint32_t crc);

    void Retain() { m_RefCount.fetch_add(1); }
    void Release();
    // Release from any thread (a managed finaliser): off the main thread the release waits for
    // the next PumpWebRequests, since the connection belongs to the main thread.
    void ReleaseFromAnyThread();

    virtual const uint8_t* GetData() = 0;
    virtual const uint8_t* GetPartialData() = 0;
    virtual size_t GetSize() = 0;
    virtual size_t GetPartialSize() = 0;
    virtual double GetETA() = 0;
    void LockPartialData() { m_PartialLock.Lock(); }
    void UnlockPartialData() { m_PartialLock.Unlock(); }
    virtual void Cancel() = 0;
    virtual float GetProgress() = 0;
    virtual float GetUploadProgress() = 0;
    virtual EngineString GetError() = 0;
    virtual EngineString GetUrl() = 0;
    virtual EngineString GetResponseHeaders() { return ""; }
    virtual bool IsDone() = 0;
    void WaitForStream();
    WebStream* GetStream() const { return m_Stream; }
    bool IsCached() const;
    void SetThreadPriority(int priority);
    // Hands the bytes received since the last call to the stream; `last` only at the end.
    void FeedStream(bool last);
    size_t GetExpectedSize();

    // Calls continuation(object, userData) once the request (or its stream) is done, polled once
    // a frame in the update pass for as long as the object lives; cleanup(userData) runs when the
    // poll goes.
    static void CallWhenDone(WWW* request, void (*continuation)(Object*, void*), Object* object, void* userData,
                             void (*cleanup)(void*));
    // The delayed-call callback of CallWhenDone's poll (so an owner can cancel the polls).
    static void (*GetPollCallback())(Object*, void*);
    // Whether the poll of CallWhenDone counts the request as finished.
    bool IsFinishedForWaiters();

protected:
    WWW(bool cached, int version, uint32_t crc);
    virtual ~WWW();
    // The announced length, 0 when none; a hint at most the largest response a request takes.
    virtual int64_t GetExpectedLength() = 0;
    // The largest response the request takes (its limits' maxResponseBytes).
    virtual int64_t GetMaxResponseBytes() = 0;

    WebStream* m_Stream;
    bool m_StreamExamined;
    size_t m_FedBytes;
    void* m_AudioClip;
    bool m_Cached;
    int m_Version;
    uint32_t m_CRC;
    int m_ThreadPriority;
    std::atomic<int> m_RefCount;
    Mutex m_PartialLock;
};

// One run-loop turn of every request's connection (the app shell's run loop and test hosts).
void PumpWebRequests();

// The bounds of every request started after they are set (the app shell sets them at start from
// the bundle's information keys, player/README.md). A request that breaks one ends, done, with an
// error text its script reads: connecting takes longer than connectSeconds; the server sends
// less than lowSpeedBytesPerSecond for lowSpeedSeconds; the whole request, from its start to
// its last byte, takes longer than requestSeconds; the body, announced or received, is larger
// than maxResponseBytes. An announced length is only a hint: the receive buffer reserves
// it up to reserveBytes and grows past that as bytes arrive.
struct WebRequestLimits
{
    double connectSeconds = 30.0;
    int lowSpeedBytesPerSecond = 64;
    int lowSpeedSeconds = 30;
    double requestSeconds = 300.0;
    int64_t maxResponseBytes = 128 * 1024 * 1024;
    int64_t reserveBytes = 16 * 1024 * 1024;
};
void SetWebRequestLimits(const WebRequestLimits& limits);
const WebRequestLimits& GetWebRequestLimits();
// The clock a request's estimate of its remaining time reads (seconds; GetMonotonicSeconds unless
// set). A fuzz target sets a fixed one, so that an input takes the same path however long a
// loaded machine makes it wait. Null restores the monotonic clock.
void SetWebRequestClockForTesting(double (*clock)());

// Whether a request may read `url` as a local file: only file URLs naming an existing file inside
// the application's bundle (after every link and ".." is resolved) may; other file URLs, from
// whatever data they came, are refused before anything is read. True for every other scheme.
bool IsAllowedRequestURL(const EngineString& url);

// The header map of a flat name/value list: elements 0 and 1, 2 and 3, ... while a pair is
// complete; a later pair with the same name replaces the earlier value.
WWW::HeaderMap MakeHeaderMap(const std::vector<EngineString>& flat);

// "Invalid request header 'X'" unless the name is an HTTP token and the value holds no CR, LF or
// NUL; empty when the headers are fine.
EngineString ValidateRequestHeaders(const WWW::HeaderMap& headers);
// Splits user and password off an http(s) URL ("u:p@"), keeping scheme, host, port, path, query
// and fragment; false when the URL carries none.
bool ExtractURLCredentials(const EngineString& url, EngineString& stripped, EngineString& user,
                           EngineString& password);
