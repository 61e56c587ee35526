#pragma once

// "Keep the first, destroy later copies": the guard of the objects that live
// on across scene loads (the music object; the ad manager, for the ad
// facade's object it shares). Loading the first scene again brings a
// second copy of such an object; that copy destroys its own object when its
// behaviour is created, before anything of it starts.

#include "engine/object.h"
#include "engine/world.h"

namespace game {

// Call from B's awake(). When an earlier live B exists in the world, asks for
// the destruction of self's object and returns false; otherwise marks self's
// object to stay alive across scene loads and returns true.
// (World::findBehaviourOfType returns the first live B in the order added.)
template <class B>
bool keepFirstCopy(B& self) {
    engine::World& world = self.world();
    const B* first = world.template findBehaviourOfType<B>();
    if (first != nullptr && first != &self) {
        world.destroy(self.object());
        return false;
    }
    self.object().keepAcrossLoads();
    return true;
}

}  // namespace game
