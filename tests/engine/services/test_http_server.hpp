#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for the tests: fixed answers by path, each connection on its own
// thread. A route can hold its body part-way until release(), so progress and time-outs are tested
// without guessing at network speed.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace svctest {

class TestHttpServer {
public:
    struct Route {
        int status = 200;
        std::string body;
        bool sendLength = true;         // false: no Content-Length, the body ends when the connection closes
        size_t holdAfter = SIZE_MAX;    // send this many body bytes, then wait for release()
        bool holdBeforeHeaders = false; // send nothing at all until release()
        std::string extraHeaders;       // "Location: ...\r\n"
        bool raw = false;               // send the body alone: no status line, no headers
    };

    TestHttpServer();
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    void route(const std::string& path, Route r);
    std::string url(std::string_view path) const;
    int port() const { return port_; }
    // Lets every held answer go on.
    void release();
    int hits(const std::string& path) const;

private:
    void acceptLoop();
    void serve(int fd);
    bool waitHeld();

    int listenFd_ = -1;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool releasedFlag_ = false;
    bool stop_ = false;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> hits_;
    std::thread acceptThread_;
    std::vector<std::thread> connections_;
};

// A port nothing listens on (bound, then closed).
int closedPort();

} // namespace svctest
