#pragma once
// The resume-count panel: shown when the player resumes from the pause, it hands over to the run
// (OnComplete, bound to MainScript.ActualResume) as soon as it appears; it shows no countdown.
#include "engine/core/behaviour.hpp"

namespace engine {
class Image;
class Text;
} // namespace engine

namespace game {

using namespace engine;

class ResumeTime : public Behaviour {
public:
    float From = 3;
    Ref<Text> timeText;
    Ref<Image> Circle;
    SceneEvent OnStart, OnComplete;

    void onEnable() override;
    static void reflect(TypeInfo<ResumeTime>& t);

private:
    float t = 0;
};

} // namespace game
