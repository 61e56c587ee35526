#pragma once

#include <vector>

#include "engine/behaviour.h"
#include "engine/components.h"
#include "engine/lifetime.h"
#include "engine/object.h"
#include "engine/registry.h"

namespace game::dressup {

// Pages of a grid with more choices than fit on the screen (the dress
// grid's twelve dresses, six a page): showPage(n) shows page n (from 0) and
// hides the others, with the click. The page buttons are ordinary buttons
// of the pages, bound to showPage.
class GridPages final : public engine::ScriptBehaviour<GridPages> {
public:
    static const engine::BehaviourClass& describe();

    std::vector<engine::Ref<engine::GameObject>> pages;
    engine::Ref<engine::AudioSource> clicksnd;

    void showPage(int page);
};

}  // namespace game::dressup
