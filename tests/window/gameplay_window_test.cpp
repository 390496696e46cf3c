// A jungle level played in the game window on a virtual X display, the way a player goes through it:
// the direct way in with the mode's introduction already seen, the objective panel, the level's
// introduction and its skip button, the countdown, then either the bot drives to the finish (the
// completion panel pays the level's reward) or the car is driven off the track twice and the second
// chance declined (the fail panel with the fall's hint). Each run's panel is checked on a screenshot.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <nlohmann/json.hpp>

#include "app/host/options.hpp"
#include "engine/render/gles/gles_renderer.hpp"
#include "tests/window/window_test_support.hpp"

using namespace window_test;
using json = nlohmann::json;

namespace {

constexpr int kLevel = 20;   // the first installed jungle level (mode 2)
const std::string kLevelKey = "GameThings." + std::to_string(kLevel);
constexpr int kStartCash = 250;

// Commands of one run, each remembered by its place so that its answer can be looked up.
class Script {
public:
    size_t add(json cmd) {
        lines_.push_back(std::move(cmd));
        return lines_.size() - 1;
    }
    std::string text() const {
        std::string s;
        for (const json& l : lines_) s += l.dump() + "\n";
        return s;
    }
    const json& command(size_t i) const { return lines_.at(i); }
    size_t size() const { return lines_.size(); }

private:
    std::vector<json> lines_;
};

json cmd(const char* name, json fields = json::object()) {
    fields["cmd"] = name;
    return fields;
}
json untilActive(const std::string& path, double timeout, bool active = true) {
    return cmd("until", {{"path", path}, {"active", active}, {"timeout", timeout}});
}
json getPath(const std::string& path) { return cmd("get", {{"path", path}}); }
json getField(const char* component, const std::string& field) {
    return cmd("get", {{"component", component}, {"field", field}});
}
json tapBinding(const char* binding) { return cmd("tap", {{"binding", binding}}); }
json readCash() { return cmd("call", {{"class", "DataStorage"}, {"method", "Cash"}, {"args", json::array()}}); }

// A pixel test over the middle of the screen (where the result panels sit), with the least number of
// pixels that must pass it.
struct ColourCheck {
    const char* what;
    bool (*test)(const uint8_t*);
    int atLeast;
};

bool orange(const uint8_t* p) { return p[0] > 220 && p[1] > 110 && p[1] < 170 && p[2] < 60; }
bool white(const uint8_t* p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; }
bool darkPanel(const uint8_t* p) { return p[0] < 50 && p[1] < 50 && p[2] < 70 && p[2] > p[0]; }
bool gold(const uint8_t* p) { return p[0] > 230 && p[1] > 180 && p[1] < 230 && p[2] < 110; }
bool hintRed(const uint8_t* p) { return p[0] > 190 && p[1] < 70 && p[2] > 50 && p[2] < 110; }

// A screenshot that is a real picture: the window's size, many colours, not one flat tone, and the
// panel's parts in their colours.
void checkPanelPicture(const std::string& file, const std::vector<ColourCheck>& checks) {
    engine::RgbaImage img;
    std::string err;
    ASSERT_TRUE(engine::readPng(file, img, err)) << err;
    ASSERT_EQ(img.width, 1280);
    ASSERT_EQ(img.height, 720);
    std::set<int> colours;
    double sum = 0, sum2 = 0;
    int n = 0;
    for (int y = 0; y < img.height; y += 4)
        for (int x = 0; x < img.width; x += 4) {
            const uint8_t* p = img.at(x, y);
            colours.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            const double l = (p[0] * 30 + p[1] * 59 + p[2] * 11) / 100.0;
            sum += l;
            sum2 += l * l;
            ++n;
        }
    EXPECT_GT(colours.size(), 40u) << file << ": the picture is nearly uniform";
    const double mean = sum / n;
    EXPECT_GT(std::sqrt(sum2 / n - mean * mean), 20.0) << file << ": hardly any contrast";
    for (const ColourCheck& c : checks) {
        int count = 0;
        for (int y = 60; y < 660; ++y)
            for (int x = 200; x < 1080; ++x) count += c.test(img.at(x, y));
        EXPECT_GE(count, c.atLeast) << file << ": too little " << c.what;
    }
}

class WindowPlay : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveXvfbRun()) GTEST_SKIP() << "xvfb-run is not installed (apt-get install xvfb xauth)";
        dir_ = std::make_unique<TempDir>("play");
        // A first start on this data folder: the jungle introduction plays for a new player. Marking it
        // seen (and giving some cash to add to) is what a player who has watched it once has stored.
        Script first;
        first.add(cmd("scene"));
        const size_t intro = first.add(getPath("//Mode2CutScene"));
        first.add(cmd("setpref", {{"key", "Mode2CutScene"}, {"int", 1}}));
        first.add(cmd("setpref", {{"key", "Cash"}, {"int", kStartCash}}));
        first.add(cmd("quit"));
        std::vector<json> answers;
        ASSERT_NO_FATAL_FAILURE(play(first, {}, answers, 120));
        if (IsSkipped()) return;
        EXPECT_EQ(answers[0]["scene"], "GamePlay") << "the direct way in";
        EXPECT_EQ(answers[intro]["active"], true) << "a new player sees the mode's introduction";
    }

    // Runs the window game on the folder with `script` (after the direct way into the level) and
    // hands back one answer per command.
    void play(const Script& script, const std::vector<std::string>& extra, std::vector<json>& answers,
              double timeoutSeconds) {
        const std::string file = dir_->file("script.jsonl");
        writeFile(file, script.text());
        std::vector<std::string> argv = {"xvfb-run", "-a", "-s", "-screen 0 1280x720x24", windowExe(),
                                         "--data-dir", dir_->path(), "--automation", file};
        // These runs check what a player goes through, not the look (tests/window/render_test.cpp does):
        // the flat style keeps a whole level under the sanitizers quick enough on a busy machine.
        for (const char* s : {"debug.mode=2", "debug.level=20", "debug.vehicle=0", "render.style=flat"}) {
            argv.push_back("--set");
            argv.push_back(s);
        }
        argv.insert(argv.end(), extra.begin(), extra.end());
        auto env = childEnv();
        env["SDL_VIDEODRIVER"] = "x11";
        const RunResult r = run(argv, env, timeoutSeconds);
        ASSERT_FALSE(r.timedOut) << "the run did not end in " << timeoutSeconds << " s\n" << r.out << r.err;
        if (r.exitCode == app::kUsageExitCode && r.err.find("neither OpenGL ES 3.0 nor OpenGL 3.3") != std::string::npos)
            GTEST_SKIP() << "no GL driver here: " << r.err;
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::vector<std::string> lines = linesOf(r.out);
        ASSERT_EQ(lines.size(), script.size()) << r.out << r.err;
        answers.clear();
        for (size_t i = 0; i < lines.size(); ++i) {
            answers.push_back(json::parse(lines[i], nullptr, false));
            ASSERT_FALSE(answers.back().is_discarded()) << "answer " << i << " is not JSON: " << lines[i];
            EXPECT_EQ(answers.back()["ok"], true) << script.command(i).dump() << "\n  → " << lines[i];
        }
    }

    // The run's opening as a player goes through it: the objective panel (the game frozen behind it),
    // PLAY, the level's introduction skipped once its button may be pressed, the countdown until the
    // controls show. checkOpening reads what it answered.
    struct Opening {
        size_t objective, frozen, levelIntro, controls;
    };
    static Opening openLevel(Script& s) {
        Opening o;
        o.objective = s.add(untilActive("Canvas/ObjectivePanel", 30));
        o.frozen = s.add(cmd("static", {{"class", "Time"}, {"field", "timeScale"}}));
        s.add(tapBinding("MainScript.StartGameNow"));
        o.levelIntro = s.add(getPath("//JungleModeLvl20"));
        s.add(cmd("wait", {{"seconds", 5.1}}));
        s.add(tapBinding("MainScript.skipBtnFun"));
        o.controls = s.add(untilActive("Canvas/GamePlayScreen", 15));
        return o;
    }
    static void checkOpening(const std::vector<json>& a, const Opening& o) {
        EXPECT_EQ(a[o.objective]["frames"], 0) << "the objective panel is up at once";
        EXPECT_EQ(a[o.frozen]["value"], 0) << "the game waits behind the objective panel";
        EXPECT_EQ(a[o.levelIntro]["active"], true) << "the level's introduction plays after PLAY";
        EXPECT_GT(a[o.controls]["frames"].get<int>(), 0) << "the countdown comes before the controls";
    }

    std::unique_ptr<TempDir> dir_;
};

} // namespace

// The bot drives the whole level: the completion panel shows in time with the level's reward added to
// the cash the player had, the next level opens, and the panel is on the screen.
TEST_F(WindowPlay, TheBotDrivesToTheFinishAndTheRewardIsPaid) {
    Script s;
    const size_t scene = s.add(cmd("scene"));
    const size_t introSkipped = s.add(getPath("//Mode2CutScene"));
    const size_t reward = s.add(getField("MainScript", kLevelKey + ".RewardCash"));
    const size_t levelTime = s.add(getField("MainScript", kLevelKey + ".Time"));
    const size_t cashBefore = s.add(readCash());
    const Opening opening = openLevel(s);
    const size_t started = s.add(cmd("time"));
    s.add(cmd("bot", {{"on", true}}));
    // Generous: the bot takes about half of the level's 80 s.
    s.add(untilActive("Canvas/LevelCompleteScreen", 150));
    const size_t finished = s.add(cmd("time"));
    const size_t cashAfter = s.add(readCash());
    const size_t complete = s.add(cmd("static", {{"class", "DataStorage"}, {"field", "level_complete"}}));
    const size_t unlocked = s.add(cmd("call", {{"class", "DataStorage"}, {"method", "Level"}, {"args", json::array()}}));
    const size_t hud = s.add(getPath("Canvas/GamePlayScreen"));
    const size_t cashText = s.add(getPath("Canvas/LevelCompleteScreen/Box/CompleteScreen/CashText"));
    const size_t timeText = s.add(getPath("Canvas/LevelCompleteScreen/Box/CompleteScreen/LCTimeText"));
    const size_t stored = s.add(cmd("prefs"));
    s.add(cmd("frames", {{"count", 30}}));
    const std::string shot = dir_->file("complete.png");
    s.add(cmd("screenshot", {{"file", shot}}));
    s.add(cmd("quit"));

    std::vector<json> a;
    // A whole level at the window's frame rate under the sanitizers: on a busy machine that is slow.
    ASSERT_NO_FATAL_FAILURE(play(s, {}, a, 460));
    if (IsSkipped()) return;
    EXPECT_EQ(a[scene]["scene"], "GamePlay");
    EXPECT_EQ(a[introSkipped]["active"], false) << "the stored pref skips the mode's introduction";
    checkOpening(a, opening);
    EXPECT_EQ(a[cashBefore]["value"], kStartCash);

    const int paid = a[reward]["value"].get<int>();
    ASSERT_GT(paid, 0);
    EXPECT_EQ(a[complete]["value"], true);
    EXPECT_EQ(a[cashAfter]["value"], kStartCash + paid) << "the reward is added to what the player had";
    EXPECT_EQ(a[stored]["prefs"]["Cash"]["int"], kStartCash + paid) << "and stored";
    EXPECT_EQ(a[unlocked]["value"], kLevel + 1) << "the next level opens";
    EXPECT_EQ(a[hud]["active"], false) << "the driving controls are gone behind the panel";
    EXPECT_EQ(a[cashText]["text"], std::to_string(paid) + "$");

    // Within the level's time, which the panel shows as used.
    const double limit = a[levelTime]["value"].get<double>();
    const double driven = a[finished]["time"].get<double>() - a[started]["time"].get<double>();
    EXPECT_LT(driven, limit) << "the bot is in time";
    const std::string used = a[timeText]["text"].get<std::string>();
    ASSERT_EQ(used.size(), 5u) << used;
    const int usedSeconds = std::stoi(used.substr(0, 2)) * 60 + std::stoi(used.substr(3, 2));
    EXPECT_GT(usedSeconds, 0) << used;
    EXPECT_LT(usedSeconds, limit) << used;

    // The panel: its orange title band with white letters, its dark box, and the reward in gold.
    checkPanelPicture(shot, {{"orange title band", orange, 40000},
                             {"white title letters", white, 4000},
                             {"dark panel box", darkPanel, 150000},
                             {"gold reward text", gold, 2500}});
}

// Driving off the track: the first fall is forgiven with a respawn at the start, the second fails the
// run. The offer that follows is declined and its fallback advertisement closed: what stays is the fail
// panel with the fall's hint, the run still failed.
TEST_F(WindowPlay, TwoFallsAndADeclinedOfferFailTheLevel) {
    Script s;
    const Opening opening = openLevel(s);
    s.add(cmd("drive", {{"throttle", 1}, {"steer", 1}}));
    const size_t firstFall = s.add(untilActive("Canvas/CrashImage", 20));
    s.add(untilActive("Canvas/CrashImage", 10, false));
    s.add(cmd("frames", {{"count", 10}}));
    const size_t respawns = s.add(getField("MainScript", "reSpawnCount"));
    const size_t notFailed = s.add(getPath("Canvas/LevelFailScreen"));
    const size_t car = s.add(getField("MainScript", "Player"));
    const size_t spawn = s.add(getField("MainScript", "PreviousCheckPoint"));
    s.add(cmd("drive", {{"throttle", 1}, {"steer", -1}}));
    const size_t secondFall = s.add(untilActive("Canvas/CrashImage", 20));
    s.add(untilActive("Canvas/LevelFailScreen", 10));
    const size_t offer = s.add(getPath("Canvas/RewardPanels/RewardPanelfail"));
    const size_t declined = s.add(tapBinding("RewardedInterPanel.Nothanks"));
    s.add(cmd("frames", {{"count", 2}}));
    const size_t offerGone = s.add(getPath("Canvas/RewardPanels/RewardPanelfail"));
    const size_t advert = s.add(getPath("//Interstitial"));
    s.add(cmd("tap", {{"path", "//Interstitial/CloseButton"}}));
    s.add(cmd("wait", {{"seconds", 2}}));
    const size_t advertGone = s.add(getPath("//Interstitial"));
    const size_t failPanel = s.add(getPath("Canvas/LevelFailScreen"));
    const size_t fallHint = s.add(getPath("Canvas/LevelFailScreen/Box/Hint On Fall"));
    const size_t timeHint = s.add(getPath("Canvas/LevelFailScreen/Box/Hint Time Up"));
    const size_t failed = s.add(cmd("static", {{"class", "DataStorage"}, {"field", "Level_Fail"}}));
    const size_t stillOne = s.add(getField("MainScript", "reSpawnCount"));
    const size_t hud = s.add(getPath("Canvas/GamePlayScreen"));
    const size_t events = s.add(cmd("analytics"));
    const std::string shot = dir_->file("failed.png");
    s.add(cmd("screenshot", {{"file", shot}}));
    s.add(cmd("quit"));

    std::vector<json> a;
    // With the ad network up, as on a phone whose player agreed to ads: the fail offer needs it.
    ASSERT_NO_FATAL_FAILURE(play(s, {"--set", "ads.assumeConsent=true"}, a, 440));
    if (IsSkipped()) return;
    checkOpening(a, opening);
    EXPECT_GT(a[firstFall]["frames"].get<int>(), 0) << "the car was on the track when the drive began";
    EXPECT_EQ(a[respawns]["value"], 1) << "the free respawn is used";
    EXPECT_EQ(a[notFailed]["active"], false) << "one fall does not fail the run";
    {
        const json& p = a[car]["position"];
        const json& q = a[spawn]["position"];
        ASSERT_TRUE(p.is_array() && q.is_array()) << a[car] << a[spawn];
        const double d = std::hypot(p[0].get<double>() - q[0].get<double>(), p[2].get<double>() - q[2].get<double>());
        EXPECT_LT(d, 3.0) << "back at the respawn point: " << p << " vs " << q;
    }
    EXPECT_GT(a[secondFall]["frames"].get<int>(), 0) << "a new fall, not the first one's crash";
    EXPECT_EQ(a[offer]["active"], true) << "a failed run offers a rewarded advertisement";
    EXPECT_EQ(a[declined]["path"], "Canvas/RewardPanels/RewardPanelfail/Box/Close");
    EXPECT_EQ(a[offerGone]["active"], false);
    EXPECT_EQ(a[advert]["active"], true) << "declining shows the fallback advertisement";
    EXPECT_EQ(a[advertGone]["active"], false) << "its close button closes it";
    EXPECT_EQ(a[failPanel]["active"], true);
    EXPECT_EQ(a[fallHint]["active"], true);
    EXPECT_EQ(a[timeHint]["active"], false);
    EXPECT_EQ(a[failed]["value"], true) << "declined: the run stays failed";
    EXPECT_EQ(a[stillOne]["value"], 1) << "no respawn after declining";
    EXPECT_EQ(a[hud]["active"], false);
    bool failEvent = false;
    for (const json& e : a[events]["events"]) failEvent = failEvent || e["name"] == "Level_Fail_No_" + std::to_string(kLevel);
    EXPECT_TRUE(failEvent) << a[events];

    // The panel: orange title band, white letters, its dark box and the hint in red.
    checkPanelPicture(shot, {{"orange title band", orange, 40000},
                             {"white title letters", white, 4000},
                             {"dark panel box", darkPanel, 150000},
                             {"red fall hint", hintRed, 1800}});
}
