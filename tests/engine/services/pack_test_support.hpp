#pragma once
// Small packs made in the tests: a couple of level prefabs signed with a key made for the test.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tools/pack/pack_builder.hpp"

namespace svctest {

inline std::vector<engine::PackInput> levelInputs() {
    return {{"27.json", R"({"name": "Level 27", "children": []})"},
            {"31.json", std::string(R"({"name": "Level 31", "pad": ")") + std::string(4000, 'x') + "\"}"}};
}

inline std::string buildPack(const engine::PackSecretKey& key, const std::vector<engine::PackInput>& inputs = levelInputs(),
                             const std::string& name = "prefabs_bundle") {
    std::string bytes, err;
    EXPECT_TRUE(engine::buildPackBytes(inputs, name, key, bytes, err)) << err;
    return bytes;
}

// A validly signed pack whose archive holds exactly `entries` (a manifest among them or not).
inline std::string signedArchive(const engine::PackSecretKey& key, const std::vector<engine::PackInput>& entries) {
    std::string zip, err;
    EXPECT_TRUE(engine::zipPackEntries(entries, zip, err)) << err;
    return engine::signPackArchive(zip, key);
}

} // namespace svctest
