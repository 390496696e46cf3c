// The remote configuration reader. It reads its file on the first fetch, so each input is written to
// one file in the fuzz build's folder and read by a fresh RemoteConfig.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/platform/settings.hpp"
#include "engine/services/remote_config.hpp"
#include "engine/services/service_config.hpp"
#include "fuzz/fuzz_support.hpp"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string file = [] {
        fuzz::quietLog();
        ServiceConfig::defineSettings();
        const std::string f = (std::filesystem::temp_directory_path() /
                               ("skyramp-fuzz-remote-config-" + std::to_string(::getpid()) + ".json")).string();
        std::string err;
        if (!Settings::current().applyOverride("remoteConfig.file=" + f, err)) {
            std::fprintf(stderr, "fuzz_remote_config: %s\n", err.c_str());
            std::abort();
        }
        return f;
    }();
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, out);
        std::fclose(out);
    } else {
        std::abort();   // the harness cannot run: not a finding in the reader
    }
    RemoteConfig rc;
    rc.setDefault("Counter", Value(3));
    rc.setDefault("Label", Value(std::string("x")));
    if (rc.fetch()) {
        (void)rc.getInt(RemoteConfig::kModeSelection);
        (void)rc.getBool(RemoteConfig::kCrossPromotion);
        (void)rc.getInt("Counter");
        (void)rc.getString("Label");
    }
    return 0;
}
