/*
 * Creates Ed25519 key pairs, derives a public key from a secret one and keeps both kinds in
 * hexadecimal files. Both readers go through readKeyFile, which decodes with fromHex; the secret
 * reader then recomputes the public half to detect damage. The writers encode with toHex. File
 * problems come back as false with a message in err, while a failed libsodium start throws.
 */
#include "engine/services/pack_keys.hpp"

#include <sodium.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace engine {
namespace {

void sodiumInit() {
    // A repeated call returns 1, not an error, so each function that needs the library can call
    // this first.
    if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool readKeyFile(const std::filesystem::path& file, uint8_t* out, size_t size, const char* what, std::string& err) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        err = file.string() + ": cannot read the " + what + " key file";
        return false;
    }
    std::string text;
    // The NUL delimiter makes getline take all lines of a text file at once; the line end the
    // writers add is stripped next, or the length test would fail.
    std::getline(in, text, '\0');
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    const bool ok = text.size() == size * 2 && fromHex(text, out, size);
    // Wiped on both outcomes, since the text may spell a secret key.
    sodium_memzero(text.data(), text.size());
    if (!ok) {
        err = file.string() + ": not a " + what + " key (expected " + std::to_string(size * 2) + " hexadecimal characters)";
        return false;
    }
    return true;
}

} // namespace

std::string toHex(const uint8_t* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string s(size * 2, '0');
    for (size_t i = 0; i < size; ++i) {
        // High four bits first: 47 gives 47 >> 4 = 2 and 47 & 15 = 15, so "2f".
        s[2 * i] = digits[data[i] >> 4];
        s[2 * i + 1] = digits[data[i] & 15];
    }
    return s;
}

// The length must match exactly, so true means out is completely filled. On a bad digit the bytes
// before it are already written, so out is not to be used after false.
bool fromHex(std::string_view text, uint8_t* out, size_t size) {
    if (text.size() != size * 2) return false;
    for (size_t i = 0; i < size; ++i) {
        const int hi = hexDigit(text[2 * i]), lo = hexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        out[i] = uint8_t(hi * 16 + lo);
    }
    return true;
}

PackKeyPair generatePackKeys() {
    sodiumInit();
    PackKeyPair k;
    crypto_sign_keypair(k.publicKey.data(), k.secretKey.data());
    return k;
}

PackPublicKey publicKeyOf(const PackSecretKey& secret) {
    sodiumInit();
    // From the seed, not the stored public half, so a damaged secret shows as a mismatch.
    unsigned char seed[crypto_sign_SEEDBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    crypto_sign_ed25519_sk_to_seed(seed, secret.data());
    PackPublicKey pk{};
    crypto_sign_seed_keypair(pk.data(), sk, seed);
    sodium_memzero(seed, sizeof seed);
    sodium_memzero(sk, sizeof sk);
    return pk;
}

bool readPublicKeyFile(const std::filesystem::path& file, PackPublicKey& out, std::string& err) {
    return readKeyFile(file, out.data(), out.size(), "public", err);
}

bool readSecretKeyFile(const std::filesystem::path& file, PackSecretKey& out, std::string& err) {
    if (!readKeyFile(file, out.data(), out.size(), "secret", err)) return false;
    // The last half of a secret key is its public key; a file that does not agree is damaged.
    const PackPublicKey pk = publicKeyOf(out);
    if (std::memcmp(pk.data(), out.data() + 32, 32) != 0) {
        // Clears the rejected key so the caller is not left holding it.
        sodium_memzero(out.data(), out.size());
        err = file.string() + ": the secret key is damaged (its public half does not match)";
        return false;
    }
    return true;
}

bool writePublicKeyFile(const std::filesystem::path& file, const PackPublicKey& key, std::string& err) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << toHex(key.data(), key.size()) << '\n';
    // Closing flushes the buffer, so a write error such as a full disk shows in the test below.
    out.close();
    if (!out) {
        err = file.string() + ": cannot write the public key file";
        return false;
    }
    return true;
}

bool writeSecretKeyFile(const std::filesystem::path& file, const PackSecretKey& key, std::string& err) {
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // The mode is given at creation, so there is no moment when other users could read the file.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        err = file.string() + ": cannot create the secret key file: " + std::strerror(errno);
        return false;
    }
    std::string text = toHex(key.data(), key.size()) + "\n";
    const bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    sodium_memzero(text.data(), text.size());
    // close() is evaluated first, so the descriptor is released even after a short write.
    if (::close(fd) != 0 || !ok) {
        err = file.string() + ": cannot write the secret key file";
        // A partial file left behind would make O_EXCL refuse the next attempt.
        std::filesystem::remove(file, ec);
        return false;
    }
    return true;
}

} // namespace engine
