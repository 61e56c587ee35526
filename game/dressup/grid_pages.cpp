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
    if (!holdsIndex(pages, page))
        throw engine::ContentError("index " + std::to_string(page) + " is not in pages (" +
                                   std::to_string(pages.size()) + " pages, from 0)");
    clicksnd->play();
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (engine::GameObject* p = pages[i].get()) p->setActive(i == static_cast<std::size_t>(page));
}

}  // namespace game::dressup
