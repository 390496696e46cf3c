/*
 * Answers text lookups from an opened pack, trying the path with .json added before the path as
 * given; without an archive, or for an empty path, nothing is found.
 */
#include "engine/services/pack_source.hpp"

namespace engine {

std::optional<std::string> PackSource::read(std::string_view path) {
    if (!archive_ || path.empty()) return std::nullopt;
    if (auto bytes = archive_->read(std::string(path) + ".json")) return bytes;
    return archive_->read(path);
}

bool PackSource::contains(std::string_view path) {
    if (!archive_ || path.empty()) return false;
    return archive_->contains(std::string(path) + ".json") || archive_->contains(path);
}

std::string PackSource::describe() const { return archive_ ? archive_->name() : "pack"; }

} // namespace engine
