// Whole automation commands against a headless game: each input is up to 16 lines, each answered by
// the command dispatcher as the runner answers it, in the demo scene (buttons, a slider, texts, a
// vehicle on physics). A finding is a crash, a sanitizer report, a hang, or an answer that is not one
// JSON object with a boolean "ok" (and a non-empty "error" when false).
//
// The game lives across inputs (starting one costs far more than a command), so after each input
// the harness puts back what would make the next one mean something else: the demo scene when
// another is active, the time scale, a game that quit by itself. It also keeps each input short
// and inside its sandbox: frames, waits and drags are cut to a few frames, "quit" is skipped, and
// "setting" may change number and boolean settings only (a text setting names a folder, a file or a
// program to run).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <nlohmann/json.hpp>

#include "app/host/automation.hpp"
#include "app/host/host.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/settings.hpp"
#include "fuzz/fuzz_support.hpp"

using namespace engine;

namespace {

constexpr const char* kScene = "Demo";
constexpr size_t kMaxLines = 16;
constexpr int64_t kMaxFrames = 16;   // an input stops at its first line after this many frames

std::string dataDir() {
    static const std::string dir = [] {
        const auto d = std::filesystem::temp_directory_path() / ("skyramp-fuzz-commands-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d.string();
    }();
    return dir;
}

struct Game {
    Game() {
        app::HostOptions o;
        o.headless = true;
        o.dataDir = dataDir();
        o.dataDirGiven = true;
        o.scene = kScene;
        o.overrides = {"notifications.command="};   // log only: nothing is started
        host = std::make_unique<app::GameHost>(o);
        std::string err;
        if (!host->start(err)) {
            std::fprintf(stderr, "fuzz_commands: the game did not start: %s\n", err.c_str());
            std::abort();
        }
        automation = std::make_unique<app::Automation>(*host);
    }
    ~Game() {
        automation.reset();
        host.reset();
    }
    std::unique_ptr<app::GameHost> host;
    std::unique_ptr<app::Automation> automation;
};

// Never destroyed at exit: the engine's object table, a static of its own, may be gone by then.
Game* gGame = nullptr;

// Lowers a number argument above `most` to `most`; anything else is left for the command to judge.
void cap(Value& command, const char* key, double most) {
    for (auto& [k, v] : command.asMap())
        if (k == key && v.isNumber() && v.asFloat() > most) v = Value(most);
}

// False for a command the harness does not send.
bool sandbox(Value& command) {
    const Value* name = command.find("cmd");
    if (!name || name->type() != Value::Type::String) return true;
    const std::string& cmd = name->asString();
    if (cmd == "quit") return false;
    if (cmd == "frames") cap(command, "count", 8);
    if (cmd == "wait") cap(command, "seconds", 0.1);
    if (cmd == "until") cap(command, "timeout", 0.1);
    if (cmd == "drag") cap(command, "seconds", 0.1);
    if (cmd == "setting") {
        const Value* key = command.find("key");
        if (key && key->type() == Value::Type::String && Settings::current().has(key->asString()) &&
            Settings::current().value(key->asString()).type() == Value::Type::String)
            return false;
    }
    return true;
}

void checkAnswer(const std::string& line, const std::string& answer) {
    const auto j = nlohmann::json::parse(answer, nullptr, false);
    const char* fault = nullptr;
    if (j.is_discarded() || !j.is_object()) fault = "the answer is not a JSON object";
    else if (!j.contains("ok") || !j["ok"].is_boolean()) fault = "the answer has no boolean \"ok\"";
    else if (!j["ok"].get<bool>() && (!j.contains("error") || !j["error"].is_string() || j["error"].get<std::string>().empty()))
        fault = "a failure without an error";
    if (!fault) return;
    std::fprintf(stderr, "fuzz_commands: %s\n  line: %.400s\n  answer: %.400s\n", fault, line.c_str(), answer.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (fuzz::quietLog(), true);
    (void)quiet;
    if (!gGame) gGame = new Game();
    app::Automation& automation = *gGame->automation;

    const std::string_view text = fuzz::text(data, size);
    size_t start = 0, lines = 0;
    const int64_t firstFrame = Time::frameCount();
    while (start <= text.size() && lines < kMaxLines && Time::frameCount() - firstFrame < kMaxFrames) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line(text.substr(start, end - start));
        start = end + 1;
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        ++lines;
        Value command;
        std::string err;
        std::string answer;
        if (!app::parseCommandLine(line, command, err)) {
            answer = automation.handleLine(line);
        } else {
            if (!sandbox(command)) continue;
            answer = automation.handleCommand(command);
        }
        checkAnswer(line, answer);
        if (gGame->host->shouldStop()) break;
    }

    if (gGame->host->shouldStop()) {
        delete gGame;   // the game quit by itself: the next input gets a fresh one
        gGame = nullptr;
        return 0;
    }
    Time::setTimeScale(1);
    if (SceneManager::activeSceneName() != kScene) {
        SceneManager::loadScene(kScene);
        gGame->host->frame();
        gGame->host->frame();
    }
    return 0;
}
