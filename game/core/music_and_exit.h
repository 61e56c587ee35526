#pragma once

// The two small behaviours of the title scene.

#include "engine/behaviour.h"
#include "engine/lifetime.h"
#include "engine/registry.h"

namespace game {

// On the music object "bg_snd". No fields. When it is created it marks its
// object to live on across scene loads (the title's start plays the music if
// it is not playing). Mend (issue 4): a second copy, brought by loading the
// title again, destroys its own object at once, so there is never a second
// music object.
class BgSoundScript final : public engine::ScriptBehaviour<BgSoundScript> {
public:
    static const engine::BehaviourClass& describe();
    void awake() override;
};

// The title's exit prompt. Every frame while the back key is held: shows the
// panel `exit` and disables the Button components of "playbtn", "ratebtn" and
// "morebtn". exit_btns(1) rate: the listing page; 2 quit; 3 close the prompt
// and enable the three buttons; 4 the publisher's page; others nothing.
class exit_script final : public engine::ScriptBehaviour<exit_script> {
public:
    static const engine::BehaviourClass& describe();

    engine::Ref<engine::GameObject> exit;  // the prompt panel, hidden as authored

    void update() override;
    void exit_btns(int btn);

    // The title buttons the prompt disables and enables.
    static constexpr const char* kTitleButtons[] = {"playbtn", "ratebtn", "morebtn", "albumbtn"};

private:
    void setTitleButtons(bool enabled) const;
};

}  // namespace game
