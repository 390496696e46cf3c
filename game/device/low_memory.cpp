#include "game/device/low_memory.hpp"

#include "engine/platform/device.hpp"

namespace game {

Ref<LowMemory> LowMemory::kept_;

void LowMemory::start() {
    if (kept_ && kept_.get() != this) {
        destroy(&gameObject());
        return;
    }
    kept_ = this;
    dontDestroyOnLoad(&gameObject());
    // The ad manager switches the log off when it is created; whichever starts later wins.
    Device::setDebugLog(true);
    if (crashReporter) crashReporter->setActive(true);
    if (listener_ == 0) {
        Ref<LowMemory> self(this);
        listener_ = Device::addLowMemoryListener([self] {
            if (self) self->OnLowMemory();
        });
    }
}

void LowMemory::onDestroy() {
    if (listener_ != 0) Device::removeLowMemoryListener(listener_);
    listener_ = 0;
}

void LowMemory::reflect(TypeInfo<LowMemory>& t) {
    t.field("crashReporter", &LowMemory::crashReporter).method("OnLowMemory", &LowMemory::OnLowMemory);
}

} // namespace game
