#pragma once

// The close button on the spa's colour grid: a way out of the grid that a
// child can see, for a phone without a back key. Once the grid is open it
// covers the colour button and the house in the corner; a tap here (after
// the click) slides the grid and its colours back the way they came, to
// where the scene put them. Until a colour has been chosen the colour
// button, uncovered again, pulses as it did before it opened the grid, and
// it opens the grid again as the first time. Nothing else changes: a colour
// chosen stays, the brush stays armed, nothing is stored.
//
// It sits on the button's object, a child of the colours ("contanier"), so
// it comes in with them and leaves with them: with the colours out of the
// view it is out of the view too, and takes no tap.
//
// A tap at any moment keeps the grid whole. The grid is open from a click
// of the colour button to the next close; a close while it is not (a second
// tap while the grid goes) only clicks. The colour button's click starts the
// colours' slide a second later ("movefunc"): a close within that second
// would be undone by it, so the colours are sent home once more a second
// after the close, unless the grid has been opened again since.

#include "engine/behaviour.h"
#include "engine/components.h"
#include "engine/lifetime.h"
#include "engine/math.h"
#include "engine/registry.h"
#include "engine/sequence.h"

namespace game::spa {

class ColourGridClose final : public engine::ScriptBehaviour<ColourGridClose> {
public:
    static const engine::BehaviourClass& describe();

    engine::Ref<engine::GameObject> grid;       // the grid's panel, "hair_grid"
    engine::Ref<engine::GameObject> content;    // the colours that follow it, "contanier"
    engine::Ref<engine::GameObject> opener;     // the colour button, "colorbtn"
    engine::Ref<engine::GameObject> next;       // the next button, "nextbtn": its image shows once a colour is chosen
    engine::Ref<engine::AudioSource> clicksnd;  // optional

    // Where the grid and its colours wait, taken as the scene is made, and
    // the colour button's click listened to.
    void awake() override;

    void close_grid();

    // Whether the grid is open (or on its way in): the colour button has
    // been clicked since the last close.
    bool open() const { return open_; }

    // How long the grid and its colours take to go: as long as the grid
    // took to come.
    static constexpr float kSeconds = 1.0f;
    // How long after the colour button's click the colours start to slide in.
    static constexpr float kColoursWait = 1.0f;

private:
    void sendHome();
    engine::Sequence coloursHomeAgain();
    engine::Vec3 gridHome_{};
    engine::Vec3 contentHome_{};
    bool open_ = false;
};

}  // namespace game::spa
