#pragma once
// The vehicle garage's choices that a run reads: a vehicle on trial after a video. The garage screen
// `BusSelection` (game/menus) inherits them, so scene files and the garage's own code name them
// BusSelection.VideoVehicle ...; the gameplay reads them here without knowing the menus.
//
// GarageShowroom is what the customisation marker (a `DamageControl` tagged "marker", game/track)
// reads of the garage on screen: the shown vehicle, its sounds and effects, the tyre and sticker
// textures of the lists. The garage screen implements it; the track layer never sees the menus.
#include <memory>

namespace engine {
class GameObject;
class Texture;
} // namespace engine

namespace game {

struct BusSelectionFlags {
    static bool VideoVehicle;   // a vehicle on trial (after a video) is in use
    static bool MenuSelected;   // the trial was chosen from the menu
    static int vehicleIndex;    // the vehicle shown in the garage
    static void reset();        // all three back at their start-of-program values
};

// The super-car garage's own trial flags (`SuperCarSelectionManager` inherits them); a run gives a
// lent super car back by them as it does for the vehicle garage's.
struct SuperCarSelectionFlags {
    static bool VideoVehicle;
    static bool MenuSelected;
    static void reset();
};

class GarageShowroom {
public:
    virtual ~GarageShowroom() = default;
    // The garage of the running scene, or null.
    static GarageShowroom* current() { return current_; }

    virtual int shownVehicle() const = 0;
    virtual void playSelectionSound() = 0;
    virtual void hideTutorials() = 0;
    virtual void playChangeParticles() = 0;   // unless they are playing already
    // The textures of tyre k and of sticker k of vehicle v; null when the lists have none there.
    virtual std::shared_ptr<engine::Texture> tyreTexture(int k) const = 0;
    virtual std::shared_ptr<engine::Texture> stickerTexture(int v, int k) const = 0;
    // The index of a list item: its list-box element's place in its list.
    static int itemIndex(const engine::GameObject& item);

protected:
    static void setCurrent(GarageShowroom* g) { current_ = g; }
    static void clearCurrent(GarageShowroom* g) {
        if (current_ == g) current_ = nullptr;
    }

private:
    static inline GarageShowroom* current_ = nullptr;
};

} // namespace game
