#pragma once
// A paged help: one page shown at a time, Left and Right step through them and wrap around.
#include <vector>

#include "engine/core/behaviour.hpp"

namespace game {

using namespace engine;

class HelpPanel : public Behaviour {
public:
    std::vector<Ref<GameObject>> panels;

    void Left();
    void Right();
    void Close();

    int page() const { return index; }

    static void reflect(TypeInfo<HelpPanel>& t);

private:
    void turnTo(int next);
    int index = 0;
};

} // namespace game
