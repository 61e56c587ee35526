/*
 * Keeps the music object single and runs the title's exit prompt. exit_script polls the back key
 * on each update, shows the panel and switches the title buttons off; exit_btns() carries out the
 * choice made, and choice 3 undoes both.
 */
#include "core/music_and_exit.h"

#include "engine/components.h"
#include "engine/world.h"
#include "game/single_copy.h"
#include "game/store_links.h"

namespace game {

// --- BgSoundScript --------------------------------------------------------------

const engine::BehaviourClass& BgSoundScript::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<BgSoundScript>("BgSoundScript").build();
    return cls;
}

// The object could be marked when it starts; we do it (with the guard) when it
// is created, so a second copy is gone before anything of it starts.
void BgSoundScript::awake() { keepFirstCopy(*this); }

// --- exit_script ------------------------------------------------------------------

const engine::BehaviourClass& exit_script::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<exit_script>("exit_script")
                                                  .field("exit", &exit_script::exit)
                                                  .handler("exit_btns", &exit_script::exit_btns)
                                                  .build();
    return cls;
}

void exit_script::update() {
    // Tests for a held key, so this repeats while it is down. Closing the prompt with the key
    // still held brings it back on the next update.
    if (!world().input().backKeyHeld()) return;
    exit->setActive(true);
    setTitleButtons(false);
}

void exit_script::setTitleButtons(bool enabled) const {
    // Goes through the whole of kTitleButtons, "albumbtn" included. Only the Button component is
    // switched; the objects stay active.
    for (const char* name : kTitleButtons) get(name).get<engine::Button>().enabled = enabled;
}

void exit_script::exit_btns(int btn) {
    switch (btn) {
        // Choices 1 and 4 open a store page and leave the prompt up with the title buttons off, so
        // choice 3 is still needed to get back to the title.
        case 1:
            log().info("rate");
            openStorePage(world(), StorePage::Listing);
            break;
        case 2:
            log().info("no");
            world().quit();
            break;
        case 3:
            log().info("nthng");
            exit->setActive(false);
            setTitleButtons(true);
            break;
        case 4:
            log().info("more");
            openStorePage(world(), StorePage::Publisher);
            break;
        default:
            break;
    }
}

}  // namespace game
