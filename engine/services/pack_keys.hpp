#pragma once
// Ed25519 keys of the signed track pack. Key files hold the key as hexadecimal text on one line; the
// secret key file is written readable by its owner only. The build makes a development pair in the
// build tree when no release key is configured; only the public key ships with the game.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

using PackPublicKey = std::array<uint8_t, 32>;
using PackSecretKey = std::array<uint8_t, 64>;   // seed followed by the public key

struct PackKeyPair {
    PackPublicKey publicKey{};
    PackSecretKey secretKey{};
};

PackKeyPair generatePackKeys();
PackPublicKey publicKeyOf(const PackSecretKey& secret);

// On failure `err` names the file and the problem; never the key material.
bool readPublicKeyFile(const std::filesystem::path& file, PackPublicKey& out, std::string& err);
bool readSecretKeyFile(const std::filesystem::path& file, PackSecretKey& out, std::string& err);
bool writePublicKeyFile(const std::filesystem::path& file, const PackPublicKey& key, std::string& err);
// Refuses to replace an existing file, so a release key is never overwritten by accident.
bool writeSecretKeyFile(const std::filesystem::path& file, const PackSecretKey& key, std::string& err);

// Lower-case hexadecimal, and back (false on odd length or a non-hex character).
std::string toHex(const uint8_t* data, size_t size);
bool fromHex(std::string_view text, uint8_t* out, size_t size);

} // namespace engine
