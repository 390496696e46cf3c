/*
 * On each enable, fires OnStart, sets t to From and fires OnComplete in one call, with no wait
 * between the two events.
 */
#include "game/gameplay/resume_time.hpp"

#include "engine/ui/image.hpp"
#include "engine/ui/text.hpp"
#include "game/gameplay/register.hpp"

namespace game {

void ResumeTime::onEnable() {
    OnStart.invoke();
    // Set between the events: during OnStart t still holds its earlier value, during OnComplete it
    // equals From.
    t = From;
    OnComplete.invoke();
}

void ResumeTime::reflect(TypeInfo<ResumeTime>& ti) {
    ti.field("From", &ResumeTime::From)
        .field("timeText", &ResumeTime::timeText)
        .field("Circle", &ResumeTime::Circle)
        .field("OnStart", &ResumeTime::OnStart)
        .field("OnComplete", &ResumeTime::OnComplete)
        .field("t", &ResumeTime::t);
}

void registerControlTypes() { Reflection::registerClass<ResumeTime, Behaviour>("ResumeTime"); }

} // namespace game
