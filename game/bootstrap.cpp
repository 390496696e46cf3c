#include "game/bootstrap.hpp"

#include "game/services/register.hpp"

#include "engine/core/behaviour.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "game/audio/low_memory.hpp"
#include "game/audio/set_resulution.hpp"
#include "game/progress/data_storage.hpp"

namespace game {

namespace {

// Loads the next scene in the bootstrap's first frame, after every run-long object has awoken.
class BootstrapHandOff : public Behaviour {
public:
    std::string next;
    void start() override {
        if (next.empty()) return;
        if (SceneManager::hasScene(next)) {
            SceneManager::loadScene(next);
        } else {
            Log::info("bootstrap: no scene \"" + next + "\" yet; staying in " + kBootstrapScene);
        }
    }
};

} // namespace

void registerBootstrapScene(std::string next) {
    Reflection::registerClass<BootstrapHandOff, Behaviour>("BootstrapHandOff");
    SceneManager::registerScene(kBootstrapScene, [next](Scene& scene) {
        // Creation order is awake order: the store object comes first.
        GameObject::create("DataStorage", scene)->addComponent<DataStorage>();
        createServiceObjects(scene);
        GameObject* lowMemory = GameObject::create("LowMemory", scene);
        GameObject* reporter = GameObject::create("CrashReporter", &lowMemory->transform());
        reporter->setActive(false);   // shown by LowMemory when it starts
        lowMemory->addComponent<LowMemory>()->crashReporter = reporter;
        GameObject::create("SetResulution", scene)->addComponent<SetResulution>();
        GameObject::create("Bootstrap", scene)->addComponent<BootstrapHandOff>()->next = next;
    });
}

} // namespace game
