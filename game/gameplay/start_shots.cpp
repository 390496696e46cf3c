/*
 * Drives the countdown text and the circling camera. Each component keeps its own elapsed time,
 * reset on enable and advanced by game time, and derives its whole output from it, so showing the
 * object again replays it from the beginning.
 */
#include "game/gameplay/start_shots.hpp"

#include <cmath>

#include "engine/render/camera.hpp"
#include "engine/ui/text.hpp"
#include "game/gameplay/main_script.hpp"

namespace game {

std::string CountdownDisplay::textAt(float t) const {
    // With controlsAt = 9, t = 0 gives "GET READY", t = 6 gives "3", t = 8.5 leaves 0.5 and rounds
    // up to "1", and t = 9 gives "GO!", which lasts until 9.8.
    const float toGo = controlsAt - t;   // seconds until the controls
    if (toGo > 3) return "GET READY";
    if (toGo > 0) return std::to_string(int(std::ceil(toGo)));
    if (toGo > -goSeconds) return "GO!";
    return "";
}

void CountdownDisplay::onEnable() {
    elapsed_ = 0;
    if (Label) Label->text = textAt(0);
}

void CountdownDisplay::update() {
    elapsed_ += Time::deltaTime();
    const std::string text = textAt(elapsed_);
    // Empty text means the countdown is over.
    if (text.empty()) {
        if (Panel) Panel->setActive(false);
        return;
    }
    // Written only on a change, though the text is worked out each frame.
    if (Label && Label->text != text) Label->text = text;
}

void CountdownDisplay::reflect(TypeInfo<CountdownDisplay>& t) {
    t.field("Label", &CountdownDisplay::Label)
        .field("Panel", &CountdownDisplay::Panel)
        .field("controlsAt", &CountdownDisplay::controlsAt)
        .field("goSeconds", &CountdownDisplay::goSeconds)
        .method("textAt", &CountdownDisplay::textAt);
}

void StartingShot::onEnable() {
    elapsed_ = 0;
    place();
}

void StartingShot::lateUpdate() {
    elapsed_ += Time::deltaTime();
    place();
}

void StartingShot::place() {
    MainScript* ms = MainScript::Instance();
    GameObject* car = ms ? ms->Player.get() : nullptr;
    if (!Cam || !car) return;
    const Transform& ct = car->transform();
    const Vec3 fwd = ct.rotation() * Vec3(0, 0, 1);
    // Measured from +z towards +x, matching the sine and cosine used for the eye below. With the
    // defaults, after 5 seconds the camera stands 140 + 70 = 210 degrees from straight ahead, at
    // radius 11 * 0.9 = 9.9.
    const float yaw = std::atan2(fwd.x, fwd.z) + (startAngle + degreesPerSecond * elapsed_) * kDeg2Rad;
    // Closes in by a fifth over the first ten seconds.
    const float r = radius * (1.0f - 0.2f * std::min(elapsed_ / 10.0f, 1.0f));
    // Aims a little above the car's origin; height is added to this point, not to the ground.
    const Vec3 focus = ct.position() + Vec3(0, 0.8f, 0);
    const Vec3 eye = focus + Vec3(std::sin(yaw) * r, height, std::cos(yaw) * r);
    Transform& cam = Cam->transform();
    cam.setPosition(eye);
    cam.lookAt(focus);
}

void StartingShot::reflect(TypeInfo<StartingShot>& t) {
    t.field("Cam", &StartingShot::Cam)
        .field("radius", &StartingShot::radius)
        .field("height", &StartingShot::height)
        .field("degreesPerSecond", &StartingShot::degreesPerSecond)
        .field("startAngle", &StartingShot::startAngle);
}

} // namespace game
