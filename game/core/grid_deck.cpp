/*
 * Moves grids by tween: showGrid() brings the chosen one to `open` and sends the rest to `others`,
 * while slideGridIn() and slideContent() take a grid and its content to the places given in a
 * GridSlide.
 */
#include "game/grid_deck.h"

#include "engine/world.h"
#include "game/tweens.h"

namespace game {

void showGrid(engine::World& world, std::span<engine::GameObject* const> grids, std::optional<std::size_t> chosen,
              const engine::TweenTarget& open, const engine::TweenTarget& others, bool turnRound) {
    const engine::TweenOptions move = linearOver(1.0f, true);
    // No choice, an index past the end or a null entry opens nothing, yet the other grids still go
    // to `others`.
    const bool opens = chosen && *chosen < grids.size() && grids[*chosen] != nullptr;
    if (turnRound) {
        for (engine::GameObject* grid : grids)
            if (grid != nullptr) world.tweens().moveTo(*grid, others, move);
        if (opens) world.tweens().moveTo(*grids[*chosen], open, move);  // replaces its first request
        return;
    }
    if (opens) world.tweens().moveTo(*grids[*chosen], open, move);
    for (std::size_t i = 0; i < grids.size(); ++i)
        if (grids[i] != nullptr && (!chosen || i != *chosen)) world.tweens().moveTo(*grids[i], others, move);
}

void slideGridIn(engine::World& world, const GridSlide& slide) {
    world.tweens().moveTo(world.get(slide.grid), engine::TweenTarget::xy(slide.gridAt.x, slide.gridAt.y),
                          linearOver(1.0f, true));
}

// The slide is taken by value because it is read only after the one-second wait, when the caller's
// own may be gone.
engine::Sequence slideContent(engine::World& world, GridSlide slide) {
    co_await engine::seconds(1);
    world.tweens().moveTo(world.get(slide.content), engine::TweenTarget::xy(slide.contentAt.x, slide.contentAt.y),
                          linearOver(2.0f, true));
}

}  // namespace game
