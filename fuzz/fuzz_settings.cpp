// The settings reader: a settings file's text, and the same bytes as a `--set key=value` override,
// against the keys the engine's modules define. Back to the defaults after each input.
#include <string>

#include "engine/platform/device.hpp"
#include "engine/platform/settings.hpp"
#include "engine/services/service_config.hpp"
#include "fuzz/fuzz_support.hpp"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool defined = [] {
        ServiceConfig::defineSettings();
        Device::defineSettings();
        fuzz::quietLog();
        return true;
    }();
    (void)defined;
    Settings& s = Settings::current();
    const std::string_view text = fuzz::text(data, size);
    std::string err;
    if (s.loadText(text, "fuzz-settings.json", err)) (void)s.all();
    (void)s.applyOverride(text, err);
    s.resetToDefaults();
    return 0;
}
