#pragma once
// Helpers of the window tests: running a program and reading what it printed, temporary folders, the
// paths of the built programs and the sanitizer settings their runs need.
#include <map>
#include <string>
#include <vector>

namespace window_test {

struct RunResult {
    int exitCode = -1;     // the status, or 128 + signal
    bool timedOut = false;
    std::string out, err;
};

// Runs `argv` with the current environment changed by `env` ("NAME" → value; an empty value unsets
// it). Kills it after `timeoutSeconds`.
RunResult run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
              double timeoutSeconds = 90);

// The complete lines of `text` (one automation answer each), without their line ends.
std::vector<std::string> linesOf(const std::string& text);

// A fresh folder under the temp directory, removed when the object goes.
class TempDir {
public:
    explicit TempDir(const std::string& tag);
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string windowExe();     // the built skyramp (it opens the window unless --headless)
std::string suppressions();  // the leak checker's list of system-library leaks
bool haveXvfbRun();

// The environment a windowed child runs with: ES 3.0 pinned, no sound device, the leak list.
std::map<std::string, std::string> childEnv();

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);

} // namespace window_test
