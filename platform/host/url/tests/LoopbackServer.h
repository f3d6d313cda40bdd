/*
 * Gives tests a local HTTP or HTTPS peer whose answers they script. The constructor opens the
 * listening socket and starts a thread; Serve accepts clients there, and Handle parses one
 * request, records it, asks the handler and writes the answer. The test's thread shares only the
 * request list, guarded by a mutex, and the atomic quit flag with that running thread.
 * MakeTestCertificates writes the files that the constructor takes to speak TLS.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A scripted HTTP(S) server on 127.0.0.1 and a port the system picks, for tests: one connection
// at a time, every answer closes its connection. It records what it was asked.
class LoopbackServer
{
public:
    struct Request
    {
        std::string method, target, body;
        std::map<std::string, std::string> headers; // names in lower case
    };
    // Handle uses either raw or the other fields: when raw is not empty, status, reason, headers
    // and body are ignored.
    struct Response
    {
        int status = 200;
        std::string reason = "OK";
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // When set, the whole answer as sent (status line, headers, body): any length it announces.
        std::string raw;
        // With raw: one byte every this many milliseconds, until the client leaves.
        int trickleMilliseconds = 0;
    };
    // Called on the server's thread, so anything it shares with the test needs its own
    // synchronization.
    typedef std::function<Response(const Request&)> Handler;

    static Response Raw(const std::string& raw, int trickleMilliseconds = 0)
    {
        Response response;
        response.raw = raw;
        response.trickleMilliseconds = trickleMilliseconds;
        return response;
    }

    // Handle adds Content-Length and Connection itself, so passing them in headers would send them
    // twice.
    static Response Answer(int status, const std::string& reason, const std::string& body,
                           std::vector<std::pair<std::string, std::string>> headers = {})
    {
        Response response;
        response.status = status;
        response.reason = reason;
        response.body = body;
        response.headers = std::move(headers);
        return response;
    }

    // With certificate and key files the server speaks TLS.
    explicit LoopbackServer(Handler handler, const std::string& certificate = "", const std::string& key = "")
        : m_Handler(std::move(handler))
    {
        if (!certificate.empty())
        {
            m_TLS = SSL_CTX_new(TLS_server_method());
            SSL_CTX_use_certificate_chain_file(m_TLS, certificate.c_str());
            SSL_CTX_use_PrivateKey_file(m_TLS, key.c_str(), SSL_FILETYPE_PEM);
        }
        m_Listen = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port; getsockname below reads back which one it
        // was.
        address.sin_port = 0;
        bind(m_Listen, (sockaddr*)&address, sizeof(address));
        listen(m_Listen, 8);
        socklen_t size = sizeof(address);
        getsockname(m_Listen, (sockaddr*)&address, &size);
        m_Port = ntohs(address.sin_port);
        // Started last, because Serve uses the listening socket and the TLS context at once, and
        // the mutex and request list, declared after the thread, already exist by now.
        m_Thread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer()
    {
        // The thread must be joined before the socket is closed and the context freed, as it uses
        // both until it sees the flag.
        m_Quit = true;
        m_Thread.join();
        close(m_Listen);
        if (m_TLS)
            SSL_CTX_free(m_TLS);
    }

    int Port() const { return m_Port; }
    // Has no trailing slash, so callers append a target such as "/hello".
    std::string Base() const { return std::string(m_TLS ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port); }
    // Returns a copy taken under the lock, which stays valid while the server goes on recording.
    std::vector<Request> Requests()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Requests;
    }

private:
    void Serve()
    {
        while (!m_Quit)
        {
            pollfd p = {m_Listen, POLLIN, 0};
            // Wakes at least every 20 ms without a client, so the loop notices m_Quit soon and the
            // destructor does not hang in accept.
            if (poll(&p, 1, 20) <= 0)
                continue;
            const int fd = accept(m_Listen, nullptr, nullptr);
            if (fd < 0)
                continue;
            // A hang guard only: a client a loaded machine is slow to serve still gets its answer.
            timeval timeout = {60, 0};
            // Set before the TLS handshake, so it bounds those reads too. One silent client would
            // otherwise hold up the only serving thread, and with it the destructor's join.
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
            SSL* ssl = nullptr;
            if (m_TLS)
            {
                ssl = SSL_new(m_TLS);
                SSL_set_fd(ssl, fd);
                // A client that rejects the certificate ends up here; only its connection is
                // dropped and the server keeps listening.
                if (SSL_accept(ssl) <= 0)
                {
                    SSL_free(ssl);
                    close(fd);
                    continue;
                }
            }
            Handle(fd, ssl);
            if (ssl)
            {
                // Tells the client that the TLS stream ended in order, so it has to come before
                // the free and the close.
                SSL_shutdown(ssl);
                SSL_free(ssl);
            }
            close(fd);
        }
    }

    // Zero or less means the end, an error or the receive timeout; callers treat them alike and
    // stop reading.
    int Read(int fd, SSL* ssl, char* buffer, int size) { return ssl ? SSL_read(ssl, buffer, size) : (int)read(fd, buffer, size); }
    void Write(int fd, SSL* ssl, const std::string& text)
    {
        size_t done = 0;
        // One call may take only part of the text, so the loop goes on from what was accepted. It
        // gives up quietly when the client is gone.
        while (done < text.size())
        {
            const int n = ssl ? SSL_write(ssl, text.data() + done, (int)(text.size() - done))
                              : (int)send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return;
            done += (size_t)n;
        }
    }

    void Handle(int fd, SSL* ssl)
    {
        std::string data;
        char buffer[65536];
        size_t headerEnd;
        // Searches all the data so far, so a blank line split across two reads is still found.
        while ((headerEnd = data.find("\r\n\r\n")) == std::string::npos)
        {
            const int n = Read(fd, ssl, buffer, sizeof(buffer));
            if (n <= 0)
                return;
            data.append(buffer, (size_t)n);
        }
        Request request;
        const std::string head = data.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        request.method = first.substr(0, first.find(' '));
        // Takes what lies between the first and the last space: in "GET /a?q=1 HTTP/1.1" they are
        // at 3 and 10, which gives the 6 characters "/a?q=1".
        request.target = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
        size_t at = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (at < head.size())
        {
            size_t end = head.find("\r\n", at);
            // The last header line has no line break in head, so it runs to the end; the step past
            // it then leaves the loop.
            if (end == std::string::npos)
                end = head.size();
            const std::string line = head.substr(at, end - at);
            const size_t colon = line.find(':');
            if (colon != std::string::npos)
            {
                std::string name = line.substr(0, colon);
                for (char& c : name)
                    c = (char)tolower((unsigned char)c);
                size_t v = colon + 1;
                while (v < line.size() && line[v] == ' ')
                    ++v;
                // A repeated header replaces the earlier value.
                request.headers[name] = line.substr(v);
            }
            at = end + 2;
        }
        // The reads above may already have taken some or all of the body, so only the rest is read
        // below.
        request.body = data.substr(headerEnd + 4);
        const size_t length = request.headers.count("content-length") ? std::stoul(request.headers["content-length"]) : 0;
        while (request.body.size() < length)
        {
            const int n = Read(fd, ssl, buffer, sizeof(buffer));
            if (n <= 0)
                break;
            request.body.append(buffer, (size_t)n);
        }
        {
            // Recorded before the handler runs, so a request is listed by the time its client sees
            // the answer. The inner block frees the lock first, so the handler itself may call
            // Requests.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Requests.push_back(request);
        }
        const Response response = m_Handler(request);
        if (!response.raw.empty())
        {
            if (response.trickleMilliseconds <= 0)
            {
                Write(fd, ssl, response.raw);
                return;
            }
            for (char c : response.raw)
            {
                // MSG_NOSIGNAL: a client that gave up must not end the test with SIGPIPE.
                if (m_Quit || send(fd, &c, 1, MSG_NOSIGNAL) != 1)
                    return;
                // Sleeps in slices of 10 ms to notice m_Quit quickly, which rounds the delay up:
                // 25 becomes 30 ms.
                for (int waited = 0; waited < response.trickleMilliseconds && !m_Quit; waited += 10)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return;
        }
        std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
        for (const auto& header : response.headers)
            out += header.first + ": " + header.second + "\r\n";
        // The length is counted from the body, so "hello" announces 5; an answer that announces
        // something else needs raw.
        out += "Content-Length: " + std::to_string(response.body.size()) + "\r\nConnection: close\r\n\r\n";
        out += response.body;
        Write(fd, ssl, out);
    }

    Handler m_Handler;
    // Null means plain HTTP; it also decides the scheme in Base.
    SSL_CTX* m_TLS = nullptr;
    int m_Listen = -1;
    int m_Port = 0;
    std::atomic<bool> m_Quit{false};
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::vector<Request> m_Requests;
};

// A CA and a server certificate for 127.0.0.1 made by the openssl program into `folder`
// (ca.pem, server.pem, server.key). False when the program failed.
inline bool MakeTestCertificates(const std::string& folder)
{
    // The quotes let the folder's path contain spaces; it must not contain a single quote itself.
    const std::string q = "'" + folder + "'";
    const std::string commands =
        "cd " + q + " && "
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout ca.key -out ca.pem "
        "-days 2 -subj /CN=QuarnTestCA -addext basicConstraints=critical,CA:TRUE >/dev/null 2>&1 && "
        "openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -keyout server.key -out server.csr "
        "-subj /CN=127.0.0.1 >/dev/null 2>&1 && "
        "printf 'subjectAltName=IP:127.0.0.1\\n' > ext.cnf && "
        "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem -days 2 "
        "-extfile ext.cnf >/dev/null 2>&1";
    return system(commands.c_str()) == 0;
}
