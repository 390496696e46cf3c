#pragma once
// An opened pack as a source of prefab texts for Resources. Entries are asked for by name without the
// extension ("27" reads "27.json"), or by their full entry name.
//   Resources::addSource(std::make_shared<PackSource>(request->archive()));
//   GameObject* track = Resources::loadFromSource(*source, "27");
#include <memory>

#include "engine/io/resources.hpp"
#include "engine/services/pack_archive.hpp"

namespace engine {

class PackSource : public ResourceSource {
public:
    explicit PackSource(std::shared_ptr<PackArchive> archive) : archive_(std::move(archive)) {}

    std::optional<std::string> read(std::string_view path) override;
    bool contains(std::string_view path) override;
    std::string describe() const override;

    const std::shared_ptr<PackArchive>& archive() const { return archive_; }

private:
    std::shared_ptr<PackArchive> archive_;
};

} // namespace engine
