// The automation line parser: one input line read into a command value, as the runner does before
// it looks the command up.
#include <string>

#include "app/host/automation.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzz::quietLog(), true);
    (void)quiet;
    engine::Value command;
    std::string error;
    if (app::parseCommandLine(fuzz::text(data, size), command, error)) {
        if (command.type() != engine::Value::Type::Map) std::abort();   // a command is always a map
    } else if (error.empty()) {
        std::abort();   // a refused line is always answered with a reason
    }
    return 0;
}
