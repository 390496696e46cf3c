// The pack reader: header, archive, manifest and entries. The signature would stop every mutated
// input at the first check, so the harness signs what it is given with a key of its own:
//   - bytes that start with the pack magic are a whole pack: the archive between the magic and the
//     last 64 bytes is signed again (the seeds are the generated packs);
//   - bytes that start with '{' are a manifest, zipped with two small entries and signed;
//   - anything else is a zip archive, signed as it is.
// Every entry of a pack that opens is read.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/services/pack_archive.hpp"
#include "engine/services/pack_keys.hpp"
#include "fuzz/fuzz_support.hpp"
#include "tools/pack/pack_builder.hpp"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const PackKeyPair keys = [] {
        fuzz::quietLog();
        return generatePackKeys();
    }();
    const std::string_view in = fuzz::text(data, size);
    std::string zip;
    if (in.size() >= sizeof kPackMagic && std::memcmp(in.data(), kPackMagic, sizeof kPackMagic) == 0) {
        const std::string_view rest = in.substr(sizeof kPackMagic);
        zip = std::string(rest.substr(0, rest.size() > kPackSignatureBytes ? rest.size() - kPackSignatureBytes : 0));
    } else if (!in.empty() && in[0] == '{') {
        const std::vector<PackInput> entries = {{std::string(kPackManifestName), std::string(in)},
                                                {"27.json", R"({"name": "Level 27", "children": []})"},
                                                {"Levels/31.json", R"({"name": "Level 31"})"}};
        std::string err;
        if (!zipPackEntries(entries, zip, err)) return 0;
    } else {
        zip = std::string(in);
    }
    PackArchive::Opened opened = PackArchive::openBytes(signPackArchive(zip, keys.secretKey), keys.publicKey,
                                                        "prefabs_bundle", PackLimits{}, "fuzz.srpack");
    if (!opened) {
        // FUZZ_PACK_VERBOSE=1 says why a seed is refused, to check that seeds reach the entries.
        if (std::getenv("FUZZ_PACK_VERBOSE")) std::fprintf(stderr, "refused: %s\n", opened.message.c_str());
        return 0;
    }
    for (const PackArchive::Entry& e : opened.archive->entries()) {
        if (!opened.archive->contains(e.name) || !opened.archive->read(e.name)) std::abort();   // listed but unreadable
    }
    return 0;
}
