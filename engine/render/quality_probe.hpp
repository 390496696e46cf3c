#pragma once
// The graphics quality chosen by measuring: while the player has not picked one (render.quality
// "auto"), the first seconds of gameplay are timed and the game steps down one level when it cannot
// hold a smooth rate, or up to high where a real GPU has plenty of room; a software rasteriser never
// goes past medium. The window feeds it the real time of each gameplay frame; the verdict is kept in
// the preference store, so later runs start at the measured level.
#include <array>
#include <cstddef>

namespace engine {

class QualityProbe {
public:
    enum Level { Low = 0, Medium = 1, High = 2 };
    // The first frames of a run carry loading and shader building: they are not counted.
    static constexpr double kSkipSeconds = 1.0;
    // Then this much gameplay is watched before deciding.
    static constexpr double kWatchSeconds = 4.0;
    // Smooth: half the frames within 1/45 s and nine in ten within 1/30 s.
    static constexpr double kSmoothMedianSeconds = 1.0 / 45.0;
    static constexpr double kSmoothP90Seconds = 1.0 / 30.0;
    // Room for more: nine in ten frames within 1/100 s (multisampling and the far distance cost about
    // half the frame rate).
    static constexpr double kRoomP90Seconds = 1.0 / 100.0;
    // A frame this long is a stall (a load, the window in the background), not the renderer's pace.
    static constexpr double kStallSeconds = 0.25;

    QualityProbe(Level current, bool softwareRenderer) : current_(current), software_(softwareRenderer) {}

    // One gameplay frame of `seconds`. True once the verdict is in (later frames change nothing).
    bool add(double seconds);
    bool decided() const { return decided_; }
    // The level to draw with (the current one until decided).
    Level level() const { return level_ >= 0 ? Level(level_) : current_; }

    // The share `q` (0..1) of the watched frame times, in seconds (0 with none).
    double percentile(double q) const;

private:
    void decide();
    static constexpr size_t kMaxFrames = 2048;   // 4 s at 500 fps; faster machines decide early
    std::array<float, kMaxFrames> frames_{};
    size_t count_ = 0;
    double skipped_ = 0, watched_ = 0;
    Level current_;
    bool software_;
    bool decided_ = false;
    int level_ = -1;
};

// "low", "medium", "high"; null for anything else.
const char* qualityName(QualityProbe::Level l);
// The level of a name; false for a name that is none.
bool qualityLevel(const char* name, QualityProbe::Level& out);

} // namespace engine
