// Plays an automation script against `skyramp --headless --automation -` and checks every answer.
//
//   e2e_driver --exe PATH/TO/skyramp --script FILE.jsonl
//
// A script holds one JSON object per line (blank lines and lines starting with # are skipped).
// A command line is sent as it is, less its "expect" object; the answer must contain "expect"
// (default {"ok": true}) as a subset:
//   - objects: every expected key is present and matches (a key expected as {"$absent": true} must be
//     missing); lists: same length, element by element; numbers: equal within 1e-4 (relative);
//   - "~text" matches any string containing text;
//   - {"$contains": X}: a list with an element matching X; {"$len": N}: a list, string or object of
//     N entries; {"$gte": a}, {"$lte": b}, {"$gt": a}, {"$lt": b}: numbers in range (combinable).
// Lines with "driver" steer the run instead:
//   {"driver": "start", "args": [...]}       start the game (done implicitly before the first command)
//   {"driver": "raw", "line": "...", "expect": {...}}   send a line that is not a JSON object
//   {"driver": "send", "line": "..."}       send a line without waiting for its answer
//   {"driver": "until_read"}                 wait until the game has read everything sent to it (a command
//                                            it has read is one it runs: after a "send", it is running)
//   {"driver": "close", "exit": 0}           end the input and wait for the exit code
//   {"driver": "signal", "signal": "TERM", "exit": 0, "stdout": "~text"}
//                                            send a signal, wait for the exit code, check what the game
//                                            still wrote ("stdout" optional)
//   {"driver": "wait_exit", "exit": 0}       wait for the game to end by itself (after quit)
//   {"driver": "run", "args": [...], "exit": 2, "stderr": "~text", "stdout": "~text"}
//                                            run the game to its end with no input, check how it ended
//   {"driver": "write_file", "path": "name", "text": "..."}   a file in the scratch folder
//   {"driver": "until_answer", "line": {...}, "expect": {...}, "every": S, "timeout": T}
//                                            ask the command "line" until its answer matches "expect",
//                                            letting S seconds of unscaled time pass between tries
//                                            (default 0.25), at most T seconds of them (default 30);
//                                            for what no object shows, such as the track pack opening
//   {"driver": "include", "file": "steps/name.jsonl"}   play the lines of that file here, as if written
//                                            in place (the path is relative to the including file;
//                                            steps/ holds openings several scripts share)
//   {"driver": "touch_drive", "scheme": "touch" | "wheel" | "tilt", "until": PATH, "timeout": S, ...}
//                                            drive the player's vehicle as a person watching the screen
//                                            does, with raw input only: `pointer` touches on the HUD
//                                            (and `tilt` readings under tilt) chosen from where the car
//                                            is and where the road goes (read with `get`), until the
//                                            object at PATH is hidden (a checkpoint taken), within S
//                                            seconds of game time. Screen places in reference pixels:
//                                            "gas", "brake", "nitro" (held for "boost" seconds once the
//                                            car rolls; the nitro gauge must fall meanwhile), and
//                                            "left" / "right" (touch) or "wheel" [x, y] with "radius"
//                                            (the finger circles the wheel's centre); "pace" km/h.
// Every run of one script shares a data folder; "$DATA" and "$TMP" in arguments and paths are replaced
// by it and by the scratch folder.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr int kAnswerTimeoutMs = 120000;   // sanitizer builds are slow; a hang still ends

std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += to.size()) s.replace(p, from.size(), to);
    return s;
}

// ---- matching ---------------------------------------------------------------------------------------

bool numbersMatch(double a, double e) { return std::fabs(a - e) <= 1e-4 * std::max(1.0, std::fabs(e)); }

bool match(const json& actual, const json& expected, const std::string& where, std::string& why);

bool matchOperators(const json& actual, const json& expected, const std::string& where, std::string& why) {
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const std::string& op = it.key();
        const json& arg = it.value();
        if (op == "$contains") {
            if (!actual.is_array()) return why = where + ": expected a list, got " + actual.dump(), false;
            bool found = false;
            for (const auto& e : actual) {
                std::string ignored;
                if (match(e, arg, where, ignored)) {
                    found = true;
                    break;
                }
            }
            if (!found) return why = where + ": no element matches " + arg.dump(), false;
        } else if (op == "$len") {
            if (!(actual.is_array() || actual.is_object() || actual.is_string()))
                return why = where + ": expected something with a length, got " + actual.dump(), false;
            const size_t n = actual.is_string() ? actual.get<std::string>().size() : actual.size();
            if (n != arg.get<size_t>())
                return why = where + ": length " + std::to_string(n) + ", expected " + arg.dump(), false;
        } else if (op == "$gte" || op == "$lte" || op == "$gt" || op == "$lt") {
            if (!actual.is_number()) return why = where + ": expected a number, got " + actual.dump(), false;
            const double a = actual.get<double>(), b = arg.get<double>();
            const bool ok = op == "$gte" ? a >= b : op == "$lte" ? a <= b : op == "$gt" ? a > b : a < b;
            if (!ok) return why = where + ": " + actual.dump() + " is not " + op.substr(1) + " " + arg.dump(), false;
        } else if (op == "$absent") {
            return why = where + ": should be absent", false;   // reached only when the key is present
        } else {
            return why = where + ": unknown matcher " + op, false;
        }
    }
    return true;
}

bool isOperatorObject(const json& e) { return e.is_object() && !e.empty() && e.begin().key().starts_with("$"); }

bool match(const json& actual, const json& expected, const std::string& where, std::string& why) {
    if (isOperatorObject(expected)) return matchOperators(actual, expected, where, why);
    if (expected.is_object()) {
        if (!actual.is_object()) return why = where + ": expected an object, got " + actual.dump(), false;
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const std::string sub = where.empty() ? it.key() : where + "." + it.key();
            const bool absentWanted = it.value().is_object() && it.value().contains("$absent");
            if (!actual.contains(it.key())) {
                if (absentWanted) continue;
                return why = sub + ": missing", false;
            }
            if (!match(actual[it.key()], it.value(), sub, why)) return false;
        }
        return true;
    }
    if (expected.is_array()) {
        if (!actual.is_array() || actual.size() != expected.size())
            return why = where + ": expected " + expected.dump() + ", got " + actual.dump(), false;
        for (size_t i = 0; i < expected.size(); ++i)
            if (!match(actual[i], expected[i], where + "[" + std::to_string(i) + "]", why)) return false;
        return true;
    }
    if (expected.is_string() && expected.get<std::string>().starts_with("~")) {
        const std::string part = expected.get<std::string>().substr(1);
        if (!actual.is_string() || actual.get<std::string>().find(part) == std::string::npos)
            return why = where + ": expected text containing \"" + part + "\", got " + actual.dump(), false;
        return true;
    }
    if (expected.is_number() && actual.is_number()) {
        if (!numbersMatch(actual.get<double>(), expected.get<double>()))
            return why = where + ": expected " + expected.dump() + ", got " + actual.dump(), false;
        return true;
    }
    if (actual != expected) return why = where + ": expected " + expected.dump() + ", got " + actual.dump(), false;
    return true;
}

// ---- the game as a child process ----------------------------------------------------------------------

class Game {
public:
    ~Game() { kill(); }

    bool running() const { return pid_ > 0; }

    // stdin and stdout are pipes; stderr is a pipe too when `captureStderr`, else shared with ours.
    bool start(const std::string& exe, const std::vector<std::string>& args, bool captureStderr, std::string& err) {
        int in[2], out[2], errp[2] = {-1, -1};
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || (captureStderr && pipe2(errp, O_CLOEXEC) != 0)) {
            err = std::string("pipe: ") + std::strerror(errno);
            return false;
        }
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&fa, out[1], STDOUT_FILENO);
        if (captureStderr) posix_spawn_file_actions_adddup2(&fa, errp[1], STDERR_FILENO);
        std::vector<std::string> argvStore{exe};
        argvStore.insert(argvStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : argvStore) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, exe.c_str(), &fa, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        if (captureStderr) ::close(errp[1]);
        if (rc != 0) {
            ::close(in[1]);
            ::close(out[0]);
            if (captureStderr) ::close(errp[0]);
            err = "cannot start " + exe + ": " + std::strerror(rc);
            return false;
        }
        pid_ = pid;
        toGame_ = in[1];
        fromGame_ = out[0];
        errFromGame_ = captureStderr ? errp[0] : -1;
        buffer_.clear();
        return true;
    }

    bool send(const std::string& line) {
        if (toGame_ < 0) return false;
        std::string s = line + "\n";
        size_t done = 0;
        while (done < s.size()) {
            const ssize_t n = ::write(toGame_, s.data() + done, s.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += size_t(n);
        }
        return true;
    }

    // The next line of standard output; nothing on end of output or timeout.
    std::optional<std::string> readLine(int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (const size_t nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return std::nullopt;
            pollfd p{fromGame_, POLLIN, 0};
            const int r = ::poll(&p, 1, int(left.count()));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return std::nullopt;
            char chunk[65536];
            const ssize_t n = ::read(fromGame_, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, size_t(n));
        }
    }

    // Waits until the game has read every byte sent to it, that is until its input pipe is empty.
    bool waitInputRead(int timeoutMs) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            int queued = 0;
            if (toGame_ < 0 || ::ioctl(toGame_, FIONREAD, &queued) != 0) return false;
            if (queued == 0) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            ::usleep(1000);
        }
    }

    void closeInput() {
        if (toGame_ >= 0) ::close(toGame_);
        toGame_ = -1;
    }

    void signal(int sig) {
        if (pid_ > 0) ::kill(pid_, sig);
    }

    // Waits for the exit; the rest of stdout and stderr are read so the child never blocks on them.
    // Returns the exit code, 128 + signal when killed, or -1 on timeout (the child is then killed).
    int wait(int timeoutMs, std::string* restOut = nullptr, std::string* restErr = nullptr) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        std::string out = buffer_, errText;
        buffer_.clear();
        for (;;) {
            drain(fromGame_, out);
            drain(errFromGame_, errText);
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                drain(fromGame_, out);
                drain(errFromGame_, errText);
                finish();
                if (restOut) *restOut = out;
                if (restErr) *restErr = errText;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill();
                return -1;
            }
            ::usleep(2000);
        }
    }

    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        finish();
    }

private:
    static void drain(int fd, std::string& into) {
        if (fd < 0) return;
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 0) <= 0) return;
            char chunk[65536];
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n <= 0) return;
            into.append(chunk, size_t(n));
        }
    }
    void finish() {
        closeInput();
        if (fromGame_ >= 0) ::close(fromGame_);
        if (errFromGame_ >= 0) ::close(errFromGame_);
        fromGame_ = errFromGame_ = -1;
        pid_ = -1;
    }

    pid_t pid_ = -1;
    int toGame_ = -1, fromGame_ = -1, errFromGame_ = -1;
    std::string buffer_;
};

// ---- the script -------------------------------------------------------------------------------------

class Runner {
public:
    Runner(std::string exe, std::string script, fs::path scratch)
        : exe_(std::move(exe)), script_(std::move(script)), scratch_(std::move(scratch)) {
        data_ = scratch_ / "data";
    }

    int run() {
        if (!std::ifstream(script_)) {
            std::cerr << script_ << ": cannot be read\n";
            return 2;
        }
        playing_.push_back(fs::weakly_canonical(script_));
        if (!play(script_, "") || fatal_) return finish();
        if (game_.running()) {
            game_.closeInput();
            const int code = game_.wait(kAnswerTimeoutMs);
            if (code != 0) {
                where_ = script_ + ": end";
                fail("the game exited with " + std::to_string(code) + " at the end of the input, expected 0");
            }
        }
        return finish();
    }

private:
    // Plays the steps of one file; `from` says where it was included ("" for the script itself).
    // False when the file cannot be read or a step is fatal.
    bool play(const fs::path& file, const std::string& from) {
        std::ifstream in(file);
        if (!in) {
            fatal_ = true;
            return fail("cannot read " + file.string());
        }
        std::string line;
        int lineNo = 0;
        while (std::getline(in, line)) {
            ++lineNo;
            if (line.find_first_not_of(" \t\r") == std::string::npos || line.front() == '#') continue;
            const std::string here = file.string() + ":" + std::to_string(lineNo);
            where_ = here + from;
            json step;
            try {
                step = json::parse(line);
            } catch (const json::parse_error& e) {
                fatal_ = true;
                return fail("the script line is not JSON: " + std::string(e.what()));
            }
            if (!step.is_object()) {
                fatal_ = true;
                return fail("a script line is a JSON object");
            }
            if (step.value("driver", "") == "include") {
                const fs::path inner = fs::weakly_canonical(file.parent_path() / step.value("file", ""));
                if (std::find(playing_.begin(), playing_.end(), inner) != playing_.end()) {
                    fatal_ = true;
                    return fail(inner.string() + " includes itself");
                }
                playing_.push_back(inner);
                const bool ok = play(inner, " (included from " + here + from + ")");
                playing_.pop_back();
                if (!ok) return false;
                continue;
            }
            ++steps_;
            if (!(step.contains("driver") ? directive(step) : command(step)) && fatal_) return false;
        }
        return true;
    }

    int finish() {
        game_.kill();
        std::cout << script_ << ": " << steps_ << " steps, " << failures_ << " failed\n";
        return failures_ == 0 ? 0 : 1;
    }

    bool fail(const std::string& why) {
        ++failures_;
        std::cout << where_ << ": " << why << "\n";
        return false;
    }

    std::string expand(const std::string& s) const {
        return replaceAll(replaceAll(s, "$DATA", data_.string()), "$TMP", scratch_.string());
    }

    std::vector<std::string> argsOf(const json& step) const {
        std::vector<std::string> args;
        if (step.contains("args"))
            for (const auto& a : step["args"]) args.push_back(expand(a.get<std::string>()));
        return args;
    }

    bool startGame(const std::vector<std::string>& extra) {
        std::vector<std::string> args{"--headless", "--data-dir", data_.string(), "--automation", "-"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string err;
        if (!game_.start(exe_, args, false, err)) {
            fatal_ = true;
            return fail(err);
        }
        return true;
    }

    bool expectExit(const json& step, int code) {
        const int want = step.value("exit", 0);
        if (code == -1) return fail("the game did not exit in time");
        if (code != want) return fail("exit code " + std::to_string(code) + ", expected " + std::to_string(want));
        return true;
    }

    bool exchange(const std::string& sent, const json& expect) {
        if (!game_.running() && !startGame({})) return false;
        if (!game_.send(sent)) {
            fatal_ = true;
            return fail("the game does not read its input any more (sent " + sent + ")");
        }
        const auto answer = game_.readLine(kAnswerTimeoutMs);
        if (!answer) {
            fatal_ = true;
            return fail("no answer to " + sent);
        }
        json got;
        try {
            got = json::parse(*answer);
        } catch (const json::parse_error&) {
            return fail("the answer is not JSON: " + *answer);
        }
        if (!got.is_object() || !got.contains("ok") || !got["ok"].is_boolean())
            return fail("the answer has no \"ok\": " + *answer);
        if (!got["ok"].get<bool>() && (!got.contains("error") || !got["error"].is_string() || got["error"].get<std::string>().empty()))
            return fail("a failed answer carries no readable \"error\": " + *answer);
        std::string why;
        if (!match(got, expect, "", why)) return fail(why + "\n    sent: " + sent + "\n    got:  " + *answer);
        return true;
    }

    bool command(json step) {
        json expect = step.contains("expect") ? step["expect"] : json{{"ok", true}};
        step.erase("expect");
        return exchange(step.dump(), expect);
    }

    bool directive(const json& step) {
        const std::string what = step["driver"].get<std::string>();
        if (what == "start") {
            if (game_.running()) return fail("the game is already running");
            return startGame(argsOf(step));
        }
        if (what == "raw") {
            json expect = step.contains("expect") ? step["expect"] : json{{"ok", true}};
            return exchange(step["line"].get<std::string>(), expect);
        }
        if (what == "send") {
            if (!game_.running() && !startGame({})) return false;
            if (!game_.send(step["line"].get<std::string>())) return fail("the game does not read its input any more");
            return true;
        }
        if (what == "until_read") {
            if (!game_.running()) return fail("the game is not running");
            if (!game_.waitInputRead(kAnswerTimeoutMs)) return fail("the game did not read its input in time");
            return true;
        }
        if (what == "close") {
            if (!game_.running()) return fail("the game is not running");
            game_.closeInput();
            return expectExit(step, game_.wait(kAnswerTimeoutMs));
        }
        if (what == "wait_exit") {
            if (!game_.running()) return fail("the game is not running");
            std::string rest;
            const int code = game_.wait(kAnswerTimeoutMs, &rest);
            if (!rest.empty()) fail("output after the last answer: " + rest);
            return expectExit(step, code);
        }
        if (what == "signal") {
            if (!game_.running()) return fail("the game is not running");
            const std::string name = step.value("signal", "TERM");
            game_.signal(name == "INT" ? SIGINT : name == "KILL" ? SIGKILL : SIGTERM);
            std::string rest;
            bool ok = expectExit(step, game_.wait(kAnswerTimeoutMs, &rest));
            std::string why;
            if (step.contains("stdout") && !match(json(rest), step["stdout"], "stdout", why)) ok = fail(why);
            return ok;
        }
        if (what == "run") {
            if (game_.running()) return fail("the game is already running");
            std::string err;
            if (!game_.start(exe_, argsOf(step), true, err)) {
                fatal_ = true;
                return fail(err);
            }
            game_.closeInput();
            std::string out, errText;
            const int code = game_.wait(kAnswerTimeoutMs, &out, &errText);
            bool ok = expectExit(step, code);
            std::string why;
            if (step.contains("stderr") && !match(json(errText), step["stderr"], "stderr", why)) ok = fail(why);
            if (step.contains("stdout") && !match(json(out), step["stdout"], "stdout", why)) ok = fail(why);
            return ok;
        }
        if (what == "write_file") {
            const fs::path p = expand(step["path"].get<std::string>());
            const fs::path full = p.is_absolute() ? p : scratch_ / p;
            std::ofstream(full, std::ios::binary) << step["text"].get<std::string>();
            return true;
        }
        if (what == "until_answer") return untilAnswer(step);
        if (what == "touch_drive") return touchDrive(step);
        fatal_ = true;
        return fail("unknown driver step \"" + what + "\"");
    }

    bool untilAnswer(const json& step) {
        if (!step.contains("line") || !step["line"].is_object()) return fail("until_answer needs a command object in \"line\"");
        if (!game_.running() && !startGame({})) return false;
        const json expect = step.contains("expect") ? step["expect"] : json{{"ok", true}};
        const double every = step.value("every", 0.25), timeout = step.value("timeout", 30.0);
        const std::string sent = step["line"].dump();
        for (double waited = 0;; waited += every) {
            const auto got = ask(step["line"]);
            if (!got) return false;
            std::string why;
            if (match(*got, expect, "", why)) return true;
            if (waited >= timeout)
                return fail("no matching answer within " + std::to_string(timeout) + " s: " + why + "\n    sent: " + sent +
                            "\n    got:  " + got->dump());
            if (!ask(json{{"cmd", "wait"}, {"seconds", every}})) return false;
        }
    }

    // One exchange whose answer the step reads; a failed or missing answer fails the step.
    std::optional<json> ask(const json& cmd) {
        if (!game_.send(cmd.dump())) {
            fatal_ = true;
            fail("the game does not read its input any more");
            return std::nullopt;
        }
        const auto answer = game_.readLine(kAnswerTimeoutMs);
        if (!answer) {
            fatal_ = true;
            fail("no answer to " + cmd.dump());
            return std::nullopt;
        }
        json got = json::parse(*answer, nullptr, false);
        if (got.is_discarded() || !got.is_object() || !got.value("ok", false)) {
            fail("sent " + cmd.dump() + "\n    got:  " + *answer);
            return std::nullopt;
        }
        return got;
    }

    static std::array<float, 3> vec3(const json& v) { return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()}; }

    // The person at the screen: reads the road's waypoints once, then every few frames the car's
    // pose, and answers with raw touches (and tilt readings), as docs/automation.md describes.
    bool touchDrive(const json& step) {
        if (!game_.running()) return fail("the game is not running");
        const std::string scheme = step.value("scheme", "touch");
        if (scheme != "touch" && scheme != "wheel" && scheme != "tilt") return fail("touch_drive: unknown scheme " + scheme);
        const std::string until = step.value("until", "");
        const float timeout = step.value("timeout", 60.0f), pace = step.value("pace", 55.0f), boost = step.value("boost", 0.0f);
        auto place = [&](const char* key) -> std::optional<std::array<float, 2>> {
            if (!step.contains(key)) return std::nullopt;
            return std::array<float, 2>{step[key][0].get<float>(), step[key][1].get<float>()};
        };
        const auto gas = place("gas"), brake = place("brake"), nitro = place("nitro"), left = place("left"), right = place("right"),
                   wheel = place("wheel");
        const float radius = step.value("radius", 120.0f);
        if (!gas) return fail("touch_drive: no \"gas\" place");
        if (scheme == "touch" && (!left || !right)) return fail("touch_drive: the touch scheme needs \"left\" and \"right\"");
        if (scheme == "wheel" && !wheel) return fail("touch_drive: the wheel scheme needs \"wheel\"");
        // The road: the level's route, in order.
        const auto found = ask({{"cmd", "find"}, {"component", "WaypointContainer"}});
        if (!found) return false;
        std::string routePath;
        for (const auto& p : (*found)["paths"])
            // The arena's "Waypoints" are one-point routes the modes move about, not a road.
            if (p.get<std::string>().ends_with("/Waypoints") && p.get<std::string>().find("/AreenaEnv/") == std::string::npos)
                routePath = p.get<std::string>();
        if (routePath.empty()) return fail("touch_drive: no level route (Waypoints)");
        const auto tree = ask({{"cmd", "tree"}, {"path", routePath}, {"depth", 1}});
        if (!tree) return false;
        std::vector<std::array<float, 3>> road;
        for (const auto& c : (*tree)["tree"]["children"]) {
            const auto wp = ask({{"cmd", "get"}, {"path", routePath + "/" + c["name"].get<std::string>()}});
            if (!wp) return false;
            road.push_back(vec3((*wp)["position"]));
        }
        if (road.size() < 2) return fail("touch_drive: the route has fewer than two waypoints");

        // Fingers: 1 on the gas (or the brake), 2 on the nitro, 3 steering.
        auto touch = [&](int id, const std::array<float, 2>& at, bool down) {
            return ask({{"cmd", "pointer"}, {"id", id}, {"x", at[0]}, {"y", at[1]}, {"down", down}}).has_value();
        };
        const int framesPerLook = 3;
        const float dt = 1.0f / 60.0f * float(framesPerLook);
        bool gasDown = false, brakeDown = false, nitroDown = false;
        int steering = 0;   // -1 left finger down, 1 right, 0 none (touch scheme)
        bool wheelHeld = false;
        size_t next = 1;
        std::array<float, 3> last{};
        bool haveLast = false;
        float t = 0, boosted = 0, gaugeAtBoost = -1, gaugeLow = 2;
        for (; t < timeout; t += dt) {
            if (!until.empty()) {
                const auto target = ask({{"cmd", "get"}, {"path", until}});
                if (!target) return false;
                if (!(*target)["active"].get<bool>()) break;
            }
            const auto car = ask({{"cmd", "get"}, {"component", "MainScript"}, {"field", "Player"}});
            if (!car) return false;
            if (!car->contains("position")) return fail("touch_drive: no player vehicle");
            const auto p = vec3((*car)["position"]);
            const float yaw = (*car)["rotation"][1].get<float>() * 3.14159265f / 180.0f;
            const float kmh = haveLast ? std::hypot(p[0] - last[0], p[2] - last[2]) / dt * 3.6f : 0.0f;
            last = p;
            haveLast = true;
            // The road just ahead: the next waypoint reached or passed, then a point 10 m + 0.4 s on.
            auto flatDist = [&](const std::array<float, 3>& a) { return std::hypot(a[0] - p[0], a[2] - p[2]); };
            while (next + 1 < road.size()) {
                const auto& w = road[next];
                const float lx = road[next + 1][0] - w[0], lz = road[next + 1][2] - w[2];
                if (flatDist(w) < 6 || ((p[0] - w[0]) * lx + (p[2] - w[2]) * lz > 0 && flatDist(w) < 30)) ++next;
                else break;
            }
            std::array<float, 3> aim = road[next];
            float ahead = 8.0f + 0.4f * kmh / 3.6f;
            for (size_t i = next; i < road.size() && ahead > 0; ++i) {
                aim = road[i];
                if (i + 1 < road.size()) ahead -= std::hypot(road[i + 1][0] - road[i][0], road[i + 1][2] - road[i][2]);
            }
            const float fx = std::sin(yaw), fz = std::cos(yaw), ax = aim[0] - p[0], az = aim[2] - p[2];
            const float angle = std::atan2(fz * ax - fx * az, fx * ax + fz * az);   // > 0: the road goes right
            const float want = std::clamp(angle * 2.5f, -1.0f, 1.0f);              // of full lock

            // Pedals: the gas up to the pace, the brake well above it.
            const bool wantGas = kmh < pace, wantBrake = brake && kmh > pace + 25;
            if (wantGas != gasDown && !touch(1, *gas, wantGas)) return false;
            gasDown = wantGas;
            if (brake && wantBrake != brakeDown && !touch(4, *brake, wantBrake)) return false;
            brakeDown = wantBrake;
            // The boost, once, as soon as the car rolls.
            if (nitro && boost > 0 && kmh > 10 && boosted < boost) {
                if (!nitroDown) {
                    const auto g = ask({{"cmd", "get"}, {"component", "MainScript"}, {"field", "NOSFillBar"}});
                    if (!g) return false;
                    gaugeAtBoost = g->value("fill", -1.0f);
                    if (!touch(2, *nitro, true)) return false;
                    nitroDown = true;
                }
                boosted += dt;
                if (boosted >= boost) {
                    const auto g = ask({{"cmd", "get"}, {"component", "MainScript"}, {"field", "NOSFillBar"}});
                    if (!g) return false;
                    gaugeLow = g->value("fill", 2.0f);
                    if (!touch(2, *nitro, false)) return false;
                    nitroDown = false;
                }
            }
            // Steering.
            if (scheme == "touch") {
                const int side = want > 0.15f ? 1 : want < -0.15f ? -1 : 0;
                if (side != steering) {
                    if (steering != 0 && !touch(3, steering > 0 ? *right : *left, false)) return false;
                    if (side != 0 && !touch(3, side > 0 ? *right : *left, true)) return false;
                    steering = side;
                }
            } else if (scheme == "wheel") {
                // The finger starts at the top of the wheel and circles its centre: clockwise steers right.
                const float deg = want * 110.0f * 3.14159265f / 180.0f;
                const std::array<float, 2> at{(*wheel)[0] + radius * std::sin(deg), (*wheel)[1] - radius * std::cos(deg)};
                if (!wheelHeld && !touch(3, {(*wheel)[0], (*wheel)[1] - radius}, true)) return false;
                wheelHeld = true;
                if (!touch(3, at, true)) return false;
            } else {
                // Held as when the scheme was chosen (flat), tipped to the side to steer: 0.4 g is full lock.
                if (!ask({{"cmd", "tilt"}, {"x", want * 0.4f}, {"y", 0.0f}, {"z", -1.0f}})) return false;
            }
            if (!ask({{"cmd", "frames"}, {"count", framesPerLook}})) return false;
        }
        // Fingers off.
        if (gasDown) touch(1, *gas, false);
        if (brakeDown) touch(4, *brake, false);
        if (nitroDown) touch(2, *nitro, false);
        if (steering != 0) touch(3, steering > 0 ? *right : *left, false);
        if (wheelHeld) touch(3, {(*wheel)[0], (*wheel)[1] - radius}, false);
        if (scheme == "tilt") ask({{"cmd", "tilt"}, {"x", 0.0f}, {"y", 0.0f}, {"z", -1.0f}});
        if (t >= timeout)
            return fail("touch_drive: " + until + " still shown after " + std::to_string(int(timeout)) + " s (the car at waypoint " +
                        std::to_string(next) + " of " + std::to_string(road.size()) + ", at " + std::to_string(int(last[0])) + ", " +
                        std::to_string(int(last[1])) + ", " + std::to_string(int(last[2])) + ")");
        std::cout << where_ << ": touch_drive (" << scheme << ") reached " << until << " after " << t << " s of game time, at waypoint "
                  << next << " of " << road.size() << "\n";
        if (boost > 0 && nitro && !(gaugeLow < gaugeAtBoost))
            return fail("touch_drive: the nitro gauge did not fall while the nitro button was held (" + std::to_string(gaugeAtBoost) +
                        " -> " + std::to_string(gaugeLow) + ")");
        return true;
    }

    std::string exe_, script_;
    fs::path scratch_, data_;
    Game game_;
    std::string where_;
    std::vector<fs::path> playing_;   // the script and the files it is including, outermost first
    int steps_ = 0, failures_ = 0;
    bool fatal_ = false;
};

} // namespace

int main(int argc, char** argv) {
    std::string exe, script;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string k = argv[i];
        if (k == "--exe") exe = argv[i + 1];
        else if (k == "--script") script = argv[i + 1];
    }
    if (exe.empty() || script.empty()) {
        std::cerr << "usage: e2e_driver --exe PATH --script FILE.jsonl\n";
        return 2;
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::string tmpl = (fs::temp_directory_path() / "skyramp-e2e-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const fs::path scratch = tmpl;
    int rc;
    {
        Runner runner(exe, script, scratch);
        rc = runner.run();
    }
    std::error_code ec;
    fs::remove_all(scratch, ec);
    return rc;
}
