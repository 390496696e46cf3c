#include "game/gameplay/steering_wheel.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/core/time.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/vehicle/vehicle_input.hpp"

namespace game {

namespace {

// The pointer's bearing around the wheel's centre, in screen degrees (y down: clockwise is positive).
float bearing(const GameObject& wheel, Vec2 position) {
    const auto* rt = wheel.getComponent<RectTransform>();
    const Vec2 d = position - (rt ? rt->centerInReference() : position);
    return std::atan2(d.y, d.x) * kRad2Deg;
}

} // namespace

void SteeringWheel::handlePointerDown(const PointerEvent& e) {
    if (holder_ >= 0) return;   // one hand on the wheel
    holder_ = e.pointerId;
    lastPointerDegrees_ = bearing(Wheel ? *Wheel : gameObject(), e.position);
}

void SteeringWheel::handleDrag(const PointerEvent& e) {
    if (e.pointerId == holder_) follow(e.position);
}

void SteeringWheel::handlePointerUp(const PointerEvent& e) {
    if (e.pointerId == holder_) holder_ = -1;
}

void SteeringWheel::follow(Vec2 position) {
    const float now = bearing(Wheel ? *Wheel : gameObject(), position);
    float turn = now - lastPointerDegrees_;
    // The shorter way round: crossing the bearing's seam is not a full turn.
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    lastPointerDegrees_ = now;
    degrees_ = std::clamp(degrees_ + turn, -maxDegrees, maxDegrees);
    apply();
}

void SteeringWheel::update() {
    if (holder_ >= 0 || degrees_ == 0) return;
    const float step = returnDegreesPerSecond * Time::unscaledDeltaTime();
    degrees_ = std::fabs(degrees_) <= step ? 0.0f : degrees_ - std::copysign(step, degrees_);
    apply();
}

void SteeringWheel::onDisable() {
    holder_ = -1;
    degrees_ = 0;
    apply();
}

void SteeringWheel::apply() {
    // Canvas space has y up, so a clockwise turn on screen is a negative roll.
    if (Wheel) Wheel->transform().setLocalEulerAngles(Vec3(0, 0, -degrees_));
    if (VehicleInput* input = VehicleInput::current()) input->setWheelAngle(maxDegrees > 0 ? degrees_ / maxDegrees : 0.0f);
}

void SteeringWheel::reflect(TypeInfo<SteeringWheel>& t) {
    t.field("Wheel", &SteeringWheel::Wheel)
        .field("maxDegrees", &SteeringWheel::maxDegrees)
        .field("returnDegreesPerSecond", &SteeringWheel::returnDegreesPerSecond)
        .property("degrees", &SteeringWheel::degrees);
}

} // namespace game
