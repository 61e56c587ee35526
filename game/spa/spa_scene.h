#pragma once

// The spa: one chain of stations, opened in a fixed order. Each station is
// opened here (its tool's glow shown and its collider enabled, so the pointer
// can pick the tool up) and closed by a timed sequence here, which a signal
// from the tool drag (Drag) or a contact sensor starts:
//
//   water        bottle sprays the 18 marks    bottlemove  -> bottelwork   opens the shampoo
//   shampoo      bottle over the head          move1       -> workshampo   pours, opens the lather
//   lather       hand rubs the 35 bubbles      move2       -> showerwork   opens the shower
//   shower       particles rinse the bubbles   shower_move -> condinrwork  opens the conditioner
//   conditioner  bottle over the hair          condi_move  -> partiwork    opens the drying
//   drying       the wet drops fade out        dry_move    -> drywork      opens the colour button
//   colour       colour button, grid, brush    the brush paints "hair1" in (Drag)
//
// The scene listens to the tools and sensors through their signals,
// subscribed when it is made (awake). Every closing sequence plays the
// success sparkle. The conditioner calls
// condi_move on every drag frame it spends in its zone, and each call starts
// one more run of partiwork; every run repeats its effects 5 s and 7 s after
// its own start (that is how the scene is meant to behave).

#include <vector>

#include "engine/assets.h"
#include "engine/components.h"
#include "engine/lifetime.h"
#include "engine/object.h"
#include "engine/sequence.h"
#include "game/scene_flow.h"

namespace game::spa {

// The five wet drops the shower raises and the drying fade lowers.
inline constexpr std::string_view kWetDrops[] = {"drp1", "drp2", "drp3", "drp4", "drp5"};

// The colour button's pulse, once the hair is dry and again when the colour
// grid is closed before a colour is chosen: it squashes between 1 and 0.8,
// 0.5 s each way (a second request that replaces a first one to 1.2).
void pulseColourButton(engine::GameObject& button);

class SpaScene final : public SceneScriptOf<SpaScene> {
public:
    static const engine::BehaviourClass& describe();
    static const SceneFlow kFlow;

    // Fields, in declared order.
    engine::Ref<engine::GameObject> bottle;        // the water bottle
    engine::Ref<engine::ParticleSystem> cond_prt;  // the conditioner's particles
    engine::Ref<engine::AudioSource> clicksnd;
    std::vector<engine::Sprite> brushUse;      // the brush's look, by colour index
    std::vector<engine::Sprite> hairuse;       // the coloured hair, by colour index
    engine::Ref<engine::GameObject> brushCh1;  // takes the chosen brush sprite
    engine::Ref<engine::GameObject> hairs;     // takes the chosen hair sprite

    // The stations' signals: each starts its closing sequence (a second call
    // while it runs starts a second, independent run).
    void bottlemove() { run(bottelwork(), "bottelwork"); }
    void move1() { run(workshampo(), "workshampo"); }
    void move2();
    void shower_move() { run(condinrwork(), "condinrwork"); }
    void condi_move() { run(partiwork(), "partiwork"); }
    void dry_move() { run(drywork(), "drywork"); }

    // Button handlers.
    void colr_btn();
    void colr_btn1(int colr_butn);
    void next_btn();

    // The timed sequences, by name: bottelwork, workshampo, showerwork,
    // condinrwork, partiwork, drywork, movefunc; and levelchng1 (the flow
    // settings' leave: wait 2 s, load "SelectionScene").
    engine::Sequence bottelwork();
    engine::Sequence workshampo();
    engine::Sequence showerwork();
    engine::Sequence condinrwork();
    engine::Sequence partiwork();
    engine::Sequence drywork();
    engine::Sequence movefunc();

    // The drying fade's step per frame (not scaled by frame time).
    static constexpr float kFadeStep = 0.1f;

    // Subscribes the stations' signals to the tools and sensors.
    void awake() override;

protected:
    void setUp() override;
    void captionOut() override;
    void perFrame() override;

private:
    void dryingFade();
};

}  // namespace game::spa
