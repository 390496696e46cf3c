#pragma once
// Overlap events between UI elements: the 2D counterpart of the physics module's trigger volumes,
// for pieces of an interface that react when one slides over another (a list item under a fixed
// marker, a card dropped on a slot).
//
// A UiTrigger marks its element's rectangle (its bounding box on the canvas, rotation and scale
// included) as a trigger area. Once per frame (Phase::LateFrame, after tweens and animators have moved
// things) every pair of active, enabled triggers under the same root canvas is tested; when two start
// to overlap (a shared area, edges touching do not count) each object's components that implement
// UiOverlapListener hear onUiTriggerEnter with the other trigger, and onUiTriggerExit when they stop.
// A trigger that is disabled, hidden or destroyed ends its overlaps at once, while it still exists,
// so the survivor learns who left. A pair reports its enter on both sides before the next pair.
#include <cstdint>
#include <vector>

#include "engine/core/component.hpp"

namespace engine {

class UiTrigger;

class UiOverlapListener {
public:
    virtual ~UiOverlapListener() = default;
    virtual void onUiTriggerEnter(UiTrigger& /*other*/) {}
    virtual void onUiTriggerExit(UiTrigger& /*other*/) {}
};

class UiTrigger final : public Behaviour {
public:
    // Whether the two overlap now (both active and enabled, under one canvas, sharing an area).
    bool overlaps(const UiTrigger& other) const;
    // The triggers this one overlaps, as of the last pass.
    std::vector<UiTrigger*> overlapping() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void reflect(TypeInfo<UiTrigger>&) {}
};

} // namespace engine
