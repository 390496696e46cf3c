#pragma once
// The daily reward's gift box. Its opening animation calls these operations as events: the box
// switches to its open picture, the coins burst out, and two seconds later the menu starts again
// with the dialog marked as seen.
#include <memory>

#include "engine/core/behaviour.hpp"

namespace engine {
class AudioSource;
class Image;
class ParticleSystem;
class Sprite;
} // namespace engine

namespace game {

using namespace engine;

class lockScript : public Behaviour {
public:
    std::shared_ptr<Sprite> lastImage;   // the open box
    Ref<ParticleSystem> coinsParticles;
    Ref<GameObject> tapToOpenText;
    Ref<GameObject> rewardText;
    Ref<AudioSource> rewardSound;
    Ref<GameObject> closeBtn;   // wired in the scene; the events leave it alone

    void spreadParticles();
    void myFun();
    void enableFlag() { flag = true; }
    void disableFlag() { flag = false; }
    bool flagSet() const { return flag; }

    static void reflect(TypeInfo<lockScript>& t);

private:
    Routine reloadAfterReward();
    bool flag = false;
};

} // namespace game
