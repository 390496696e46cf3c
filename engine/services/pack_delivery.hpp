#pragma once
// Pack delivery: brings a signed pack from its source into the data folder and opens it, the way an app
// store's on-demand delivery would. The source (setting pack.source) is a file beside the installed game
// or an http(s) address; the delivered copy is <data.dir>/packs/<name>.srpack.
//
// A request moves Pending → Retrieving (progress) → Available → Loading → Loaded, at most one step per
// frame, or ends Failed with an error code. Pending lasts while the device is offline and no copy was
// delivered before (a delivered copy opens offline: the store serves it from the device);
// WaitingForWifi while setting pack.waitForWifi is on. A pack that fails its checks is refused with
// IntegrityError and the delivered copy is removed, so the next request fetches it again.
//
// The engine advances requests once per frame; copies, downloads and verification run off the main
// thread.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/services/pack_archive.hpp"

namespace engine {

class HttpClient;

enum class PackStatus { Pending, Retrieving, Available, Loading, Loaded, Failed, WaitingForWifi };
const char* packStatusName(PackStatus s);   // "Pending", ..., "WaitingForWifi"

class PackRequest {
public:
    const std::string& name() const { return name_; }
    PackStatus status() const { return status_; }
    // Fraction of the pack retrieved, 0 to 1: bytes retrieved / pack size, 0 while the size is unknown.
    double progress() const { return progress_; }
    int64_t bytesRetrieved() const { return bytes_; }
    int64_t totalBytes() const { return total_; }   // -1 while unknown
    bool isDone() const { return status_ == PackStatus::Loaded || status_ == PackStatus::Failed; }
    PackError error() const { return error_; }
    const std::string& errorText() const { return errorText_; }
    // The opened pack once Loaded.
    const std::shared_ptr<PackArchive>& archive() const { return archive_; }

private:
    friend class PackDelivery;
    struct Work;
    std::string name_;
    PackStatus status_ = PackStatus::Pending;
    double progress_ = 0;
    int64_t bytes_ = 0, total_ = -1;
    PackError error_ = PackError::None;
    std::string errorText_;
    std::shared_ptr<PackArchive> archive_;
    std::shared_ptr<Work> work_;
};

class PackDelivery {
public:
    PackDelivery();
    ~PackDelivery();
    PackDelivery(const PackDelivery&) = delete;
    PackDelivery& operator=(const PackDelivery&) = delete;

    // The running engine's delivery (advanced once per frame).
    static PackDelivery& current();

    // A request for the pack `name`. While one for that name is under way or Loaded, that one is
    // returned; after a failure a new one starts.
    std::shared_ptr<PackRequest> retrieve(const std::string& name);

    std::filesystem::path deliveredPath(std::string_view name) const;
    bool isDelivered(std::string_view name) const;

    // The key packs must be signed with. Without one, the key file of setting pack.publicKeyFile is read.
    void setPublicKey(const PackPublicKey& key);

    // Advances every request by one step (the engine calls it once per frame).
    void step();

private:
    void advance(PackRequest& r);
    void startRetrieval(PackRequest& r);
    void startOpen(PackRequest& r);
    void fail(PackRequest& r, PackError e, std::string text);
    bool trustedKey(PackPublicKey& key, std::string& err) const;

    std::vector<std::shared_ptr<PackRequest>> requests_;
    std::optional<PackPublicKey> key_;
    HttpClient* http_ = nullptr;
    int hook_ = 0;
};

} // namespace engine
