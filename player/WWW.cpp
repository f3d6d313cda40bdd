/*
 * Runs web requests on the main thread and collects their bodies in memory. Create checks the
 * headers and the URL and starts a host connection, whose callbacks append bytes, record the error
 * and the done flag, and call FeedStream, which passes new bytes on to a WebStream when the body
 * starts with a container header. Waiters are polled through the delayed-call manager until the
 * request, or its stream, is done. PumpWebRequests first drops the references that other threads
 * queued and then gives the connections their turn.
 */
#include "player/WWW.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "core/DelayedCallManager.h"
#include "core/Object.h"
#include "foundation/StringUtils.h"
#include "foundation/Thread.h"
#include "foundation/Time.h"
#include "foundation/WebStream.h"
#include "platform/host/HostFolders.h"
#include "platform/host/url/HostURLConnection.h"

#include <climits>
#include <cstdlib>
#include <limits>

// ---------------------------------------------------------------------------------------------
// URL and header checks

namespace
{
bool IsTokenChar(unsigned char c)
{
    // Also keeps NUL away from strchr, which would find it as the string's terminator.
    if (c <= 0x20 || c >= 0x7f)
        return false;
    return std::strchr("()<>@,;:\\\"/[]?={}", c) == nullptr;
}

// Turns "%41" into "A"; an escape that is cut short or not hexadecimal stays as it is written.
// "%00" gives a real NUL byte, so callers that go on to use c_str() have to look for one.
EngineString PercentDecode(const EngineString& text)
{
    EngineString out;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit((unsigned char)text[i + 1]) &&
            std::isxdigit((unsigned char)text[i + 2]))
        {
            uint8_t byte = 0;
            HexStringToBytes(text.c_str() + i + 1, 1, &byte);
            out.push_back((char)byte);
            i += 2;
        }
        else
            out.push_back(text[i]);
    }
    return out;
}
}

EngineString ValidateRequestHeaders(const WWW::HeaderMap& headers)
{
    // Reports the first bad header in the map's name order. An empty name is refused, an empty
    // value is not.
    for (const auto& header : headers)
    {
        bool ok = !header.first.empty();
        for (unsigned char c : header.first)
            ok = ok && IsTokenChar(c);
        for (char c : header.second)
            ok = ok && c != '\r' && c != '\n' && c != '\0';
        if (!ok)
            return FormatString("Invalid request header '%s'", header.first.c_str());
    }
    return "";
}

bool ExtractURLCredentials(const EngineString& url, EngineString& stripped, EngineString& user, EngineString& password)
{
    const size_t scheme = url.find("://");
    if (scheme == EngineString::npos)
        return false;
    const size_t authorityStart = scheme + 3;
    const size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    const EngineString authority =
        url.substr(authorityStart, (authorityEnd == EngineString::npos ? url.size() : authorityEnd) - authorityStart);
    // The last '@' of the authority ends the user part, so a password may hold an unescaped one.
    // The search stays inside the authority, so an '@' in the path or query is not taken for
    // credentials.
    const size_t at = authority.rfind('@');
    if (at == EngineString::npos)
        return false;
    const EngineString userInfo = authority.substr(0, at);
    const size_t colon = userInfo.find(':');
    user = PercentDecode(userInfo.substr(0, colon));
    password = colon == EngineString::npos ? EngineString() : PercentDecode(userInfo.substr(colon + 1));
    // The query stays: the server is asked for the same resource, only without the credentials.
    stripped = url.substr(0, authorityStart) + authority.substr(at + 1) +
               (authorityEnd == EngineString::npos ? EngineString() : url.substr(authorityEnd));
    return true;
}

// ---------------------------------------------------------------------------------------------
// WWW

WWW::WWW(bool cached, int version, uint32_t crc)
    : m_Stream(nullptr), m_StreamExamined(false), m_FedBytes(0), m_AudioClip(nullptr), m_Cached(cached),
      m_Version(version), m_CRC(crc), m_ThreadPriority(kNormalPriority), m_RefCount(1)
{
}

WWW::~WWW()
{
    if (m_Stream != nullptr)
        m_Stream->Release();
}

void WWW::Release()
{
    // fetch_sub returns the count before the subtraction, hence the extra 1: the caller that takes
    // it to 0 deletes the request.
    if (m_RefCount.fetch_sub(1) - 1 <= 0)
        delete this;
}

namespace
{
Mutex& PendingReleaseMutex()
{
    static Mutex* mutex = new Mutex();
    return *mutex;
}
std::vector<WWW*> g_PendingReleases;
}

void WWW::ReleaseFromAnyThread()
{
    if (Thread::CurrentThreadIsMainThread())
    {
        Release();
        return;
    }
    Mutex::AutoLock lock(PendingReleaseMutex());
    // The count is not lowered yet, so the queued pointer stays valid until PumpWebRequests
    // releases it.
    g_PendingReleases.push_back(this);
}

void WWW::WaitForStream()
{
    if (m_Stream != nullptr)
        m_Stream->WaitForDecodeThread();
}

bool WWW::IsCached() const
{
    return m_Stream != nullptr ? m_Stream->IsCached() : m_Cached;
}

void WWW::SetThreadPriority(int priority)
{
    // Kept for a stream that does not exist yet; FeedStream applies it when it makes one.
    m_ThreadPriority = priority;
    if (m_Stream != nullptr)
        m_Stream->SetThreadPriority((ThreadPriority)priority);
}

size_t WWW::GetExpectedSize()
{
    const int64_t expected = GetExpectedLength();
    if (expected > 0)
        return (size_t)expected;
    // A container's own claim is a hint as the announced length is: a request never takes more
    // than its largest response, whatever the header says.
    if (m_Stream != nullptr && m_Stream->IsHeaderParsed())
        return (size_t)std::min<uint64_t>(m_Stream->GetCompleteFileSize(), (uint64_t)GetMaxResponseBytes());
    return 0;
}

void WWW::FeedStream(bool last)
{
    // Looks for a container until the answer is final. An invalid header ends the search and a
    // parsed one makes the stream; any other result leaves m_StreamExamined false, so the next
    // call tries again with more bytes.
    if (!m_StreamExamined && GetPartialSize() > 0)
    {
        LockPartialData();
        const uint8_t* data = GetPartialData();
        const size_t size = GetPartialSize();
        WebStreamHeader header;
        // The signature alone decides "no container": a big plain body is looked at once.
        const size_t look = std::min<size_t>(size, 9);
        // The 9 bytes compared are the 8 letters and their terminating NUL. A shorter start is
        // compared as far as it goes, so a body that has only delivered "Qua" still counts as a
        // possible container.
        bool signatureFits = look == 0 || std::memcmp(data, "QuarnWeb", std::min<size_t>(look, 9)) == 0 ||
                             std::memcmp(data, "QuarnRaw", std::min<size_t>(look, 9)) == 0;
        const int result = !signatureFits ? kWebStreamHeaderInvalid
                                          : ParseWebStreamHeader(header, data, data + size);
        UnlockPartialData();
        if (result == kWebStreamHeaderInvalid)
            m_StreamExamined = true;
        else if (result == kWebStreamHeaderParsed)
        {
            m_Stream = new WebStream(m_Cached ? GetUrl() : EngineString(), m_Cached ? m_Version : 0, m_CRC);
            m_Stream->SetThreadPriority((ThreadPriority)m_ThreadPriority);
            m_Stream->Retain();
            m_StreamExamined = true;
        }
    }
    if (m_Stream != nullptr)
    {
        LockPartialData();
        const size_t size = GetPartialSize();
        // With `last` the call is made even without new bytes, since the stream has to learn of
        // the end. m_FedBytes starts at 0, so a new stream first gets the whole body so far: at
        // 100 and then 250 bytes, it is fed 100 from offset 0, then 150 from offset 100.
        if (size > m_FedBytes || last)
            m_Stream->FeedData(GetPartialData() + m_FedBytes, (uint32_t)(size - m_FedBytes), last);
        m_FedBytes = size;
        UnlockPartialData();
    }
}

bool WWW::IsFinishedForWaiters()
{
    // For a container the download's end is not enough: waiters go on when the stream is done.
    if (m_Stream != nullptr)
        return m_Stream->IsDone();
    return IsDone();
}

namespace
{
struct WaitRecord
{
    WWW* request;
    void (*continuation)(Object*, void*);
    Object* object;
    void* userData;
    void (*cleanup)(void*);
};

void PollRequest(Object* object, void* userData);

bool MatchRecord(void* callUserData, void* matchData)
{
    return callUserData == matchData;
}

void PollRequest(Object* object, void* userData)
{
    WaitRecord* record = static_cast<WaitRecord*>(userData);
    if (!record->request->IsFinishedForWaiters())
        return;
    // The continuation runs before the cancel, because the record's cleanup may free userData.
    // Matching on the record cancels this poll alone and leaves other waits of the same object in
    // place. The record must not be used after the cancel.
    record->continuation(object, record->userData);
    GetDelayedCallManager().CancelCalls(PPtr<Object>(object != nullptr ? object->GetInstanceID() : 0), PollRequest, MatchRecord, record);
}

void CleanupRecord(void* userData)
{
    WaitRecord* record = static_cast<WaitRecord*>(userData);
    // Gives back the reference CallWhenDone took, whether the wait ended or the poll was dropped
    // before that.
    record->request->Release();
    if (record->cleanup != nullptr)
        record->cleanup(record->userData);
    delete record;
}
}

void (*WWW::GetPollCallback())(Object*, void*)
{
    return PollRequest;
}

void WWW::CallWhenDone(WWW* request, void (*continuation)(Object*, void*), Object* object, void* userData,
                       void (*cleanup)(void*))
{
    // The poll keeps its own reference, so the caller may release the request while something
    // still waits for it.
    request->Retain();
    WaitRecord* record = new WaitRecord{request, continuation, object, userData, cleanup};
    GetDelayedCallManager().ScheduleCall(PollRequest, PPtr<Object>(object != nullptr ? object->GetInstanceID() : 0), 0.0f, record, -1.0f, CleanupRecord,
                                         DelayedCallManager::kRunDynamicFrameRate |
                                             DelayedCallManager::kWaitForNextFrame);
}

// ---------------------------------------------------------------------------------------------
// Limits and local files

namespace
{
WebRequestLimits g_Limits;
double (*g_RequestClock)() = &GetMonotonicSeconds;
}

void SetWebRequestLimits(const WebRequestLimits& limits)
{
    g_Limits = limits;
}

const WebRequestLimits& GetWebRequestLimits()
{
    return g_Limits;
}

void SetWebRequestClockForTesting(double (*clock)())
{
    g_RequestClock = clock != nullptr ? clock : &GetMonotonicSeconds;
}

bool IsAllowedRequestURL(const EngineString& url)
{
    // Blanks and control bytes before the scheme do not hide it.
    size_t start = 0;
    while (start < url.size() && (unsigned char)url[start] <= 0x20)
        ++start;
    // The scheme is compared without regard to case; a URL too short to hold "file:" cannot be a
    // file URL.
    if (url.size() - start < 5 || ToLower(url.substr(start, 5)) != "file:")
        return true;
    if (start != 0)
        return false;
    // file:///path or file://localhost/path, percent escapes decoded; no query or fragment.
    EngineString rest = url.substr(5);
    if (rest.compare(0, 2, "//") == 0)
    {
        rest = rest.substr(2);
        const size_t slash = rest.find('/');
        const EngineString host = slash == EngineString::npos ? rest : rest.substr(0, slash);
        if (!host.empty() && ToLower(host) != "localhost")
            return false;
        rest = slash == EngineString::npos ? EngineString() : rest.substr(slash);
    }
    // Tested before decoding, so a file name may still contain these characters as "%3F" or "%23".
    if (rest.find_first_of("?#") != EngineString::npos)
        return false;
    const EngineString path = PercentDecode(rest);
    // An embedded NUL would end the C string early, and realpath would then resolve a different
    // path from the one checked here.
    if (path.empty() || path[0] != '/' || path.find('\0') != EngineString::npos)
        return false;
    // Resolves links and ".."; null when the file does not exist, which leads to a refusal. The
    // bundle's path is resolved the same way, so that both are compared in the same form.
    char* real = realpath(path.c_str(), nullptr);
    const std::string bundlePath = GetHostFolder(HostFolder::kBundle);
    char* bundle = bundlePath.empty() ? nullptr : realpath(bundlePath.c_str(), nullptr);
    bool inside = false;
    if (real != nullptr && bundle != nullptr)
    {
        const size_t n = std::strlen(bundle);
        // The slash after the prefix matters: with the bundle "/apps/Game", "/apps/Game2/x" also
        // starts with its path but is outside. The bundle folder itself is refused as well.
        inside = std::strncmp(real, bundle, n) == 0 && real[n] == '/';
    }
    std::free(real);
    std::free(bundle);
    return inside;
}

// ---------------------------------------------------------------------------------------------
// The platform request over the host's URL connection

class iPhoneWWW : public WWW, public HostURLConnectionDelegate
{
public:
    iPhoneWWW(const char* url, const uint8_t* postData, int postLength, const HeaderMap& headers, bool cached,
              int version, uint32_t crc)
        : WWW(cached, version, crc), m_Connection(nullptr), m_StartTime(g_RequestClock()), m_ETA(0),
          m_UploadProgress(0), m_ExpectedLength(0), m_MaxResponseBytes(0), m_ReserveBytes(0), m_Done(false),
          m_Responded(false), m_ShouldAbort(false)
    {
        HostURLRequest request;
        request.url = url != nullptr ? url : "";
        EngineString stripped, user, password;
        // Taken off first, so that the URL kept in m_URL, returned by GetUrl and given to a cached
        // stream, is the one without user and password.
        if (ExtractURLCredentials(request.url.c_str(), stripped, user, password))
        {
            request.url = stripped.c_str();
            request.user = user.c_str();
            request.password = password.c_str();
        }
        m_URL = request.url.c_str();
        m_Error = ValidateRequestHeaders(headers);
        if (m_Error.empty() && !IsAllowedRequestURL(m_URL))
            m_Error = "A file URL may only name a file of the application's bundle";
        // The constructor cannot return a failure, so a refused request is an object that is
        // already done, with its error set and no connection.
        if (!m_Error.empty())
        {
            // Refused before anything is sent.
            m_Done = true;
            return;
        }
        for (const auto& header : headers)
            request.headers.emplace_back(header.first.c_str(), header.second.c_str());
        // A null body or a length below 1 leaves the request's default method and body in place.
        if (postData != nullptr && postLength >= 1)
        {
            request.method = "POST";
            request.body.assign(postData, postData + postLength);
        }
        const WebRequestLimits& limits = GetWebRequestLimits();
        // Seconds become milliseconds, 30.0 giving 30000; a negative setting counts as 0.
        request.connectTimeoutMilliseconds = (long)std::min(std::max(0.0, limits.connectSeconds) * 1000.0, (double)LONG_MAX);
        request.lowSpeedBytesPerSecond = std::max(0, limits.lowSpeedBytesPerSecond);
        request.lowSpeedSeconds = std::max(0, limits.lowSpeedSeconds);
        request.timeoutMilliseconds = (long)std::min(std::max(0.0, limits.requestSeconds) * 1000.0, (double)LONG_MAX);
        // A setting of 0 or less means no limit. It is kept here as the largest int64, so the
        // comparisons below need no special case, while the connection is given 0.
        m_MaxResponseBytes = limits.maxResponseBytes > 0 ? limits.maxResponseBytes : std::numeric_limits<int64_t>::max();
        m_ReserveBytes = std::max<int64_t>(0, limits.reserveBytes);
        request.maxResponseBytes = limits.maxResponseBytes > 0 ? limits.maxResponseBytes : 0;
        // Comes last because the connection gets this object as its delegate, and the callbacks
        // read the bounds set above.
        m_Connection = StartHostURLConnection(request, this);
    }

    // The connection goes before the members are destroyed, since its callbacks write to them.
    ~iPhoneWWW() override { DestroyHostURLConnection(m_Connection); }

    // The same buffer as the partial data. Appending can move it, so the pointer holds only until
    // more bytes arrive.
    const uint8_t* GetData() override { return m_Data.data(); }
    const uint8_t* GetPartialData() override { return m_Data.data(); }
    size_t GetSize() override { return m_Data.size(); }
    size_t GetPartialSize() override { return m_Data.size(); }
    double GetETA() override { return m_Done ? 0 : m_ETA; }
    void Cancel() override
    {
        // A finished request keeps its result and its error.
        if (m_Done)
            return;
        // A cancelled request ends, so whoever waits for it goes on.
        m_ShouldAbort = true;
        CancelHostURLConnection(m_Connection);
        m_Error = "Cancelled";
        m_Done = true;
        // Waiters of a container follow the stream, so it too has to be told that nothing more
        // comes.
        FeedStream(true);
    }
    float GetProgress() override
    {
        // The announced length is a hint: more than it announced is still at most all of it.
        return m_ExpectedLength == 0 ? 0.0f : std::min(1.0f, (float)m_Data.size() / (float)m_ExpectedLength);
    }
    float GetUploadProgress() override { return m_Responded ? 1.0f : (float)m_UploadProgress; }
    EngineString GetError() override { return m_Error; }
    EngineString GetUrl() override { return m_URL; }
    EngineString GetResponseHeaders() override { return m_ResponseHeaders; }
    bool IsDone() override { return m_Done; }

    // Connection callbacks (main thread).
    void DidReceiveResponse(const HostURLResponse& response) override
    {
        if (m_Done)
            return;
        // A hint only: whatever a server announces, the progress and the buffer stay sane.
        m_ExpectedLength = response.expectedLength > 0 ? std::min(response.expectedLength, m_MaxResponseBytes) : 0;
        // Tests the announced value itself, because m_ExpectedLength is already cut to the limit.
        // With a limit of 128 MiB, an announced 200 MiB ends the request before any of the body is
        // stored.
        if (response.expectedLength > m_MaxResponseBytes)
        {
            m_Responded = true;
            m_ResponseHeaders = response.headers.c_str();
            Fail(HostURLResponseTooLargeText(m_MaxResponseBytes).c_str());
            return;
        }
        if (response.isHTTP)
        {
            m_ResponseHeaders = response.headers.c_str();
            // Any status outside 200 to 299 ends the request with an error that starts like "404:
            // ". The headers stay readable, but the body is dropped, as DidReceiveData ignores
            // what comes after m_Done.
            if (response.status < 200 || response.status > 299)
            {
                m_Error = FormatString("%d: ", response.status) + HostHTTPReasonPhrase(response.status);
                m_Done = true;
                CancelHostURLConnection(m_Connection);
            }
        }
        m_Responded = true;
    }
    void DidReceiveData(const uint8_t* bytes, size_t length) override
    {
        if (m_Done)
            return;
        // Checked before the bytes are added, so the buffer never exceeds the limit; a body of
        // exactly that size passes.
        if ((uint64_t)m_Data.size() + length > (uint64_t)m_MaxResponseBytes)
        {
            Fail(HostURLResponseTooLargeText(m_MaxResponseBytes).c_str());
            return;
        }
        LockPartialData();
        try
        {
            // Reserves once, at the first bytes. With a reserve bound of 16 MiB, an announced 100
            // MiB reserves 16 MiB, an announced 5000 bytes reserves 5000, and no announcement
            // reserves 1024.
            if (m_Data.capacity() == 0)
                m_Data.reserve(m_ExpectedLength != 0 ? (size_t)std::min(m_ExpectedLength, std::max<int64_t>(m_ReserveBytes, 1024))
                                                     : 1024);
            m_Data.insert(m_Data.end(), bytes, bytes + length);
        }
        catch (const std::exception&)
        {
            // Unlocked before Fail, which reaches FeedStream, and that takes the same lock.
            UnlockPartialData();
            Fail("Out of memory for the response");
            return;
        }
        UnlockPartialData();
        const double remaining = std::max(0.0, (double)m_ExpectedLength - (double)m_Data.size());
        // The floor of 0.1 seconds keeps the first bytes from giving an endless rate. With 250 of
        // 1000 bytes after 2 seconds the rate is 125 a second, and the remaining 750 bytes give an
        // estimate of 6 seconds.
        const double elapsed = std::max(0.1, g_RequestClock() - m_StartTime);
        m_ETA = remaining / ((double)m_Data.size() / elapsed);
        FeedStream(false);
        if (m_ShouldAbort)
            CancelHostURLConnection(m_Connection);
    }
    void DidSendBodyData(uint64_t written, uint64_t total) override
    {
        m_UploadProgress = (float)(uint32_t)written / (float)(uint32_t)total;
    }
    void DidFail(const std::string& error) override
    {
        // An error already set by Cancel, Fail or a bad status is not overwritten.
        if (m_Done)
            return;
        m_Error = error.c_str();
        m_Done = true;
        FeedStream(true);
    }
    void DidFinishLoading() override
    {
        if (m_Done)
            return;
        // m_Error is left empty, which is how a completed request differs from a refused,
        // cancelled or failed one.
        m_Done = true;
        FeedStream(true);
    }

protected:
    int64_t GetExpectedLength() override { return m_ExpectedLength; }
    int64_t GetMaxResponseBytes() override { return m_MaxResponseBytes; }

private:
    // Ends the request here with `error` (a bound it broke): the connection calls nothing more.
    void Fail(const char* error)
    {
        CancelHostURLConnection(m_Connection);
        m_Error = error;
        m_Done = true;
        FeedStream(true);
    }

    // Null when the constructor refused the request.
    HostURLConnection* m_Connection;
    std::vector<uint8_t> m_Data;
    EngineString m_URL;
    EngineString m_ResponseHeaders;
    EngineString m_Error;
    double m_StartTime;
    double m_ETA;
    double m_UploadProgress;
    // 0 while no length is known; otherwise at most m_MaxResponseBytes.
    int64_t m_ExpectedLength;
    int64_t m_MaxResponseBytes;
    int64_t m_ReserveBytes;
    bool m_Done;
    // Set by the response, also by one that is too large; from then on the upload counts as
    // complete.
    bool m_Responded;
    bool m_ShouldAbort;
};

WWW* WWW::Create(const char* url, const uint8_t* postData, int postLength, const HeaderMap& headers, bool cached,
                 int version, uint32_t crc)
{
    // A refused request comes back as an object too, so callers find the reason through IsDone and
    // GetError and not through a null pointer.
    return new iPhoneWWW(url, postData, postLength, headers, cached, version, crc);
}

void PumpWebRequests()
{
    std::vector<WWW*> releases;
    {
        // The list is swapped out under the lock and released outside it, so other threads can
        // queue more while destructors run. Releasing before the pump means that a request whose
        // last reference was queued gets no further callbacks.
        Mutex::AutoLock lock(PendingReleaseMutex());
        releases.swap(g_PendingReleases);
    }
    for (WWW* request : releases)
        request->Release();
    PumpHostURLConnections();
}

WWW::HeaderMap MakeHeaderMap(const std::vector<EngineString>& flat)
{
    WWW::HeaderMap map;
    // Comparing i + 1 leaves out a name without a value and copes with an empty list: "a", "1",
    // "b" gives only a = 1.
    for (size_t i = 0; i + 1 < flat.size(); i += 2)
        map[flat[i]] = flat[i + 1];
    return map;
}
