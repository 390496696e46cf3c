#pragma once
// A short-lived explosion effect: gone 2 s after it appears, or at once on Z, X or C.
#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class DestroyEffect : public Behaviour {
public:
    static constexpr float kLifetime = 2.0f;

    void start() override;
    void update() override;
    static void reflect(TypeInfo<DestroyEffect>& t);

private:
    Routine removeLater();
    bool removed_ = false;   // destroy asked once, whichever way came first
    void remove(bool early);
};

} // namespace game
