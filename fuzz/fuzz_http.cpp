// The HTTP client reading a hostile server's answer. A server on 127.0.0.1 answers every connection
// with the input's bytes (after its first byte) and closes; the client fetches from it as the pack
// delivery does. The process's http_proxy and https_proxy point at the same server, so a redirect to
// any address comes back here too and nothing leaves the machine.
//
// The first byte picks the request: bit 0 writes the body to a file, bit 1 sets a limit of 256 bytes,
// bit 2 sends the answer in pieces of 7 bytes (so the client reads it across several writes).
//
// A finding is a crash or sanitizer report, or a result that breaks the client's promises: a callback
// missing or repeated, a success with an error status or a body of another size than counted, a failure
// without a reason, a partial file left behind, progress going backwards or short of the whole at the
// end, or a time-out although the server closed at once.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/settings.hpp"
#include "engine/services/http_client.hpp"
#include "engine/services/service_config.hpp"
#include "fuzz/fuzz_support.hpp"

using namespace engine;

namespace {

[[noreturn]] void finding(const char* what, const HttpResult& r) {
    std::fprintf(stderr, "fuzz_http: %s (error %s, status %d, bytes %lld: %s)\n", what, httpErrorName(r.error),
                 r.status, static_cast<long long>(r.bytes), r.errorText.c_str());
    std::abort();
}

// One listening socket; each connection gets the current answer, sent whole or in pieces, then closed.
class HostileServer {
public:
    HostileServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd_, 16) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
            std::perror("fuzz_http: cannot listen on 127.0.0.1");
            std::abort();
        }
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { loop(); });
    }
    // The process ends with the fuzzer; the thread is left to it.
    ~HostileServer() { thread_.detach(); }

    int port() const { return port_; }
    void answer(std::string bytes, bool pieces) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(bytes);
        pieces_ = pieces;
    }

private:
    void loop() {
        for (;;) {
            const int c = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            serve(c);
            ::close(c);
        }
    }

    void serve(int c) {
        // Read the request to its blank line first: closing with unread bytes would reset the
        // connection, and the client would never see the answer.
        std::string request;
        char buf[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            pollfd p{c, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) return;
            request.append(buf, size_t(n));
        }
        std::string out;
        bool pieces;
        {
            std::lock_guard lock(mutex_);
            out = answer_;
            pieces = pieces_;
        }
        const size_t step = pieces ? 7 : out.size();
        for (size_t at = 0; at < out.size(); at += step) {
            const size_t n = std::min(step, out.size() - at);
            if (::send(c, out.data() + at, n, MSG_NOSIGNAL) != ssize_t(n)) return;   // the client gave up
        }
        // Nothing unread is left (a GET has no body), so the close is an orderly end, never a reset.
        ::shutdown(c, SHUT_WR);
    }

    int fd_ = -1;
    int port_ = 0;
    std::mutex mutex_;
    std::string answer_;
    bool pieces_ = false;
    std::thread thread_;
};

struct Harness {
    Harness() {
        fuzz::quietLog();
        ServiceConfig::defineSettings();
        const std::string proxy = "http://127.0.0.1:" + std::to_string(server.port());
        ::setenv("http_proxy", proxy.c_str(), 1);
        ::setenv("https_proxy", proxy.c_str(), 1);
        ::setenv("HTTPS_PROXY", proxy.c_str(), 1);
        ::setenv("all_proxy", proxy.c_str(), 1);
        ::setenv("ALL_PROXY", proxy.c_str(), 1);
        ::unsetenv("no_proxy");
        ::unsetenv("NO_PROXY");
        dir = std::filesystem::temp_directory_path() / ("skyramp-fuzz-http-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        url = proxy + "/packs/prefabs_bundle.srpack";
    }
    HostileServer server;
    HttpClient client;
    std::filesystem::path dir;
    std::string url;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness h;
    if (size == 0) return 0;
    const uint8_t flags = data[0];
    h.server.answer(std::string(reinterpret_cast<const char*>(data + 1), size - 1), flags & 4);

    HttpRequest req;
    req.url = h.url;
    const bool toFile = flags & 1;
    if (toFile) req.toFile = h.dir / "download.bin";
    req.maxBytes = (flags & 2) ? 256 : 0;
    req.connectTimeoutSeconds = 5;
    req.timeoutSeconds = 8;

    int calls = 0;
    HttpResult result;
    std::vector<HttpProgress> seen;
    h.client.get(req, [&](const HttpResult& r) {
        ++calls;
        result = r;
    }, [&](const HttpProgress& p) { seen.push_back(p); });
    while (calls == 0) {
        h.client.poll();
        if (calls == 0) std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    h.client.poll();
    if (calls != 1) finding("the result was delivered more than once", result);
    if (h.client.pending() != 0) finding("a delivered request is still pending", result);

    if (result.ok()) {
        if (result.status < 200 || result.status >= 300) finding("a success with a status other than 2xx", result);
        if (!result.errorText.empty()) finding("a success with an error text", result);
        if (req.maxBytes > 0 && result.bytes > req.maxBytes) finding("a success over the size limit", result);
        if (!toFile && int64_t(result.body.size()) != result.bytes) finding("the body is not the size counted", result);
        if (!seen.empty() && (seen.back().received != result.bytes || seen.back().total != result.bytes))
            finding("the last progress of a success is not the whole body", result);
    } else {
        if (result.error == HttpError::None || result.errorText.empty()) finding("a failure without a reason", result);
        if (result.error == HttpError::Cancelled) finding("a request nobody cancelled reads cancelled", result);
        if (result.error == HttpError::Timeout) finding("timed out although the server closed at once", result);
        if (result.error == HttpError::InvalidUrl && (result.status < 300 || result.status >= 400))
            finding("an answer that is no redirect is called an address elsewhere", result);
    }
    for (size_t i = 1; i < seen.size(); ++i)
        if (seen[i].received < seen[i - 1].received) finding("progress went backwards", result);

    if (toFile) {
        std::filesystem::path part = req.toFile;
        part += ".part";
        std::error_code ec;
        if (std::filesystem::exists(part, ec)) finding("a partial download was left behind", result);
        const bool there = std::filesystem::exists(req.toFile, ec);
        if (result.ok()) {
            if (!there || result.file != req.toFile) finding("a successful download is not under its name", result);
            if (int64_t(std::filesystem::file_size(req.toFile, ec)) != result.bytes)
                finding("the downloaded file is not the size counted", result);
        } else if (there) {
            finding("a failed download left a file under its name", result);
        }
        std::filesystem::remove(req.toFile, ec);
    }
    return 0;
}
