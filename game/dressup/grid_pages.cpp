/*
 * Shows one page of a grid at a time: the class description, built once on the first describe
 * call, exposes showPage to buttons, and each accepted call sets every page on or off.
 */
#include "dressup/grid_pages.h"

#include <string>

#include "engine/error.h"
#include "game/list_index.h"

namespace game::dressup {

const engine::BehaviourClass& GridPages::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<GridPages>("GridPages")
                                                  .field("pages", &GridPages::pages)
                                                  .field("clicksnd", &GridPages::clicksnd)
                                                  .handler("showPage", &GridPages::showPage)
                                                  .build();
    return cls;
}

void GridPages::showPage(int page) {
    // A refused index returns before the click, so the visible page stays.
    if (!choiceInList(*this, "showPage", page, "pages", pages)) return;
    clicksnd->play();
    // With three pages, showPage(1) sets off, on, off; null entries are skipped.
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (engine::GameObject* p = pages[i].get()) p->setActive(i == static_cast<std::size_t>(page));
}

}  // namespace game::dressup
