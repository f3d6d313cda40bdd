#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include "core/DelayedCallManager.h"
#include "core/GameManager.h"
#include "foundation/StringUtils.h"
#include "foundation/WebStream.h"
#include "foundation/tests/TempDirectory.h"
#include "foundation/tests/WaitUntil.h"
#include "foundation/tests/WebContainerBuilder.h"
#include "platform/host/HostFolders.h"
#include "platform/host/url/tests/LoopbackServer.h"
#include "player/PlayerLoop.h"
#include "player/TimeManager.h"
#include "player/WWW.h"
#include "player/tests/PlayerTestHelpers.h"

namespace
{

std::string g_Container;

LoopbackServer::Response Route(const LoopbackServer::Request& request)
{
    if (request.target == "/echo")
        return LoopbackServer::Answer(200, "OK", request.method + ":" + request.body);
    if (request.target == "/missing")
        return LoopbackServer::Answer(404, "Not Found", "no such page", {{"X-Why", "none"}});
    if (request.target == "/web.unity3d")
        return LoopbackServer::Answer(200, "OK", g_Container);
    if (request.target.compare(0, 2, "/a") == 0)
    {
        auto auth = request.headers.find("authorization");
        if (auth == request.headers.end() || auth->second != "Basic dTpw")
            return LoopbackServer::Answer(401, "Unauthorized", "", {{"WWW-Authenticate", "Basic realm=\"t\""}});
        return LoopbackServer::Answer(200, "OK", "secret");
    }
    return LoopbackServer::Answer(500, "Oops", "");
}

// Pumps until the request (and its stream) is finished. The wait's 60 s lie far past any
// request's own limits (the longest any test sets is 1.5 s), so that a request a loaded machine is
// slow to end is not cut short: one that never ends fails the test's IsDone check.
void Wait(WWW* request)
{
    WaitUntil([request] { return request->IsFinishedForWaiters(); }, [] {
        PumpWebRequests();
        FileStream::UpdateAllStreams();
    });
}

// Waits until one of the sockets' non-blocking connects has completed (60 s at most: a hang guard).
bool OneConnected(const std::vector<int>& sockets)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until)
    {
        std::vector<pollfd> polled;
        for (int s : sockets)
            polled.push_back({s, POLLOUT, 0});
        if (poll(polled.data(), polled.size(), 100) <= 0)
            continue;
        for (const pollfd& p : polled)
        {
            int error = -1;
            socklen_t size = sizeof(error);
            if ((p.revents & POLLOUT) != 0 && getsockopt(p.fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
                return true;
        }
    }
    return false;
}

std::string Body(WWW* request)
{
    return std::string((const char*)request->GetData(), request->GetSize());
}
}

TEST(WWW, RequestsGetTheirAnswers)
{
    LoopbackServer server(Route);
    const std::string base = server.Base();

    // A zero-length body is a GET.
    const uint8_t nothing = 0;
    WWW* empty = WWW::Create((base + "/echo").c_str(), &nothing, 0, {}, false, 0, 0);
    Wait(empty);
    EXPECT_EQ("GET:", Body(empty));
    EXPECT_EQ("", empty->GetError());
    EXPECT_EQ(1.0f, empty->GetUploadProgress());
    EXPECT_EQ(0.0, empty->GetETA());
    empty->Release();

    const std::string form = "a=1";
    WWW* post = WWW::Create((base + "/echo").c_str(), (const uint8_t*)form.data(), 3,
                            {{"Content-Type", "application/x-www-form-urlencoded"}}, false, 0, 0);
    Wait(post);
    EXPECT_EQ("POST:a=1", Body(post));
    EXPECT_EQ("application/x-www-form-urlencoded", server.Requests().back().headers["content-type"]);
    post->Release();

    WWW* missing = WWW::Create((base + "/missing").c_str(), nullptr, -1, {}, false, 0, 0);
    Wait(missing);
    EXPECT_TRUE(missing->IsDone());
    EXPECT_EQ("404: not found", missing->GetError());
    EXPECT_NE(EngineString::npos, missing->GetResponseHeaders().find("X-Why: none\n"));
    missing->Release();

    const std::string withCredentials = "http://u:p@127.0.0.1:" + std::to_string(server.Port()) + "/a?q=1";
    WWW* auth = WWW::Create(withCredentials.c_str(), nullptr, -1, {}, false, 0, 0);
    Wait(auth);
    EXPECT_EQ("secret", Body(auth));
    EXPECT_EQ(EngineString::npos, auth->GetUrl().find("u:p"));
    EXPECT_EQ("/a?q=1", server.Requests().back().target);
    auth->Release();
}

TEST(WWW, FileUrlsReadOnlyTheBundleAndHeadersAreChecked)
{
    TempDirectory home;
    const std::string bundle = std::string(home.Path().c_str()) + "/Quarn.app";
    const std::string outside = std::string(home.Path().c_str()) + "/Documents";
    std::filesystem::create_directories(bundle + "/Data");
    std::filesystem::create_directories(outside);
    SetHostFolderOverride(HostFolder::kBundle, bundle);
    std::ofstream(bundle + "/Data/f.txt") << "file body";
    std::ofstream(outside + "/secret.txt") << "not for the web";
    std::filesystem::create_symlink(outside + "/secret.txt", bundle + "/Data/link.txt");

    // The bundle's own file, also through escapes and localhost.
    for (const std::string& url : {"file://" + bundle + "/Data/f.txt", "file://localhost" + bundle + "/Data/%66.txt"})
    {
        WWW* file = WWW::Create(url.c_str(), nullptr, -1, {}, false, 0, 0);
        Wait(file);
        EXPECT_EQ("file body", Body(file)) << url;
        EXPECT_EQ("", file->GetResponseHeaders());
        EXPECT_EQ("", file->GetError());
        file->Release();
    }
    // Anything else is refused before a byte is read: outside the bundle, out of it by "..", by a
    // link or by escapes, another host, a folder, a missing file.
    for (const std::string& url :
         {"file://" + outside + "/secret.txt", "file://" + bundle + "/../Documents/secret.txt",
          "file://" + bundle + "/Data/link.txt", "file://" + bundle + "/%2e%2e/Documents/secret.txt",
          "FILE://" + outside + "/secret.txt", "file://elsewhere" + bundle + "/Data/f.txt", "file://" + bundle,
          "file://" + bundle + "/Data/none.txt", std::string("file:/etc/passwd"), std::string("file:///etc/passwd"),
          " file://" + bundle + "/Data/f.txt"})
    {
        WWW* refused = WWW::Create(url.c_str(), nullptr, -1, {}, false, 0, 0);
        EXPECT_TRUE(refused->IsDone()) << url;
        EXPECT_EQ("A file URL may only name a file of the application's bundle", refused->GetError()) << url;
        EXPECT_EQ(0u, refused->GetSize());
        refused->Release();
    }
    ClearHostFolderOverrides();

    LoopbackServer server(Route);
    for (const auto& header : std::vector<std::pair<EngineString, EngineString>>{
             {"X-A", "1\r\nX-Injected: 1"}, {"Bad Name", "1"}, {"X-B", EngineString("a\0b", 3)}})
    {
        WWW* refused = WWW::Create((server.Base() + "/echo").c_str(), nullptr, -1, {header}, false, 0, 0);
        EXPECT_TRUE(refused->IsDone());
        EXPECT_EQ(EngineString("Invalid request header '") + header.first + "'", refused->GetError());
        refused->Release();
    }
    for (int i = 0; i < 20; ++i)
        PumpWebRequests();
    EXPECT_TRUE(server.Requests().empty());
}

namespace
{
// Limits short enough for a test: a connection that is never taken is given up after a second,
// and a floor on the speed (bytes a second, held for a second) applies only where a test sets one,
// since a loaded machine may hold up the test's own server for that long.
struct ShortLimits
{
    WebRequestLimits saved = GetWebRequestLimits();
    explicit ShortLimits(int64_t maxResponseBytes = WebRequestLimits().maxResponseBytes,
                         double requestSeconds = WebRequestLimits().requestSeconds, int lowSpeedBytesPerSecond = 0)
    {
        WebRequestLimits limits;
        limits.connectSeconds = 1.0;
        limits.lowSpeedBytesPerSecond = lowSpeedBytesPerSecond;
        limits.lowSpeedSeconds = 1;
        limits.requestSeconds = requestSeconds;
        limits.maxResponseBytes = maxResponseBytes;
        SetWebRequestLimits(limits);
    }
    ~ShortLimits() { SetWebRequestLimits(saved); }
};

std::string Announcing(const std::string& length, const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + length + "\r\nConnection: close\r\n\r\n" + body;
}

std::map<std::string, LoopbackServer::Response> g_Hostile;

LoopbackServer::Response HostileRoute(const LoopbackServer::Request& request)
{
    auto found = g_Hostile.find(request.target);
    return found != g_Hostile.end() ? found->second : LoopbackServer::Answer(500, "Oops", "");
}

// The peak resident set of the process so far.
int64_t PeakResidentBytes()
{
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return (int64_t)usage.ru_maxrss * 1024;
}

// The request's own error, else its container stream's.
std::string ErrorOf(WWW* request)
{
    if (!request->GetError().empty() || request->GetStream() == nullptr)
        return request->GetError().c_str();
    return request->GetStream()->GetError().c_str();
}
}

// Every hostile answer ends as a finished request with an error its script can read: no abort, no
// wait without end, whatever length is announced, however slowly it comes, however far its
// container unpacks.
TEST(WWW, HostileResponsesEndWithAnError)
{
    const std::string ten = "0123456789";
    // A 150 KB container whose payload unpacks to 1 GiB of zeros.
    const std::string zeros = webtest::BuildZerosContainer("level0", 1u << 30);
    ASSERT_FALSE(zeros.empty());
    // Payloads of 200 MiB, under the cap, that unpack in full; the first's directory names a file
    // of 1 GiB, the second's level ends at 1 GiB: neither would ever be complete.
    const uint32_t claim = 200u << 20;
    const std::string filePast = webtest::BuildClaimingContainer("level0", 1u << 30, claim, claim);
    const std::string levelPast = webtest::BuildClaimingContainer("level0", 1000, claim, 1u << 30);
    ASSERT_FALSE(filePast.empty());
    ASSERT_FALSE(levelPast.empty());
    g_Hostile = {
        {"/2^31-1", LoopbackServer::Raw(Announcing("2147483647", ten))},
        {"/2^31", LoopbackServer::Raw(Announcing("2147483648", ten))},
        {"/2^32-1", LoopbackServer::Raw(Announcing("4294967295", ten))},
        {"/2^32+5", LoopbackServer::Raw(Announcing("4294967301", ten))},
        {"/short", LoopbackServer::Raw(Announcing("100", ten))},
        {"/unannounced", LoopbackServer::Raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(5000, 'x'))},
        {"/zeros", LoopbackServer::Answer(200, "OK", zeros)},
        {"/zeros-unannounced", LoopbackServer::Raw("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + zeros)},
        {"/file-past-payload", LoopbackServer::Answer(200, "OK", filePast)},
        {"/level-past-payload", LoopbackServer::Answer(200, "OK", levelPast)},
        // 100 bytes a second, for ten seconds.
        {"/drip", LoopbackServer::Raw(Announcing("1000", std::string(1000, 'x')), 10)},
        {"/trickle", LoopbackServer::Raw(Announcing("100", std::string(100, 'x')), 1000)},
        {"/to-file", LoopbackServer::Answer(302, "Found", "", {{"Location", "file:///etc/hostname"}})},
    };
    LoopbackServer server(HostileRoute);
    struct Row
    {
        const char* target;
        int64_t maxResponseBytes;  // 0: the default
        const char* error;         // a part of the error text (the request's, else its stream's)
        int64_t expected;          // GetExpectedSize after the end
        double requestSeconds = 0; // the whole request's bound; 0: the default
        // 0: no floor. Only the trickle has one: a floor of 1 s would end any other row whose
        // server a loaded machine held up that long.
        int lowSpeedBytesPerSecond = 0;
    };
    const std::string tooLarge = "larger than the 134217728 bytes a request may receive";
    const Row rows[] = {
        // Past the largest response: refused at the announcement, before the body is read.
        {"/2^31-1", 0, tooLarge.c_str(), 0},
        {"/2^31", 0, tooLarge.c_str(), 0},
        {"/2^32-1", 0, tooLarge.c_str(), 0},
        {"/2^32+5", 0, tooLarge.c_str(), 0},
        // Allowed: the announced length is kept as a 64-bit hint, the buffer is not sized by it,
        // and the body that stops short is an error.
        {"/2^31-1", INT64_MAX, "remaining", 2147483647},
        {"/2^31", INT64_MAX, "remaining", 2147483648},
        {"/2^32-1", INT64_MAX, "remaining", 4294967295},
        {"/2^32+5", INT64_MAX, "remaining", 4294967301},
        {"/short", 0, "remaining", 100},
        // Nothing announced: counted as it arrives.
        {"/unannounced", 1000, "larger than the 1000 bytes a request may receive", 0},
        {"/to-file", 0, "file", 0},
        // A payload past what a stream may unpack is refused at its header: nothing of the 1 GiB
        // is decoded or held.
        {"/zeros", 0, "bytes is larger than the 268435456 bytes a web stream may unpack", (int64_t)zeros.size()},
        // A container that announces nothing: its header's claim past the largest response is no
        // expected size past it either.
        {"/zeros-unannounced", 100000, "larger than the 100000 bytes a request may receive", 100000},
        // A directory or a level past the payload: refused as soon as the first block is decoded,
        // or the payload's size is read, not after 200 MiB are held.
        {"/file-past-payload", 0,
         "Invalid Quarn Web File (the file 'level0' ends at byte 1073741843, past the 209715200 bytes of the payload).",
         (int64_t)filePast.size()},
        {"/level-past-payload", 0,
         "Invalid Quarn Web File (the level 0 ends at byte 1073741824, past the 209715200 bytes of the payload).",
         (int64_t)levelPast.size()},
        // Never done, and the low-speed floor off: only the request's deadline ends it. The server
        // drips on until the client has gone.
        {"/drip", 0, "timed out", 1000, 1.5, 0},
        // Last: the one-connection server trickles on until the client has gone.
        {"/trickle", 0, "too slow", 0, 0, 100},
    };
    for (const Row& row : rows)
    {
        ShortLimits limits(row.maxResponseBytes != 0 ? row.maxResponseBytes : WebRequestLimits().maxResponseBytes,
                           row.requestSeconds != 0 ? row.requestSeconds : WebRequestLimits().requestSeconds,
                           row.lowSpeedBytesPerSecond);
        const int64_t peakBefore = PeakResidentBytes();
        const auto start = std::chrono::steady_clock::now();
        WWW* request = WWW::Create((server.Base() + row.target).c_str(), nullptr, -1, {}, false, 0, 0);
        Wait(request);
        request->WaitForStream();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(request->IsDone()) << row.target;
        EXPECT_TRUE(request->IsFinishedForWaiters()) << row.target;
        EXPECT_NE(std::string::npos, ErrorOf(request).find(row.error)) << row.target << ": " << ErrorOf(request);
        // No answer makes the process hold much more than it downloads.
        EXPECT_LT(PeakResidentBytes() - peakBefore, 64 << 20) << row.target;
        if (row.requestSeconds != 0)
        {
            EXPECT_GE(seconds, row.requestSeconds * 0.95) << row.target;
        }
        // A request its deadline ends may end before the server's header has come in: a loaded
        // machine holds up the server's thread, and the drip sends its header at the same 100
        // bytes a second. The announcement is then not known, and none is expected.
        const bool responded = !request->GetResponseHeaders().empty();
        const size_t expected = row.requestSeconds != 0 && !responded ? 0 : (size_t)row.expected;
        EXPECT_EQ(expected, request->GetExpectedSize()) << row.target;
        EXPECT_LE(request->GetProgress(), 1.0f);
        request->Release();
    }
}

// A body longer than its announcement: the connection reads the announced bytes and no more.
TEST(WWW, ABodyPastItsAnnouncementIsCutThere)
{
    g_Hostile = {{"/long", LoopbackServer::Raw(Announcing("5", "helloEXTRA BYTES"))}};
    LoopbackServer server(HostileRoute);
    ShortLimits limits;
    WWW* request = WWW::Create((server.Base() + "/long").c_str(), nullptr, -1, {}, false, 0, 0);
    Wait(request);
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ("hello", Body(request));
    request->Release();
}

// A server that takes no connection (its queue is full) is given up after the connect time.
TEST(WWW, AConnectionThatIsNeverTakenTimesOut)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, bind(listener, (sockaddr*)&address, sizeof(address)));
    ASSERT_EQ(0, listen(listener, 0));
    socklen_t size = sizeof(address);
    getsockname(listener, (sockaddr*)&address, &size);
    // Fill the queue (backlog 0 holds one) so the next SYN goes unanswered: the request starts only
    // once a filler's connection has taken the one place, however long a loaded machine takes.
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i)
    {
        const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(filler, (sockaddr*)&address, sizeof(address));
        fillers.push_back(filler);
    }
    ASSERT_TRUE(OneConnected(fillers));
    ShortLimits limits;
    const auto start = std::chrono::steady_clock::now();
    WWW* request = WWW::Create(("http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/").c_str(),
                               nullptr, -1, {}, false, 0, 0);
    Wait(request);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(request->IsDone());
    // libcurl words it "Connection timeout after 1000 ms" or "... after 1000 ms: Timeout was reached"
    // (the milliseconds it counted): the connect time ended it. The request's own deadline (300 s,
    // past Wait's guard) would say "Operation timed out".
    EXPECT_NE(EngineString::npos, ToLower(request->GetError()).find("timeout")) << request->GetError().c_str();
    EXPECT_GE(seconds, 0.95);
    request->Release();
    for (int filler : fillers)
        close(filler);
    close(listener);
}

TEST(WWW, CancelEndsTheRequest)
{
    LoopbackServer server(Route);
    WWW* request = WWW::Create((server.Base() + "/echo").c_str(), nullptr, -1, {}, false, 0, 0);
    request->Cancel();
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ("Cancelled", request->GetError());
    EXPECT_TRUE(request->IsFinishedForWaiters());
    request->Release();
}

TEST(WWW, ContainerBodyFeedsAWebStream)
{
    const std::vector<webtest::PackedFile> files = {{"mainData", webtest::Filler(150000, 1)},
                                                    {"level0", webtest::Filler(150000, 2)}};
    g_Container = webtest::BuildContainer(files);
    LoopbackServer server(Route);
    WWW* request = WWW::Create((server.Base() + "/web.unity3d").c_str(), nullptr, -1, {}, false, 0,
                               webtest::FilesCrc(files));
    Wait(request);
    ASSERT_NE(nullptr, request->GetStream());
    EXPECT_TRUE(request->GetStream()->IsDone());
    // Done needs the levels before streaming only; the rest are counted once the thread ended.
    request->WaitForStream();
    EXPECT_FALSE(request->GetStream()->HasError()) << request->GetStream()->GetError();
    EXPECT_EQ(2, request->GetStream()->GetLevelsComplete());
    EXPECT_EQ(g_Container.size(), request->GetExpectedSize());
    request->Release();
}

namespace
{
double g_WWWNow = 0.0;
double WWWTestClock()
{
    return g_WWWNow;
}
int g_Continued = 0;
int g_Cleaned = 0;
void Continue(Object*, void* userData)
{
    ++g_Continued;
    EXPECT_TRUE(static_cast<WWW*>(userData)->GetStream()->IsDone());
}
void Cleanup(void*)
{
    ++g_Cleaned;
}
}

TEST(WWW, CallWhenDoneResumesOnceTheStreamIsDone)
{
    ManagerFixture<TimeManager> time;
    ManagerFixture<DelayedCallManager> calls;
    SetManagerAt(kTimeManager, time.get());
    SetManagerAt(kDelayedCallManager, calls.get());
    InstallPlayerTimeSource();
    time->SetClock(&WWWTestClock);
    time->ResetTime();

    const std::vector<webtest::PackedFile> files = {{"mainData", webtest::Filler(200000, 4)}};
    g_Container = webtest::BuildContainer(files);
    LoopbackServer server(Route);
    WWW* request = WWW::Create((server.Base() + "/web.unity3d").c_str(), nullptr, -1, {}, false, 0,
                               webtest::FilesCrc(files));
    WWW::CallWhenDone(request, Continue, time.get(), request, Cleanup);
    for (int frame = 0; frame < 5000 && g_Continued == 0; ++frame)
    {
        g_WWWNow += 1.0 / 60.0;
        time->Update();
        PumpWebRequests();
        FileStream::UpdateAllStreams();
        calls->Update(DelayedCallManager::kRunDynamicFrameRate);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(1, g_Continued);
    EXPECT_EQ(1, g_Cleaned);
    EXPECT_EQ(0u, calls->GetCallCount());
    request->Release();
    SetManagerAt(kDelayedCallManager, nullptr);
    SetManagerAt(kTimeManager, nullptr);
}

TEST(WWW, HeaderMapTakesCompletePairsAndTheLastValue)
{
    const WWW::HeaderMap map = MakeHeaderMap({"A", "1", "A", "2", "B"});
    ASSERT_EQ(1u, map.size());
    EXPECT_EQ("2", map.at("A"));
    EXPECT_TRUE(MakeHeaderMap({}).empty());
}
