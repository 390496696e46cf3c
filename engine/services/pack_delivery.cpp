/*
 * Brings packs to the data folder and opens them without blocking the main thread. retrieve() only
 * queues a request; the Animate hook calls step(), which moves each unfinished request by at most
 * one state through advance(). The usual path is Pending, Retrieving, Available, Loading, Loaded,
 * and a pack already on disk goes from Pending straight to Available. Copying and verifying run in
 * std::async tasks and downloads in HttpClient, and they leave their results in the request's Work
 * for advance() to poll. A failure at any stage goes through fail(), after which step() drops the
 * request so that a later retrieve() starts anew.
 */
#include "engine/services/pack_delivery.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/device.hpp"
#include "engine/platform/settings.hpp"
#include "engine/services/http_client.hpp"
#include "engine/services/service_config.hpp"

namespace engine {

// The return after the switch covers a value outside the enum.
const char* packStatusName(PackStatus s) {
    switch (s) {
    case PackStatus::Pending: return "Pending";
    case PackStatus::Retrieving: return "Retrieving";
    case PackStatus::Available: return "Available";
    case PackStatus::Loading: return "Loading";
    case PackStatus::Loaded: return "Loaded";
    case PackStatus::Failed: return "Failed";
    case PackStatus::WaitingForWifi: return "WaitingForWifi";
    }
    return "Unknown";
}

namespace {

// The result of a copy task; an error of None means the target file is in place under its final
// name.
struct CopyOutcome {
    PackError error = PackError::None;
    std::string text;
};

// Copies `from` to `to` through "<to>.part"; `copied` follows along for the progress bar.
CopyOutcome copyFile(const std::filesystem::path& from, const std::filesystem::path& to, std::atomic<int64_t>& copied,
                     const std::atomic<bool>& cancel) {
    CopyOutcome r;
    auto part = to;
    // The suffix is appended to the file name, so the part file lies in the same folder as the
    // target and the final rename stays within one file system. The target name appears only once
    // the copy is complete, which matters because isDelivered() looks at nothing but its presence.
    part += ".part";
    FILE* in = std::fopen(from.c_str(), "rb");
    if (!in) return {PackError::PackUnavailable, from.string() + ": " + std::strerror(errno)};
    FILE* out = std::fopen(part.c_str(), "wb");
    if (!out) {
        // errno is saved first because fclose may overwrite it.
        const int e = errno;
        std::fclose(in);
        return {e == ENOSPC ? PackError::InsufficientStorage : PackError::InternalError,
                part.string() + ": cannot be written: " + std::strerror(e)};
    }
    std::vector<char> buf(256 * 1024);
    int64_t total = 0;
    for (;;) {
        // Looked at once per 256 KiB block, so a cancelled copy ends after the block in hand.
        if (cancel.load()) {
            r = {PackError::InternalError, "cancelled"};
            break;
        }
        const size_t n = std::fread(buf.data(), 1, buf.size(), in);
        // fread returns 0 both at the end and on an error, and ferror tells them apart. Without it
        // a broken read would pass as a complete, shorter file.
        if (n == 0) {
            if (std::ferror(in)) r = {PackError::InternalError, from.string() + ": read failed"};
            break;
        }
        if (std::fwrite(buf.data(), 1, n, out) != n) {
            const int e = errno;
            r = {e == ENOSPC ? PackError::InsufficientStorage : PackError::InternalError,
                 part.string() + ": " + std::strerror(e)};
            break;
        }
        total += int64_t(n);
        copied.store(total);
    }
    std::fclose(in);
    // Closing writes out what stdio still buffers, so a full disk may show up only here. fclose
    // stands first in the condition so that the file is closed even when the copy has already
    // failed; the earlier error is then kept.
    if (std::fclose(out) != 0 && r.error == PackError::None) {
        const int e = errno;
        r = {e == ENOSPC ? PackError::InsufficientStorage : PackError::InternalError, part.string() + ": " + std::strerror(e)};
    }
    std::error_code ec;
    if (r.error == PackError::None) {
        std::filesystem::rename(part, to, ec);
        if (ec) r = {PackError::InternalError, to.string() + ": " + ec.message()};
    }
    // Covers a failed rename and a cancelled copy as well, so no part file is left behind by a run
    // that got this far.
    if (r.error != PackError::None) std::filesystem::remove(part, ec);
    return r;
}

// Stricter than an entry name: no slash, so the pack stays directly in the packs folder, and at
// most 100 characters, which become at most 112 with ".srpack.part" added. advance() checks this
// before it builds a path or a source from the name.
bool validPackName(const std::string& name) {
    return isSafePackEntryName(name) && name.find('/') == std::string::npos && name != "." && name.size() <= 100;
}

PackError errorOf(const HttpResult& r) {
    switch (r.error) {
    // 404 and 410 mean the server does not have the pack. Any other status, such as 500, counts as
    // a network error.
    case HttpError::HttpStatus: return r.status == 404 || r.status == 410 ? PackError::PackUnavailable : PackError::NetworkError;
    case HttpError::TooLarge: return PackError::DownloadTooLarge;
    case HttpError::NoSpace: return PackError::InsufficientStorage;
    case HttpError::File: return PackError::InternalError;
    case HttpError::InvalidUrl: return PackError::PackUnavailable;
    default: return PackError::NetworkError;
    }
}

// Room for `bytes` more in the folder of `dir` (unknown counts as room).
bool hasRoom(const std::filesystem::path& dir, int64_t bytes) {
    std::error_code ec;
    const auto sp = std::filesystem::space(dir, ec);
    // A negative need is raised to 0, since converted to uint64_t it would become a huge number
    // and never fit.
    return ec || sp.available >= uint64_t(std::max<int64_t>(bytes, 0));
}

} // namespace

// What a request is doing off the main thread.
struct PackRequest::Work {
    // Keeps the message about waiting for a connection to one per request, though the wait is
    // checked again at every step.
    bool waitLogged = false;
    // File source. The copy task writes `copied` and reads `cancel`, so they are declared before the
    // future: it is destroyed first and waits for the task while both still exist.
    std::atomic<int64_t> copied{0};
    // Set by the destructor of PackDelivery and read by the copy task between blocks.
    std::atomic<bool> cancel{false};
    std::future<CopyOutcome> copy;
    // HTTP source.
    HttpClient::Id httpId = 0;
    // total stays -1 until a progress report sets it; advance() shows no progress while it is not
    // positive.
    int64_t received = 0, total = -1;
    bool httpDone = false;
    HttpResult httpResult;
    // The room on disk is checked once, at the first step where the download's size is known.
    bool spaceChecked = false;
    // Verification.
    std::future<PackArchive::Opened> opening;
};

PackDelivery::PackDelivery() {
    ServiceConfig::defineSettings();
    Device::defineSettings();
    http_ = &HttpClient::shared();   // made first, so it outlives this service
    // The hook holds a bare `this`, so the destructor has to remove it.
    hook_ = Engine::current().addHook(Phase::Animate, [this] { step(); });
}

PackDelivery::~PackDelivery() {
    // The engine may already be gone at this point, and then there is no hook left to remove.
    if (Engine* e = Engine::tryCurrent()) e->removeHook(hook_);
    for (auto& r : requests_) {
        if (r->work_->httpId) http_->cancel(r->work_->httpId);
        // Makes a running copy stop at its next block, so waiting for its future does not take as
        // long as the whole copy.
        r->work_->cancel.store(true);
    }
    // Futures of std::async wait for their task as they go.
}

PackDelivery& PackDelivery::current() { return Engine::current().service<PackDelivery>(); }

std::filesystem::path PackDelivery::deliveredPath(std::string_view name) const {
    return ServiceConfig::dataDir() / "packs" / (std::string(name) + ".srpack");
}

// Tells only that a regular file is there. Its contents are checked later, by the opening that
// startOpen() begins.
bool PackDelivery::isDelivered(std::string_view name) const {
    std::error_code ec;
    return std::filesystem::is_regular_file(deliveredPath(name), ec);
}

// Applies from the next startOpen(); an opening already under way has its own copy of the key.
void PackDelivery::setPublicKey(const PackPublicKey& key) { key_ = key; }

// A key set in code wins over the key file. The file is read again at each call, so a changed file
// or setting takes effect at the next opening.
bool PackDelivery::trustedKey(PackPublicKey& key, std::string& err) const {
    if (key_) {
        key = *key_;
        return true;
    }
    const auto file = ServiceConfig::resolve(Settings::current().getString("pack.publicKeyFile", "keys/pack.pub"),
                                             ServiceConfig::installDir());
    return readPublicKeyFile(file, key, err);
}

// Callers asking for the same name share one request. A loaded request stays in the list, so
// asking again returns the same archive without touching the disk. A failed one is passed over,
// which is how a caller retries. The name is not checked here; a bad one fails at the next step.
std::shared_ptr<PackRequest> PackDelivery::retrieve(const std::string& name) {
    for (auto& r : requests_)
        if (r->name_ == name && r->status_ != PackStatus::Failed) return r;
    auto r = std::make_shared<PackRequest>();
    r->name_ = name;
    r->work_ = std::make_shared<PackRequest::Work>();
    requests_.push_back(r);
    return r;
}

// Only records and logs the failure. It does not stop a transfer, so a caller with one running
// must cancel it first, as the disk space check in advance() does.
void PackDelivery::fail(PackRequest& r, PackError e, std::string text) {
    r.status_ = PackStatus::Failed;
    r.error_ = e;
    r.errorText_ = std::move(text);
    Log::warning("pack " + r.name_ + ": " + packErrorName(e) + ": " + r.errorText_);
}

void PackDelivery::step() {
    // Works on a copy of the list, so a retrieve() made meanwhile can append to requests_ without
    // invalidating this loop. Such a request gets its first turn at the next step.
    auto requests = requests_;
    for (auto& r : requests)
        if (!r->isDone()) advance(*r);
    // Finished requests are dropped from the list but live on in their holders; the newest result
    // for a name is what retrieve() hands out, so a failed one is only kept until the next request.
    std::erase_if(requests_, [](auto& r) { return r->status_ == PackStatus::Failed; });
}

// Does the checks that need no transfer, then starts either a download or a copy task and returns
// at once. Both write to the path that isDelivered() and startOpen() use.
void PackDelivery::startRetrieval(PackRequest& r) {
    std::string source = Settings::current().getString("pack.source", "packs/{name}.srpack");
    // The 6 is the length of "{name}". "packs/{name}.srpack" with the name "prefabs" becomes
    // "packs/prefabs.srpack". The loop ends because a valid pack name has no braces and so cannot
    // bring the placeholder back.
    for (size_t at; (at = source.find("{name}")) != std::string::npos;) source.replace(at, 6, r.name_);
    const auto target = deliveredPath(r.name_);
    // Zero or less turns off the size check for a file source below.
    const int64_t limit = int64_t(Settings::current().getNumber("pack.maxBytes", 256.0 * 1024 * 1024));
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) return fail(r, PackError::InternalError, target.parent_path().string() + ": " + ec.message());
    // Something other than a file under the pack's name would fail every retrieval at its last step;
    // it is not ours to remove, so say what is in the way before fetching anything.
    if (const auto st = std::filesystem::symlink_status(target, ec);
        std::filesystem::exists(st) && !std::filesystem::is_regular_file(st))
        return fail(r, PackError::InsufficientStorage,
                    target.string() + " is " + (std::filesystem::is_directory(st) ? "a folder" : "not a file") +
                        ", so the pack cannot be stored there; remove it to let the pack be delivered");

    r.status_ = PackStatus::Retrieving;
    r.progress_ = 0;
    auto work = r.work_;
    // A source containing "://" is fetched over HTTP; anything else is taken as a file path.
    if (source.find("://") != std::string::npos) {
        std::string why;
        if (!HttpClient::isFetchableUrl(source, &why))
            return fail(r, PackError::PackUnavailable, "pack source " + redactUrl(source) + ": " + why);
        HttpRequest req;
        req.url = source;
        req.toFile = target;
        req.maxBytes = limit > 0 ? limit : 0;
        req.timeoutSeconds = Settings::current().getNumber("pack.downloadTimeoutSeconds", 900);
        // Both callbacks hold `work` by shared pointer, so they have somewhere to write even if
        // the request itself has been released.
        work->httpId = http_->get(
            req,
            [work](const HttpResult& res) {
                work->httpDone = true;
                work->httpResult = res;
            },
            [work](const HttpProgress& p) {
                work->received = p.received;
                work->total = p.total;
            });
        return;
    }

    const auto from = ServiceConfig::resolve(source, ServiceConfig::installDir());
    const auto size = std::filesystem::file_size(from, ec);
    if (ec) return fail(r, PackError::PackUnavailable, "no pack at " + from.string());
    if (limit > 0 && int64_t(size) > limit)
        return fail(r, PackError::DownloadTooLarge,
                    from.string() + " is " + std::to_string(size) + " bytes, over the limit of " + std::to_string(limit));
    if (!hasRoom(target.parent_path(), int64_t(size)))
        return fail(r, PackError::InsufficientStorage,
                    target.parent_path().string() + " has no room for " + std::to_string(size) + " bytes");
    r.total_ = int64_t(size);
    // A plain pointer is enough because the future lives inside Work and its destructor waits for
    // the task, so Work outlives the copy. A shared pointer would make the task an owner of the
    // object that waits for it.
    PackRequest::Work* w = work.get();
    work->copy = std::async(std::launch::async, [from, target, w] { return copyFile(from, target, w->copied, w->cancel); });
}

void PackDelivery::startOpen(PackRequest& r) {
    PackPublicKey key;
    std::string err;
    if (!trustedKey(key, err)) return fail(r, PackError::InternalError, "no trusted key to check the pack with: " + err);
    PackLimits limits;
    const double maxBytes = Settings::current().getNumber("pack.maxBytes", 256.0 * 1024 * 1024);
    // With a setting of zero or less the default of PackLimits, 256 MiB, stays in force.
    if (maxBytes > 0) limits.maxPackBytes = uint64_t(maxBytes);
    r.status_ = PackStatus::Loading;
    // The task gets its own copies of the path, key, name and limits, so it touches neither the
    // request nor the settings. Passing the name makes the opening refuse a pack whose manifest
    // names another one.
    r.work_->opening = std::async(std::launch::async, [file = deliveredPath(r.name_), key, name = r.name_, limits] {
        return PackArchive::open(file, key, name, limits);
    });
}

// Handles the current state and returns, leaving the next state to the next step. A pack already
// on disk becomes Available in one step and Loading in the next, and can be Loaded in the third at
// the earliest.
void PackDelivery::advance(PackRequest& r) {
    PackRequest::Work& w = *r.work_;
    // Waiting zero seconds asks without blocking. The valid() test is needed because a future that
    // was never started, or whose result was taken, must not be waited on.
    auto ready = [](auto& f) { return f.valid() && f.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    switch (r.status_) {
    case PackStatus::Pending:
    case PackStatus::WaitingForWifi: {
        if (!validPackName(r.name_))
            return fail(r, PackError::InvalidRequest, "\"" + r.name_ + "\" cannot be a pack name");
        if (isDelivered(r.name_)) {   // delivered in an earlier run: no connection needed
            std::error_code ec;
            // Both counts get the file's size, so the progress display shows a finished transfer
            // though nothing was fetched.
            r.total_ = r.bytes_ = int64_t(std::filesystem::file_size(deliveredPath(r.name_), ec));
            r.progress_ = 1.0;
            r.status_ = PackStatus::Available;
            return;
        }
        if (!Device::online()) {
            // Also takes a request back from WaitingForWifi when the connection is lost.
            r.status_ = PackStatus::Pending;
            if (!w.waitLogged) Log::info("pack " + r.name_ + ": waiting for a connection");
            w.waitLogged = true;
            return;
        }
        if (Settings::current().getBool("pack.waitForWifi", false)) {
            r.status_ = PackStatus::WaitingForWifi;
            return;
        }
        return startRetrieval(r);
    }
    case PackStatus::Retrieving: {
        // A valid copy future marks a file source. get() below makes it invalid, but the same call
        // also leaves this state, so the request is not mistaken for a download afterwards.
        if (w.copy.valid()) {
            r.bytes_ = w.copied.load();
            // An empty file has a total of 0, and this test keeps it from dividing by zero.
            if (r.total_ > 0) r.progress_ = double(r.bytes_) / double(r.total_);
            if (!ready(w.copy)) return;
            const CopyOutcome out = w.copy.get();
            if (out.error != PackError::None) return fail(r, out.error, out.text);
        } else {
            if (w.total > 0) {
                r.bytes_ = w.received;
                r.total_ = w.total;
                r.progress_ = std::min(1.0, double(w.received) / double(w.total));
                if (!w.spaceChecked) {
                    w.spaceChecked = true;
                    const auto dir = deliveredPath(r.name_).parent_path();
                    // Only the rest still to come needs room: with 10 of 100 MiB received, 90 MiB
                    // must be free.
                    if (!hasRoom(dir, w.total - w.received)) {
                        http_->cancel(w.httpId);
                        // Zero means no transfer is running, so the destructor will not cancel
                        // this one again.
                        w.httpId = 0;
                        return fail(r, PackError::InsufficientStorage,
                                    dir.string() + " has no room for " + std::to_string(w.total) + " bytes");
                    }
                }
            }
            if (!w.httpDone) return;
            w.httpId = 0;
            if (!w.httpResult.ok()) return fail(r, errorOf(w.httpResult), w.httpResult.errorText);
            r.bytes_ = w.httpResult.bytes;
            // When no total was ever reported, the received size becomes the total.
            r.total_ = std::max(r.total_, r.bytes_);
        }
        // Set outright, because an empty file or a download of unknown size has had no progress
        // until now.
        r.progress_ = 1.0;
        r.status_ = PackStatus::Available;
        return;
    }
    case PackStatus::Available: return startOpen(r);
    case PackStatus::Loading: {
        if (!ready(w.opening)) return;
        PackArchive::Opened opened = w.opening.get();
        if (!opened) {
            // Removing the file lets the next retrieve() fetch a new one; otherwise isDelivered()
            // would find the same bad file each time. An InternalError, such as a read failure or
            // a missing key, says nothing about the pack, so the file stays.
            if (opened.error == PackError::IntegrityError || opened.error == PackError::PackUnavailable) {
                std::error_code ec;
                std::filesystem::remove(deliveredPath(r.name_), ec);
            }
            return fail(r, opened.error, opened.message);
        }
        r.archive_ = std::move(opened.archive);
        r.status_ = PackStatus::Loaded;
        Log::info("pack " + r.name_ + ": loaded, " + std::to_string(r.archive_->entries().size()) + " entries");
        return;
    }
    case PackStatus::Loaded:
    case PackStatus::Failed: return;
    }
}

} // namespace engine
