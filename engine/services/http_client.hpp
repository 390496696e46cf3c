#pragma once
// HTTP(S) GET on a worker thread. Requests are queued from the main thread; progress and results come
// back only through poll(), which the running engine calls once per frame for HttpClient::shared(), so a
// callback never runs on the worker and a frame never waits for the network.
//
// Only http and https addresses are fetched (redirects too). A response over the size limit is cut off
// and reported as TooLarge; only a 2xx answer is a success. Time-outs are the network's own
// (wall clock): a download is not cut short because a headless run steps frames faster than real time.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

enum class HttpError {
    None,
    InvalidUrl,   // not an http(s) address (also a redirect elsewhere)
    Network,      // no connection, reset, bad TLS, name not found
    Timeout,      // connect or total time-out
    TooLarge,     // the body is over the limit
    HttpStatus,   // the final answer is not 2xx (400 or above, 1xx, a redirect with no address)
    File,         // the output file could not be written
    NoSpace,      // the disk is full
    Cancelled,
};
const char* httpErrorName(HttpError e);

struct HttpRequest {
    std::string url;
    // Where the body goes; empty keeps it in memory. Written as "<file>.part" and renamed when complete,
    // so a failed download never leaves a partial file under the real name.
    std::filesystem::path toFile;
    int64_t maxBytes = -1;                // -1: setting http.maxBytes; 0: no limit
    double connectTimeoutSeconds = -1;    // -1: setting http.connectTimeoutSeconds
    double timeoutSeconds = -1;           // -1: setting http.timeoutSeconds; 0: no limit
};

struct HttpProgress {
    int64_t received = 0;
    int64_t total = -1;   // -1 while the size is unknown
    // received / total, or -1 while the size is unknown.
    double fraction() const { return total > 0 ? double(received) / double(total) : -1.0; }
};

struct HttpResult {
    int status = 0;                 // HTTP status; 0 when no answer came
    std::string body;               // when kept in memory
    std::filesystem::path file;     // when written to a file
    int64_t bytes = 0;              // body bytes received
    HttpError error = HttpError::None;
    std::string errorText;          // says what went wrong; addresses in it are redacted
    bool ok() const { return error == HttpError::None; }
};

class HttpClient {
public:
    using Id = uint64_t;
    using DoneFn = std::function<void(const HttpResult&)>;
    using ProgressFn = std::function<void(const HttpProgress&)>;

    HttpClient();
    ~HttpClient();   // stops what is running; no callback runs after this
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The running engine's client, polled at the start of every frame's Animate phase.
    static HttpClient& shared();

    // Starts a GET. `done` runs once from poll(); `progress` runs from poll() when more has arrived. A
    // refused address completes with InvalidUrl at the next poll, like any other failure.
    Id get(HttpRequest request, DoneFn done, ProgressFn progress = {});
    // A cancelled request's callbacks are not called.
    void cancel(Id id);
    // Delivers progress and results on the calling thread.
    void poll();
    // Requests not yet delivered.
    size_t pending() const;

    static bool isFetchableUrl(std::string_view url, std::string* why = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
