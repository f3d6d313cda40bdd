#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "core/DelayedCallManager.h"
#include "core/GameManager.h"
#include "foundation/WebStream.h"
#include "foundation/tests/TempDirectory.h"
#include "foundation/tests/WebContainerBuilder.h"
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

// Pumps until the request (and its stream) is finished; at most 10 s.
void Wait(WWW* request)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!request->IsFinishedForWaiters() && std::chrono::steady_clock::now() < until)
    {
        PumpWebRequests();
        FileStream::UpdateAllStreams();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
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

TEST(WWW, FileUrlsAndRefusedHeaders)
{
    TempDirectory folder;
    const std::string path = std::string(folder.Path().c_str()) + "/f.txt";
    std::ofstream(path) << "file body";
    WWW* file = WWW::Create(("file://" + path).c_str(), nullptr, -1, {}, false, 0, 0);
    Wait(file);
    EXPECT_EQ("file body", Body(file));
    EXPECT_EQ("", file->GetResponseHeaders());
    EXPECT_EQ("", file->GetError());
    file->Release();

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
double g_Now = 0.0;
double TestClock()
{
    return g_Now;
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
    time->SetClock(&TestClock);
    time->ResetTime();

    const std::vector<webtest::PackedFile> files = {{"mainData", webtest::Filler(200000, 4)}};
    g_Container = webtest::BuildContainer(files);
    LoopbackServer server(Route);
    WWW* request = WWW::Create((server.Base() + "/web.unity3d").c_str(), nullptr, -1, {}, false, 0,
                               webtest::FilesCrc(files));
    WWW::CallWhenDone(request, Continue, time.get(), request, Cleanup);
    for (int frame = 0; frame < 5000 && g_Continued == 0; ++frame)
    {
        g_Now += 1.0 / 60.0;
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
