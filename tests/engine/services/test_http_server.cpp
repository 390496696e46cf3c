/*
 * Serves canned answers over loopback so that tests control when and how much of a response
 * arrives. One thread accepts connections and gives each its own thread, which reads a request,
 * looks up the route by path, sends the answer and closes. The routes, hit counts, connection list
 * and the stop and release flags are shared under one mutex. Held answers sleep on a condition
 * variable until release() or the destructor wakes them.
 */
#include "test_http_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

namespace svctest {
namespace {

// send may take only part of the data: if 4 of 10 bytes go out, the loop continues with the other
// 6. MSG_NOSIGNAL turns a client that hung up into an error return instead of a SIGPIPE that would
// end the test process.
bool sendAll(int fd, const char* data, size_t n) {
    while (n > 0) {
        const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
        if (w <= 0) return false;
        data += w;
        n -= size_t(w);
    }
    return true;
}

int bindLoopback(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname then reads back which one it was.
    addr.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) throw std::runtime_error("bind");
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

} // namespace

int closedPort() {
    int port = 0;
    const int fd = bindLoopback(port);
    ::close(fd);
    return port;
}

TestHttpServer::TestHttpServer() {
    listenFd_ = bindLoopback(port_);
    if (::listen(listenFd_, 16) != 0) throw std::runtime_error("listen");
    acceptThread_ = std::thread([this] { acceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    released_.notify_all();
    // The accept thread is joined first, so connections_ can no longer grow while it is walked.
    // The mutex must not be held here, because the threads being joined take it.
    acceptThread_.join();
    for (auto& t : connections_) t.join();
    ::close(listenFd_);
}

void TestHttpServer::route(const std::string& path, Route r) {
    std::lock_guard lock(mutex_);
    routes_[path] = std::move(r);
}

std::string TestHttpServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

void TestHttpServer::release() {
    {
        std::lock_guard lock(mutex_);
        // The flag is never cleared, so answers that reach a hold after release() go straight
        // through.
        releasedFlag_ = true;
    }
    released_.notify_all();
}

int TestHttpServer::hits(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
}

void TestHttpServer::acceptLoop() {
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stop_) return;
        }
        pollfd p{listenFd_, POLLIN, 0};
        // The 10 ms limit brings the loop back to check stop_ even when no client connects.
        if (::poll(&p, 1, 10) <= 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        connections_.emplace_back([this, fd] { serve(fd); });
    }
}

bool TestHttpServer::waitHeld() {
    std::unique_lock lock(mutex_);
    released_.wait(lock, [&] { return releasedFlag_ || stop_; });
    // False means the server is shutting down, and the caller gives up the rest of its answer.
    return !stop_;
}

void TestHttpServer::serve(int fd) {
    std::string request;
    char buf[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0) continue;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, size_t(n));
    }
    std::string path;
    // For "GET /a HTTP/1.1" the second space is at 6, so 2 characters from position 4 give "/a".
    // Other methods leave the path empty.
    if (request.starts_with("GET ")) path = request.substr(4, request.find(' ', 4) - 4);
    Route r;
    bool found = false;
    {
        std::lock_guard lock(mutex_);
        ++hits_[path];
        if (auto it = routes_.find(path); it != routes_.end()) {
            // Copied so that the mutex is free during sending and holding.
            r = it->second;
            found = true;
        }
    }
    if (!found) {
        r.status = 404;
        r.body = "not found";
    }
    if (r.holdBeforeHeaders && !waitHeld()) {
        ::close(fd);
        return;
    }
    std::string head;
    if (!r.raw) {
        head = "HTTP/1.1 " + std::to_string(r.status) + " X\r\nConnection: close\r\n" + r.extraHeaders;
        if (r.sendLength) head += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
        head += "\r\n";
    }
    bool ok = sendAll(fd, head.data(), head.size());
    // With a 10-byte body and holdAfter 4, 4 bytes go now and 6 after release(). The default
    // SIZE_MAX sends everything at once.
    const size_t first = std::min(r.holdAfter, r.body.size());
    if (ok) ok = sendAll(fd, r.body.data(), first);
    if (ok && first < r.body.size()) {
        if (waitHeld()) sendAll(fd, r.body.data() + first, r.body.size() - first);
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
}

} // namespace svctest
