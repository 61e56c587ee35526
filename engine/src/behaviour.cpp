/*
 * Gives a behaviour its type name, its way to the world through its object, and the start of its
 * sequences. startSequence looks a name up in the class record, makes the sequence and passes it
 * to run, which hands it to the world's sequences. A removed behaviour or an object being
 * destroyed is refused silently, an inactive object with a warning.
 */
#include "engine/behaviour.h"

#include <string>

#include "engine/log.h"
#include "engine/registry.h"
#include "engine/world.h"

namespace engine {

std::string_view Behaviour::typeName() const {
    const BehaviourClass* cls = behaviourClass();
    return cls != nullptr ? std::string_view(cls->typeName) : std::string_view("Behaviour");
}

World& Behaviour::world() const { return object_->world(); }

Log& Behaviour::log() const { return world().log(); }

void Behaviour::startSequence(std::string_view name) {
    const BehaviourClass* cls = behaviourClass();
    const SequenceInfo* info = cls != nullptr ? cls->sequence(name) : nullptr;
    // Comes before the state checks, so an unknown name is logged even for a removed behaviour.
    if (info == nullptr) {
        log().error("no sequence named \"" + std::string(name) + "\" in " + std::string(typeName()) + " (on object \"" +
                    object_->name() + "\")");
        return;
    }
    // Checked before make is called, so that a refused start builds no sequence; run checks again
    // for sequences handed to it directly.
    if (removed_ || object_->destroyRequested()) return;
    if (!object_->activeInHierarchy()) {
        log().warning("sequence \"" + std::string(name) + "\" of " + std::string(typeName()) +
                      " not started: object \"" + object_->name() + "\" is inactive");
        return;
    }
    run(info->make(*this), info->name);
}

void Behaviour::run(Sequence sequence, std::string_view name) {
    // A refused sequence is destroyed unstarted with `sequence`.
    if (removed_ || object_->destroyRequested()) return;
    if (!object_->activeInHierarchy()) {
        log().warning("sequence \"" + std::string(name) + "\" of " + std::string(typeName()) +
                      " not started: object \"" + object_->name() + "\" is inactive");
        return;
    }
    world().sequences().start(this, name, std::move(sequence));
}

GameObject* Behaviour::find(std::string_view name) const { return world().find(name); }

GameObject& Behaviour::get(std::string_view name) const { return world().get(name); }

}  // namespace engine
