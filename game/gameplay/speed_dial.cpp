#include "game/gameplay/speed_dial.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "engine/vehicle/vehicle_controller.hpp"
#include "game/run/run_context.hpp"

namespace game {

void SpeedDial::lateUpdate() {
    RunContext* run = RunContext::current();
    VehicleController* vc = run ? run->playerController() : nullptr;
    const float kmh = vc ? vc->speed() : 0.0f;
    const float top = vc ? vc->maxspeed : 0.0f;
    // A boost may carry the car past its top speed: the dial stops at its end, the digits do not.
    const float fill = top > 0 ? std::clamp(kmh / top, 0.0f, 1.0f) : 0.0f;
    if (Arc) Arc->setFillAmount(fill);
    // From the left end of the ring (+90°, counter-clockwise of up) over the top to the right end.
    if (Needle) Needle->transform().setLocalEulerAngles(Vec3(0, 0, 90.0f - 180.0f * fill));
    const int whole = int(std::lround(std::max(kmh, 0.0f)));
    if (Digits && whole != shown_) Digits->text = std::to_string(whole);
    shown_ = whole;
}

void SpeedDial::reflect(TypeInfo<SpeedDial>& t) {
    using D = SpeedDial;
    t.field("Arc", &D::Arc).field("Digits", &D::Digits).field("Needle", &D::Needle).property("shownSpeed", &D::shownSpeed);
}

} // namespace game
