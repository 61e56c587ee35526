#include "spa/colour_grid_close.h"

#include "engine/object.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game/tweens.h"
#include "spa/spa_scene.h"

namespace game::spa {

const engine::BehaviourClass& ColourGridClose::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<ColourGridClose>("ColourGridClose")
                                                  .field("grid", &ColourGridClose::grid)
                                                  .field("content", &ColourGridClose::content)
                                                  .field("opener", &ColourGridClose::opener)
                                                  .field("next", &ColourGridClose::next)
                                                  .field("clicksnd", &ColourGridClose::clicksnd)
                                                  .handler("close_grid", &ColourGridClose::close_grid)
                                                  .build();
    return cls;
}

void ColourGridClose::awake() {
    gridHome_ = grid->transform().localPosition();
    contentHome_ = content->transform().localPosition();
    opener->get<engine::Button>().addListener([self = engine::refTo(*this)] {
        if (ColourGridClose* close = self.get(); close != nullptr && !close->removed()) close->open_ = true;
    });
}

void ColourGridClose::close_grid() {
    if (clicksnd) clicksnd->play();
    if (!open_) return;
    open_ = false;
    sendHome();
    const engine::Image* nextImage = next ? next->find<engine::Image>() : nullptr;
    const bool colourChosen = nextImage != nullptr && nextImage->enabled;
    if (!colourChosen) pulseColourButton(*opener);
    run(coloursHomeAgain(), "coloursHomeAgain");
}

// Local moves, linear, from wherever the grid and its colours are now (the
// colours may still be on their way in: they turn round).
void ColourGridClose::sendHome() {
    engine::TweenService& tweens = world().tweens();
    const engine::TweenOptions back = linearOver(kSeconds, true);
    tweens.moveTo(*grid, engine::TweenTarget::xy(gridHome_.x, gridHome_.y), back);
    tweens.moveTo(*content, engine::TweenTarget::xy(contentHome_.x, contentHome_.y), back);
}

// Every slide of the colours asked for by a click before the close has
// started by now and is turned round; the one of a click after it starts
// later and is left alone.
engine::Sequence ColourGridClose::coloursHomeAgain() {
    co_await engine::seconds(kColoursWait);
    if (open_) co_return;
    world().tweens().moveTo(*content, engine::TweenTarget::xy(contentHome_.x, contentHome_.y),
                            linearOver(kSeconds, true));
}

}  // namespace game::spa
