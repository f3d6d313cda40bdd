/*
 * Runs real connections and checks what their delegate hears. RunConnection starts one, pumps
 * until no connection is active, then destroys it, while a Recorder keeps the response, body and
 * outcome for the checks. Apart from the file and ftp requests, the peer is a LoopbackServer
 * answering through Route, which runs on the server's thread while the callbacks run on the test's
 * own thread inside the pump. A recorder must outlive its connection, because the connection
 * reports to it until it ends or is cancelled.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <fstream>
#include <thread>

#include <filesystem>
#include "foundation/tests/WaitUntil.h"
#include "platform/host/url/HostURLConnection.h"
#include "platform/host/url/tests/LoopbackServer.h"

namespace
{
// A fresh folder under the system's temporary folder, removed at the end.
struct TempFolder
{
    std::string path;
    TempFolder()
    {
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // string; path stays empty when it fails.
        std::string pattern = (std::filesystem::temp_directory_path() / "quarn-url-XXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern : "";
    }
    ~TempFolder()
    {
        // The overload with an error code keeps a failed removal from throwing out of the
        // destructor.
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

// Keeps what one connection reported. Nothing resets it, so each connection gets a fresh one.
struct Recorder : HostURLConnectionDelegate
{
    HostURLResponse response;
    int responses = 0;
    std::string body;
    std::string error;
    bool finished = false;
    bool failed = false;
    int callbacksAfterEnd = 0;
    bool cancelOnResponse = false;
    HostURLConnection* connection = nullptr;

    void DidReceiveResponse(const HostURLResponse& r) override
    {
        callbacksAfterEnd += finished || failed;
        response = r;
        ++responses;
        // Cancels from inside the callback. The connection then stops counting as active, which
        // ends RunConnection's wait with both finished and failed still false.
        if (cancelOnResponse)
            CancelHostURLConnection(connection);
    }
    void DidReceiveData(const uint8_t* bytes, size_t length) override
    {
        callbacksAfterEnd += finished || failed;
        body.append((const char*)bytes, length);
    }
    void DidFail(const std::string& e) override
    {
        error = e;
        failed = true;
    }
    void DidFinishLoading() override { finished = true; }
};

// Pumps until the connection ended (one that never ends fails the test's checks of its delegate).
void RunConnection(Recorder& recorder, const HostURLRequest& request)
{
    // The handle is stored before the first pump, so a callback that cancels already finds it in
    // the recorder.
    recorder.connection = StartHostURLConnection(request, &recorder);
    // The count covers all connections in the process, so another one still active would prolong
    // this wait.
    WaitUntil([] { return CountActiveHostURLConnections() == 0; }, [] { PumpHostURLConnections(); });
    // Also cancels a connection that is still running after the wait, so it can't call a recorder
    // that has gone out of scope.
    DestroyHostURLConnection(recorder.connection);
}

HostURLRequest Get(const std::string& url)
{
    HostURLRequest request;
    request.url = url;
    return request;
}


// Picks the answer from the target alone, apart from the echo and the authorization check, and
// keeps no state between requests.
LoopbackServer::Response Route(const LoopbackServer::Request& request)
{
    if (request.target == "/hello")
        return LoopbackServer::Answer(200, "OK", "hello", {{"X-Test", "1"}});
    if (request.target == "/missing")
        return LoopbackServer::Answer(404, "Not Found", "gone", {{"X-Why", "none"}});
    if (request.target == "/echo")
        return LoopbackServer::Answer(200, "OK", request.method + ":" + request.body);
    if (request.target.compare(0, 6, "/hop/") == 0 || request.target.compare(0, 4, "/hop") == 0)
    {
        // Skips the five characters of "/hop/", so "/hop/10" gives 10. Each answer redirects to
        // one number lower and 0 lands, so the starting number is the count of redirects followed.
        const int n = std::stoi(request.target.substr(5));
        if (n == 0)
            return LoopbackServer::Answer(200, "OK", "landed");
        return LoopbackServer::Answer(302, "Found", "", {{"Location", "/hop/" + std::to_string(n - 1)}});
    }
    // A prefix match, so the target still matches with its query, as in "/a?q=1".
    if (request.target.compare(0, 2, "/a") == 0)
    {
        // The server stores header names in lower case, so the lookup must use lower case too.
        auto auth = request.headers.find("authorization");
        if (auth == request.headers.end() || auth->second != "Basic dTpw")
            return LoopbackServer::Answer(401, "Unauthorized", "", {{"WWW-Authenticate", "Basic realm=\"t\""}});
        return LoopbackServer::Answer(200, "OK", "secret");
    }
    return LoopbackServer::Answer(500, "Oops", "");
}
}

TEST(HostURLConnection, HttpAnswersReachTheDelegate)
{
    LoopbackServer server(Route);
    Recorder ok;
    RunConnection(ok, Get(server.Base() + "/hello"));
    EXPECT_TRUE(ok.finished);
    EXPECT_EQ(1, ok.responses);
    EXPECT_EQ(200, ok.response.status);
    EXPECT_TRUE(ok.response.isHTTP);
    EXPECT_EQ(5, ok.response.expectedLength);
    EXPECT_NE(std::string::npos, ok.response.headers.find("X-Test: 1\n"));
    EXPECT_EQ("hello", ok.body);

    Recorder post;
    HostURLRequest request = Get(server.Base() + "/echo");
    request.method = "POST";
    request.body = {'a', '=', '1'};
    request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    RunConnection(post, request);
    // The echo joins method and body with a colon, so one string proves that both arrived.
    EXPECT_EQ("POST:a=1", post.body);

    Recorder missing;
    // The body "gone" must not be delivered once the response callback has cancelled, and a
    // cancelled connection reports neither an end nor a failure.
    missing.cancelOnResponse = true;
    RunConnection(missing, Get(server.Base() + "/missing"));
    EXPECT_EQ(404, missing.response.status);
    EXPECT_NE(std::string::npos, missing.response.headers.find("X-Why: none\n"));
    EXPECT_EQ("", missing.body);
    EXPECT_FALSE(missing.finished);
    EXPECT_FALSE(missing.failed);
    EXPECT_STREQ("not found", HostHTTPReasonPhrase(404));
}

TEST(HostURLConnection, CredentialsAnswerTheChallengeAndRedirectsAreBounded)
{
    LoopbackServer server(Route);
    Recorder auth;
    HostURLRequest request = Get(server.Base() + "/a?q=1");
    request.user = "u";
    request.password = "p";
    RunConnection(auth, request);
    EXPECT_EQ("secret", auth.body);
    // A copy of the requests so far: the first goes out without credentials and draws the 401, and
    // a later one answers the challenge with the query intact.
    const std::vector<LoopbackServer::Request> seen = server.Requests();
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ("/a?q=1", seen.back().target);
    EXPECT_EQ(0u, seen.front().headers.count("authorization"));

    Recorder ten;
    // Ten redirects, from /hop/10 down to /hop/0, are just within the limit; starting at 11 needs
    // one more and fails.
    RunConnection(ten, Get(server.Base() + "/hop/10"));
    EXPECT_EQ("landed", ten.body);
    Recorder eleven;
    RunConnection(eleven, Get(server.Base() + "/hop/11"));
    EXPECT_TRUE(eleven.failed);
    EXPECT_FALSE(eleven.error.empty());
}

TEST(HostURLConnection, FileUrlsAndOtherSchemes)
{
    TempFolder folder;
    const std::string path = folder.path + "/f.txt";
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // request reads it.
    std::ofstream(path) << "file body";
    Recorder file;
    RunConnection(file, Get("file://" + path));
    EXPECT_TRUE(file.finished);
    EXPECT_EQ(200, file.response.status);
    EXPECT_FALSE(file.response.isHTTP);
    EXPECT_EQ("", file.response.headers);
    EXPECT_EQ("file body", file.body);

    Recorder ftp;
    RunConnection(ftp, Get("ftp://127.0.0.1:1/x"));
    EXPECT_TRUE(ftp.failed);
}

TEST(HostURLConnection, TlsPeersAreVerified)
{
    TempFolder folder;
    const std::string dir = folder.path;
    ASSERT_TRUE(MakeTestCertificates(dir));
    LoopbackServer server(Route, dir + "/server.pem", dir + "/server.key");
    Recorder unknown;
    // The CA is not in the system store, so the handshake fails. The server drops that client and
    // goes on to serve the next one.
    RunConnection(unknown, Get(server.Base() + "/hello"));
    EXPECT_TRUE(unknown.failed);
    EXPECT_EQ("", unknown.body);

    SetHostURLCAFile(dir + "/ca.pem");
    Recorder trusted;
    RunConnection(trusted, Get(server.Base() + "/hello"));
    // The CA file is a process-wide setting, so it is put back before later tests run.
    SetHostURLCAFile("");
    EXPECT_TRUE(trusted.finished) << trusted.error;
    EXPECT_EQ("hello", trusted.body);
}

TEST(HostURLConnection, CancelledConnectionsCallNothingMore)
{
    LoopbackServer server(Route);
    Recorder recorder;
    recorder.connection = StartHostURLConnection(Get(server.Base() + "/hello"), &recorder);
    CancelHostURLConnection(recorder.connection);
    // Fifty turns with a millisecond's sleep each give a loopback answer time to arrive, so a
    // connection that was still alive would show up here.
    for (int i = 0; i < 50; ++i)
    {
        PumpHostURLConnections();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(0, recorder.responses);
    EXPECT_FALSE(recorder.finished || recorder.failed);
    EXPECT_EQ(0, CountActiveHostURLConnections());
    DestroyHostURLConnection(recorder.connection);
}

namespace
{
// Throws on the first body bytes; the response and the failure are still recorded by the base.
struct Throwing : Recorder
{
    void DidReceiveData(const uint8_t*, size_t) override { throw std::length_error("vector::reserve"); }
};
}

TEST(HostURLConnection, ADelegatesExceptionAndABodyPastTheBoundFailTheConnection)
{
    LoopbackServer server(Route);
    // The exception stays on our side of libcurl: the connection fails with its text.
    Throwing throwing;
    RunConnection(throwing, Get(server.Base() + "/hello"));
    EXPECT_TRUE(throwing.failed);
    EXPECT_FALSE(throwing.finished);
    EXPECT_EQ("receiving the response failed: vector::reserve", throwing.error);

    // Announced past the bound: refused before the body; a bound the body meets is fine.
    HostURLRequest bounded = Get(server.Base() + "/hello");
    // "hello" is announced as 5 bytes, one past this bound. With 5 below it fits, so the bound
    // itself is allowed.
    bounded.maxResponseBytes = 4;
    Recorder refused;
    RunConnection(refused, bounded);
    EXPECT_TRUE(refused.failed);
    EXPECT_EQ(HostURLResponseTooLargeText(4), refused.error);
    EXPECT_EQ("", refused.body);
    bounded.maxResponseBytes = 5;
    Recorder fits;
    RunConnection(fits, bounded);
    EXPECT_TRUE(fits.finished) << fits.error;
    EXPECT_EQ("hello", fits.body);
}
