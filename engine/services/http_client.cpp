/*
 * Downloads addresses with libcurl's multi interface on one worker thread and hands the outcome
 * back on the thread that calls poll(). get() puts a shared Transfer in live and in incoming; the
 * worker takes it from there, runs it alongside others, settles its result in finish() and puts it
 * in finished. poll() then reports progress for live transfers and calls done for finished ones.
 * The mutex guards the lists, atomics carry progress and cancellation, and a finished transfer
 * missing from live is not delivered, which is how cancel() silences it.
 */
#include "engine/services/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/platform/settings.hpp"
#include "engine/services/service_config.hpp"

namespace engine {

const char* httpErrorName(HttpError e) {
    switch (e) {
    case HttpError::None: return "None";
    case HttpError::InvalidUrl: return "InvalidUrl";
    case HttpError::Network: return "Network";
    case HttpError::Timeout: return "Timeout";
    case HttpError::TooLarge: return "TooLarge";
    case HttpError::HttpStatus: return "HttpStatus";
    case HttpError::File: return "File";
    case HttpError::NoSpace: return "NoSpace";
    case HttpError::Cancelled: return "Cancelled";
    }
    return "Unknown";
}

bool HttpClient::isFetchableUrl(std::string_view url, std::string* why) {
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    std::string lower(url.substr(0, std::min<size_t>(url.size(), 8)));
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    size_t hostStart = 0;
    if (lower.starts_with("http://")) hostStart = 7;
    else if (lower.starts_with("https://")) hostStart = 8;
    else return refuse("only http and https addresses are fetched");
    // Unsigned, since UTF-8 bytes above 0x7f would be negative in a signed char and be refused as
    // control characters.
    for (unsigned char c : url)
        if (c <= ' ' || c == 0x7f) return refuse("the address holds spaces or control characters");
    if (hostStart >= url.size() || url[hostStart] == '/' || url[hostStart] == '?' || url[hostStart] == '#')
        return refuse("the address has no host");
    return true;
}

namespace {

// Each client's constructor comes through here, but libcurl's process-wide setup must run once,
// before other curl calls.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// One download, shared by the lists that hold it, so it outlives a cancel while the worker still
// uses it. The result has no lock of its own: it belongs to the worker until the transfer is put
// in finished under the mutex, and to poll() afterwards.
struct Transfer {
    HttpClient::Id id = 0;
    HttpRequest req;
    std::string safeUrl;
    HttpClient::DoneFn done;
    HttpClient::ProgressFn progress;

    // Written by the worker, read by poll().
    std::atomic<int64_t> received{0};
    std::atomic<int64_t> total{-1};
    std::atomic<bool> cancelled{false};

    // Main thread only.
    int64_t reportedReceived = -1, reportedTotal = -2;

    // Worker only.
    CURL* easy = nullptr;
    FILE* out = nullptr;
    std::filesystem::path partFile;
    int writeErrno = 0;
    bool overLimit = false;
    bool headersEnded = false;   // the latest answer's header block reached its blank line
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpResult result;
};
using TransferPtr = std::shared_ptr<Transfer>;

// Returning anything but the byte count makes curl stop with CURLE_WRITE_ERROR; overLimit and
// writeErrno tell finish() which cause it was. With maxBytes 100 and 60 bytes in, a chunk of 50 is
// refused whole, and bytes stays 60.
size_t writeBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    const int64_t now = t->result.bytes + int64_t(n);
    if (t->req.maxBytes > 0 && now > t->req.maxBytes) {
        t->overLimit = true;
        return 0;   // aborts the transfer
    }
    if (t->out) {
        if (std::fwrite(data, 1, n, t->out) != n) {
            t->writeErrno = errno ? errno : EIO;
            return 0;
        }
    } else {
        t->result.body.append(data, n);
    }
    t->result.bytes = now;
    t->received.store(now);
    return n;
}

// curl takes an answer that ends inside its headers for a complete one, status and all (a "404" with
// no blank line after it reads as a success with no body), so the end of the headers is tracked here.
// Each answer (a redirect's, then the one it leads to) starts with its status line; the size known so
// far was the earlier answer's.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
        t->headersEnded = false;
        t->total.store(-1);
    } else if (line == "\r\n" || line == "\n") {
        t->headersEnded = true;
    }
    return size * count;
}

// curl calls this regularly during a transfer, and a nonzero return ends it with
// CURLE_ABORTED_BY_CALLBACK. curl gives 0 for a size it does not know, so total keeps -1 then.
int onProgress(void* user, curl_off_t dltotal, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    if (dltotal > 0) t->total.store(int64_t(dltotal));
    return t->cancelled.load() ? 1 : 0;
}

} // namespace

struct HttpClient::Impl {
    mutable std::mutex mutex;
    std::vector<TransferPtr> incoming;     // queued by get(), taken by the worker
    std::vector<TransferPtr> finished;     // completed by the worker, delivered by poll()
    std::vector<TransferPtr> live;         // everything not yet delivered (main thread)
    bool stop = false;
    Id nextId = 1;

    CURLM* multi = nullptr;
    std::thread worker;

    Impl() {
        globalInit();
        multi = curl_multi_init();
    }

    // The wake-up cuts short a worker asleep in curl_multi_poll(). The join must come before the
    // cleanup, because the worker uses multi until its last finish().
    ~Impl() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        if (worker.joinable()) {
            curl_multi_wakeup(multi);
            worker.join();
        }
        curl_multi_cleanup(multi);
    }

    void wake() {
        if (multi) curl_multi_wakeup(multi);
    }

    // The thread starts with the first accepted request, so a client that is never used has none.
    // get() calls this with the mutex held.
    void ensureWorker() {
        if (!worker.joinable()) worker = std::thread([this] { run(); });
    }

    // False means the file could not be opened: the error is already in the result, and with no
    // handle or open file there is nothing for finish() to release.
    bool start(Transfer& t) {
        if (!t.req.toFile.empty()) {
            std::error_code ec;
            if (t.req.toFile.has_parent_path()) std::filesystem::create_directories(t.req.toFile.parent_path(), ec);
            t.partFile = t.req.toFile;
            t.partFile += ".part";
            t.out = std::fopen(t.partFile.c_str(), "wb");
            if (!t.out) {
                const int e = errno;
                t.result.error = e == ENOSPC ? HttpError::NoSpace : HttpError::File;
                t.result.errorText = "cannot write " + t.partFile.string() + ": " + std::strerror(e);
                return false;
            }
        }
        CURL* c = curl_easy_init();
        t.easy = c;
        curl_easy_setopt(c, CURLOPT_URL, t.req.url.c_str());
        // Keeps curl from using signals for time-outs, which do not mix with threads.
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
        curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);   // an error page never lands in the body or file
        curl_easy_setopt(c, CURLOPT_USERAGENT, "Skyramp/1");
        curl_easy_setopt(c, CURLOPT_ERRORBUFFER, t.errorBuffer);
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeBody);
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
        curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, onProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(t.req.connectTimeoutSeconds * 1000));
        if (t.req.timeoutSeconds > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(t.req.timeoutSeconds * 1000));
        // Refuses a body whose announced size is already too big; writeBody() catches those that
        // announce none.
        if (t.req.maxBytes > 0) curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.req.maxBytes));
        curl_multi_add_handle(multi, c);
        return true;
    }

    // Turns curl's code into the result and releases what start() acquired. The status is read
    // while the handle still exists, and the file is closed before it is renamed, since buffered
    // bytes may fail to reach the disk only at fclose().
    void finish(Transfer& t, CURLcode code) {
        HttpResult& r = t.result;
        long status = 0;
        if (t.easy) curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        r.status = int(status);
        if (t.out) {
            // A failed close changes the outcome only of a download that had succeeded so far; an
            // earlier error is the better explanation and stays.
            if (std::fclose(t.out) != 0 && code == CURLE_OK) {
                t.writeErrno = errno ? errno : EIO;
                code = CURLE_WRITE_ERROR;
            }
            t.out = nullptr;
        }
        const std::string limit = std::to_string(t.req.maxBytes);
        switch (code) {
        case CURLE_OK: break;
        case CURLE_HTTP_RETURNED_ERROR:
            r.error = HttpError::HttpStatus;
            r.errorText = "HTTP " + std::to_string(status) + " from " + t.safeUrl;
            break;
        case CURLE_OPERATION_TIMEDOUT:
            r.error = HttpError::Timeout;
            r.errorText = "timed out fetching " + t.safeUrl + " (" + t.errorBuffer + ")";
            break;
        case CURLE_FILESIZE_EXCEEDED:
            r.error = HttpError::TooLarge;
            r.errorText = t.safeUrl + " is larger than the limit of " + limit + " bytes";
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
            // Also what curl says of an answer with no HTTP status line; only a redirect has a status.
            if (status >= 300 && status < 400) {
                r.error = HttpError::InvalidUrl;
                r.errorText = t.safeUrl + " led to an address that is not http or https";
            } else {
                r.error = HttpError::Network;
                r.errorText = t.safeUrl + " did not answer in HTTP (" + t.errorBuffer + ")";
            }
            break;
        case CURLE_ABORTED_BY_CALLBACK:
            r.error = HttpError::Cancelled;
            r.errorText = "cancelled";
            break;
        case CURLE_WRITE_ERROR:
            if (t.overLimit) {
                r.error = HttpError::TooLarge;
                r.errorText = t.safeUrl + " sent more than the limit of " + limit + " bytes";
            } else {
                r.error = t.writeErrno == ENOSPC ? HttpError::NoSpace : HttpError::File;
                r.errorText = "cannot write " + t.partFile.string() + ": " + std::strerror(t.writeErrno);
            }
            break;
        default:
            r.error = HttpError::Network;
            r.errorText = std::string(t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code)) + " (" + t.safeUrl + ")";
            break;
        }
        // What curl leaves standing besides 2xx is no success either: an unasked-for 101, a redirect
        // without an address to follow.
        const bool success = status >= 200 && status < 300;
        // Applies only where no error has been set yet. A 304 becomes HttpStatus; a 200 whose
        // header block never ended becomes Network.
        if (r.ok() && (!success || !t.headersEnded)) {
            if (!success) {
                r.error = HttpError::HttpStatus;
                r.errorText = "HTTP " + std::to_string(status) + " from " + t.safeUrl;
            } else {
                r.error = HttpError::Network;
                r.errorText = t.safeUrl + " ended its answer inside the headers";
            }
        }
        if (t.easy) {
            curl_multi_remove_handle(multi, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        // Empty for a download kept in memory. The real name appears only by the rename, and a
        // failed rename falls through to the removal of the .part file too.
        if (!t.partFile.empty()) {
            std::error_code ec;
            if (r.ok()) {
                std::filesystem::rename(t.partFile, t.req.toFile, ec);
                if (ec) {
                    r.error = HttpError::File;
                    r.errorText = "cannot move the download to " + t.req.toFile.string() + ": " + ec.message();
                } else {
                    r.file = t.req.toFile;
                }
            }
            if (!r.ok()) std::filesystem::remove(t.partFile, ec);
        }
    }

    // One turn takes new requests, starts them, drops cancelled ones, lets curl work, collects
    // what ended and sleeps until there is more to do. The lock is held only to swap or append
    // lists, so get() and poll() do not wait for the network.
    void run() {
        std::vector<TransferPtr> running;
        for (;;) {
            std::vector<TransferPtr> fresh, done;
            bool quit;
            {
                std::lock_guard lock(mutex);
                quit = stop;
                fresh.swap(incoming);
            }
            if (quit) break;
            for (auto& t : fresh) {
                if (t->cancelled.load()) {
                    t->result.error = HttpError::Cancelled;
                    // Never started, so there is nothing to finish; poll() drops it because
                    // cancel() has already taken it out of live.
                    done.push_back(t);
                } else if (start(*t)) {
                    running.push_back(t);
                } else {
                    done.push_back(t);
                }
            }
            // A cancel is noticed here even while the server sends nothing.
            for (auto it = running.begin(); it != running.end();) {
                if ((*it)->cancelled.load()) {
                    finish(**it, CURLE_ABORTED_BY_CALLBACK);
                    done.push_back(*it);
                    it = running.erase(it);
                } else {
                    ++it;
                }
            }
            int stillRunning = 0;
            curl_multi_perform(multi, &stillRunning);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = std::find_if(running.begin(), running.end(), [&](auto& t) { return t->easy == msg->easy_handle; });
                if (it == running.end()) continue;
                // The code is passed by value: finish() removes the handle, after which msg is no
                // longer valid.
                finish(**it, msg->data.result);
                done.push_back(*it);
                running.erase(it);
            }
            if (!done.empty()) {
                std::lock_guard lock(mutex);
                for (auto& t : done) finished.push_back(t);
            }
            // Sleeps up to 1000 ms when idle and 50 ms with transfers running, or until sockets
            // are ready. A wake-up sent between the list swap and this call is not lost: curl
            // remembers it and returns at once.
            curl_multi_poll(multi, nullptr, 0, running.empty() ? 1000 : 50, nullptr);
        }
        // Closes the files and deletes the .part files of what was still running. These results go
        // nowhere, since no poll() follows.
        for (auto& t : running) {
            finish(*t, CURLE_ABORTED_BY_CALLBACK);
        }
    }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) { ServiceConfig::defineSettings(); }

HttpClient::~HttpClient() = default;

namespace {

// The engine's client and the per-frame poll that delivers its results.
struct HttpService {
    HttpService() {
        hook = Engine::current().addHook(Phase::Animate, [this] { client.poll(); });
    }
    // The hook captures this, so it goes before client is destroyed. tryCurrent() allows for there
    // being no engine any more.
    ~HttpService() {
        if (Engine* e = Engine::tryCurrent()) e->removeHook(hook);
    }
    HttpService(const HttpService&) = delete;
    HttpService& operator=(const HttpService&) = delete;
    HttpClient client;
    int hook = 0;
};

} // namespace

HttpClient& HttpClient::shared() { return Engine::current().service<HttpService>().client; }

// Negative limits are filled in from settings here, so the worker needs no access to them. A
// refused address goes straight to finished without waking the worker, and its callback still
// waits for poll() instead of running inside this call.
HttpClient::Id HttpClient::get(HttpRequest request, DoneFn done, ProgressFn progress) {
    const Settings& s = Settings::current();
    if (request.maxBytes < 0) request.maxBytes = int64_t(s.getNumber("http.maxBytes", 16.0 * 1024 * 1024));
    if (request.connectTimeoutSeconds < 0) request.connectTimeoutSeconds = s.getNumber("http.connectTimeoutSeconds", 10);
    if (request.timeoutSeconds < 0) request.timeoutSeconds = s.getNumber("http.timeoutSeconds", 30);
    if (request.connectTimeoutSeconds <= 0) request.connectTimeoutSeconds = 10;

    auto t = std::make_shared<Transfer>();
    t->safeUrl = redactUrl(request.url);
    t->req = std::move(request);
    t->done = std::move(done);
    t->progress = std::move(progress);

    std::lock_guard lock(impl_->mutex);
    t->id = impl_->nextId++;
    impl_->live.push_back(t);
    std::string why;
    if (!isFetchableUrl(t->req.url, &why)) {
        t->result.error = HttpError::InvalidUrl;
        t->result.errorText = "refused " + t->safeUrl + ": " + why;
        impl_->finished.push_back(t);
        return t->id;
    }
    impl_->incoming.push_back(t);
    impl_->ensureWorker();
    impl_->wake();
    return t->id;
}

// An unknown or delivered id is ignored. Leaving live settles that the result is not delivered;
// the flag tells the worker to stop the transfer and delete its partial file.
void HttpClient::cancel(Id id) {
    std::lock_guard lock(impl_->mutex);
    auto& live = impl_->live;
    auto it = std::find_if(live.begin(), live.end(), [id](auto& t) { return t->id == id; });
    if (it == live.end()) return;
    (*it)->cancelled.store(true);
    (*it)->done = nullptr;
    (*it)->progress = nullptr;
    live.erase(it);
    impl_->wake();
}

// Both lists are taken out first so that callbacks run without the mutex and can call get()
// themselves, which locks it.
void HttpClient::poll() {
    std::vector<TransferPtr> done, live;
    {
        std::lock_guard lock(impl_->mutex);
        done.swap(impl_->finished);
        live = impl_->live;
    }
    for (auto& t : live) {
        if (!t->progress || t->cancelled.load()) continue;
        const int64_t rec = t->received.load(), tot = t->total.load();
        // Only changes are reported. The starting values -1 and -2 match no real pair, so the
        // first poll reports even 0 received of an unknown size.
        if (rec == t->reportedReceived && tot == t->reportedTotal) continue;
        t->reportedReceived = rec;
        t->reportedTotal = tot;
        t->progress(HttpProgress{rec, tot});
    }
    for (auto& t : done) {
        {
            std::lock_guard lock(impl_->mutex);
            auto& l = impl_->live;
            auto it = std::find(l.begin(), l.end(), t);
            if (it == l.end()) continue;   // cancelled meanwhile
            l.erase(it);
        }
        if (t->cancelled.load()) continue;
        if (t->progress && t->result.ok()) {
            const int64_t rec = t->result.bytes;
            // Ends on a full count: 500 bytes of unknown size are reported as 500 of 500, before
            // done runs.
            const int64_t tot = std::max<int64_t>(t->total.load(), rec);
            if (rec != t->reportedReceived || tot != t->reportedTotal) t->progress(HttpProgress{rec, tot});
        }
        // Moved out so it runs once and its captures are freed right after the call.
        if (auto fn = std::move(t->done)) fn(t->result);
    }
}

size_t HttpClient::pending() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->live.size();
}

} // namespace engine
