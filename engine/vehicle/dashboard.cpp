/*
 * Passes a vehicle's nitro reserve to a display during late update. The vehicle is the assigned
 * one or else the current player vehicle, and a callback takes precedence over writing a reflected
 * field.
 */
#include "engine/vehicle/dashboard.hpp"

#include <algorithm>

#include "engine/core/log.hpp"
#include "engine/vehicle/vehicle_controller.hpp"

namespace engine {

float VehicleDashboard::nitroFill() const {
    const VehicleController* v = vehicle ? vehicle.get() : VehicleController::current();
    return v ? std::clamp(v->nitroReserve, 0.0f, 1.0f) : 0.0f;
}

void VehicleDashboard::lateUpdate() {
    const VehicleController* v = vehicle ? vehicle.get() : VehicleController::current();
    // With no vehicle the gauge keeps its last value, although nitroFill itself would report 0.
    if (!v) return;
    const float fill = nitroFill();
    if (nitroSink) {
        nitroSink(fill);
        return;
    }
    Component* gauge = nitroGauge.get();
    if (!gauge) return;
    std::string err;
    const ClassInfo* cls = Reflection::classOf(*gauge);
    // The class is checked first so that a null one is not dereferenced. Writing is retried on
    // later frames, but warned_ limits the log to one message.
    if ((!cls || !setFieldPath(*cls, static_cast<void*>(static_cast<Object*>(gauge)), nitroGaugeField, Value(fill), err)) &&
        !warned_) {
        warned_ = true;
        Log::warning("dashboard: cannot set " + nitroGaugeField + ": " + (cls ? err : "unregistered component"));
    }
}

void VehicleDashboard::reflect(TypeInfo<VehicleDashboard>& t) {
    t.field("vehicle", &VehicleDashboard::vehicle)
        .field("nitroGauge", &VehicleDashboard::nitroGauge)
        .field("nitroGaugeField", &VehicleDashboard::nitroGaugeField)
        .property("nitroFill", &VehicleDashboard::nitroFill);
}

} // namespace engine
