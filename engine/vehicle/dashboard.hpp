#pragma once
// The dashboard: shows a vehicle's nitro reserve on a gauge. The fill (0..1) goes to `nitroSink`
// when set (code), else to the reflected field `nitroGaugeField` of `nitroGauge` (an image's
// "fillAmount" in the scene). Written every frame.
#include <functional>
#include <string>

#include "engine/core/behaviour.hpp"

namespace engine {

class VehicleController;

class VehicleDashboard final : public Behaviour {
public:
    Ref<VehicleController> vehicle;   // empty: the current player vehicle
    Ref<Component> nitroGauge;
    std::string nitroGaugeField = "fillAmount";
    std::function<void(float)> nitroSink;

    float nitroFill() const;
    void lateUpdate() override;

    static void reflect(TypeInfo<VehicleDashboard>& t);

private:
    bool warned_ = false;
};

} // namespace engine
