// skyramp-pack: key pairs and signed track packs.
//   skyramp-pack keygen --public PUB --secret SEC
//   skyramp-pack pubkey --secret SEC --public PUB
//   skyramp-pack build --out FILE --key SEC [--manifest-name NAME] DIR
//   skyramp-pack verify --key PUB [--manifest-name NAME] FILE
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/services/pack_archive.hpp"
#include "engine/services/pack_keys.hpp"
#include "tools/pack/pack_builder.hpp"

using namespace engine;

namespace {

// Exit code for a wrong command line. Work that fails returns 1 and success 0, so a script can
// tell them apart.
constexpr int kUsage = 2;

const char* kUsageText =
    "usage:\n"
    "  skyramp-pack keygen --public PUB --secret SEC\n"
    "  skyramp-pack pubkey --secret SEC --public PUB\n"
    "  skyramp-pack build --out FILE --key SEC [--manifest-name NAME] DIR\n"
    "  skyramp-pack verify --key PUB [--manifest-name NAME] FILE\n";

// Option keys keep their leading dashes, as in "--out". A repeated option keeps its last value.
struct Args {
    std::map<std::string, std::string> options;
    std::vector<std::string> positional;
};

// Starts at index 2 because argv[1] is the command. Options and file names may come in any order,
// and `known` limits the options to those of the command at hand.
bool parse(int argc, char** argv, const std::vector<std::string>& known, Args& out, std::string& err) {
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.starts_with("--")) {
            bool ok = false;
            for (const auto& k : known) ok |= k == a;
            if (!ok) {
                err = "unknown option " + a;
                return false;
            }
            // The next word is taken as the value whatever it looks like, so this only fails when
            // the option is the last word.
            if (i + 1 >= argc) {
                err = a + " needs a value";
                return false;
            }
            out.options[a] = argv[++i];
        } else {
            // Anything without two leading dashes lands here, including a word with a single dash;
            // each command decides how many it accepts.
            out.positional.push_back(a);
        }
    }
    return true;
}

// Returns the code it is given so that callers can print and leave in one statement. The usage
// text follows only a command-line error.
int fail(const std::string& message, int code = 1) {
    std::fprintf(stderr, "skyramp-pack: %s\n", message.c_str());
    if (code == kUsage) std::fputs(kUsageText, stderr);
    return code;
}

// Tests that the option was given, not that its value makes sense.
bool need(const Args& a, const char* option, std::string& err) {
    if (a.options.count(option)) return true;
    err = std::string("missing ") + option;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return fail("no command", kUsage);
    const std::string cmd = argv[1];
    Args a;
    std::string err;

    if (cmd == "keygen") {
        // The order matters: parse must fill the options before need looks at them. If both pass
        // and only a stray file name is left, err is still empty, which selects the fixed message.
        if (!parse(argc, argv, {"--public", "--secret"}, a, err) || !need(a, "--public", err) || !need(a, "--secret", err) ||
            !a.positional.empty())
            return fail(err.empty() ? "keygen takes no file names" : err, kUsage);
        PackKeyPair keys = generatePackKeys();
        // The secret file is written first; if that fails, no public key file is written for a
        // secret that was not kept.
        const bool ok = writeSecretKeyFile(a.options["--secret"], keys.secretKey, err) &&
                        writePublicKeyFile(a.options["--public"], keys.publicKey, err);
        // The result is held in ok so that this runs before returning on success and failure
        // alike.
        keys.secretKey.fill(0);
        return ok ? 0 : fail(err);
    }
    if (cmd == "pubkey") {
        if (!parse(argc, argv, {"--public", "--secret"}, a, err) || !need(a, "--public", err) || !need(a, "--secret", err))
            return fail(err, kUsage);
        PackSecretKey secret;
        if (!readSecretKeyFile(a.options["--secret"], secret, err)) return fail(err);
        // Must come before the fill below, which destroys the input it derives from.
        const PackPublicKey pk = publicKeyOf(secret);
        secret.fill(0);
        return writePublicKeyFile(a.options["--public"], pk, err) ? 0 : fail(err);
    }
    if (cmd == "build") {
        if (!parse(argc, argv, {"--out", "--key", "--manifest-name"}, a, err) || !need(a, "--out", err) || !need(a, "--key", err))
            return fail(err, kUsage);
        if (a.positional.size() != 1) return fail("build needs exactly one folder", kUsage);
        const std::string name = a.options.count("--manifest-name") ? a.options["--manifest-name"] : "prefabs_bundle";
        std::vector<PackInput> inputs;
        // The folder is read before the key, so a bad folder ends the command without the secret
        // being loaded.
        if (!collectPackInputs(a.positional[0], inputs, err)) return fail(err);
        // A folder without matching files is a success for collectPackInputs, so the empty pack is
        // refused here.
        if (inputs.empty()) return fail(a.positional[0] + ": no *.json files to pack");
        PackSecretKey secret;
        if (!readSecretKeyFile(a.options["--key"], secret, err)) return fail(err);
        const bool ok = buildPackFile(inputs, name, secret, a.options["--out"], err);
        secret.fill(0);
        if (!ok) return fail(err);
        // Counts the input files and not the manifest: three files print 3, while the archive
        // holds four entries.
        std::printf("%s: %zu entries, pack \"%s\"\n", a.options["--out"].c_str(), inputs.size(), name.c_str());
        return 0;
    }
    if (cmd == "verify") {
        if (!parse(argc, argv, {"--key", "--manifest-name"}, a, err) || !need(a, "--key", err)) return fail(err, kUsage);
        if (a.positional.size() != 1) return fail("verify needs exactly one pack file", kUsage);
        PackPublicKey pk;
        if (!readPublicKeyFile(a.options["--key"], pk, err)) return fail(err);
        const std::string name = a.options.count("--manifest-name") ? a.options["--manifest-name"] : "";
        const auto opened = PackArchive::open(a.positional[0], pk, name);
        if (!opened) return fail(std::string(packErrorName(opened.error)) + ": " + opened.message);
        // One name and size per line, separated by a tab, on stdout. Errors go to stderr, so the
        // list can be piped.
        for (const auto& e : opened.archive->entries()) std::printf("%s\t%llu\n", e.name.c_str(), (unsigned long long)e.size);
        return 0;
    }
    // Help that was asked for goes to stdout and succeeds, unlike the usage text printed by fail.
    if (cmd == "--help" || cmd == "help") {
        std::fputs(kUsageText, stdout);
        return 0;
    }
    return fail("unknown command " + cmd, kUsage);
}
