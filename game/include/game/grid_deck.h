#pragma once

// The choice grids that slide in and out, the same in every activity.
//
// A deck (the make-up's seven grids, the dress-up's six): showing one slides
// it to its open place and every other one to `others`; every move is local,
// linear over 1 s, from where the grid is now (a grid moving already is
// turned round).
//
// A slide-in (the spa's colours, the hairstyles' clips): the grid comes in
// over 1 s; 1 s later its content follows over 2 s (the sequence registered
// as "movefunc").

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "engine/math.h"
#include "engine/sequence.h"
#include "engine/tween.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace game {

// Slides grids[chosen] to `open` and every other grid to `others` (a
// missing grid, nullptr, is left out; no `chosen` opens none). The chosen
// one is asked for first; with `turnRound` it is first sent with the others
// too, so that a grid on its way in already starts its way in again.
void showGrid(engine::World& world, std::span<engine::GameObject* const> grids, std::optional<std::size_t> chosen,
              const engine::TweenTarget& open, const engine::TweenTarget& others, bool turnRound = false);

struct GridSlide {
    std::string_view grid;     // the named grid
    engine::Vec2 gridAt;       // its local place when in
    std::string_view content;  // the named content that follows it
    engine::Vec2 contentAt;
};

// The grid's move; the content's follows in `slideContent`.
void slideGridIn(engine::World& world, const GridSlide& slide);
// Wait 1 s; the content's move, over 2 s.
engine::Sequence slideContent(engine::World& world, GridSlide slide);

}  // namespace game
