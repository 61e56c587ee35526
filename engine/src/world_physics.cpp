// The physics step: trigger contacts between box colliders and particle
// collisions. Events are buffered during the step and delivered after it.
#include <algorithm>

#include "engine/world.h"
#include "world_internal.h"

namespace engine {

void World::physicsStep() {
    Index& ix = *index_;
    ix.boxes.clear();
    ix.solids.clear();
    ix.systems.clear();
    ix.contacts.clear();
    ix.events.clear();

    for (const auto& owned : objects_) {  // ordered by order()
        GameObject& o = *owned;
        if (!o.joined_ || o.destroyRequested_ || !o.activeInHierarchy_) continue;
        if (BoxCollider* c = o.find<BoxCollider>(); c != nullptr && c->enabled) {
            Index::Box box{c, &o, {}, {}};
            c->worldBounds(box.min, box.max);
            ix.boxes.push_back(box);
            if (!c->isTrigger) ix.solids.push_back(box);
        }
        if (ParticleSystem* ps = o.find<ParticleSystem>(); ps != nullptr && ps->isPlaying()) ix.systems.push_back(ps);
    }

    // Trigger contacts: sweep along x, then every pair that overlaps with at
    // least one trigger. Pairs are keyed by the objects' orders, which are
    // never reused.
    auto& boxes = ix.boxes;
    std::sort(boxes.begin(), boxes.end(), [](const Index::Box& a, const Index::Box& b) {
        if (a.min.x != b.min.x) return a.min.x < b.min.x;
        return a.object->order_ < b.object->order_;
    });
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Index::Box& a = boxes[i];
        for (size_t j = i + 1; j < boxes.size() && boxes[j].min.x < a.max.x; ++j) {
            const Index::Box& b = boxes[j];
            if (!a.collider->isTrigger && !b.collider->isTrigger) continue;
            if (b.max.x <= a.min.x || b.min.y >= a.max.y || a.min.y >= b.max.y) continue;
            const bool aFirst = a.object->order_ < b.object->order_;
            ix.contacts.push_back(
                {aFirst ? a.object->order_ : b.object->order_, aFirst ? b.object->order_ : a.object->order_,
                 static_cast<std::uint32_t>(aFirst ? i : j), static_cast<std::uint32_t>(aFirst ? j : i)});
        }
    }
    const auto byKey = [](const Index::Contact& x, const Index::Contact& y) {
        return x.a != y.a ? x.a < y.a : x.b < y.b;
    };
    std::sort(ix.contacts.begin(), ix.contacts.end(), byKey);
    // Enter = in this step and not in the previous one.
    size_t p = 0;
    for (const Index::Contact& c : ix.contacts) {
        while (p < ix.previous.size() && byKey(ix.previous[p], c)) ++p;
        if (p < ix.previous.size() && ix.previous[p].a == c.a && ix.previous[p].b == c.b) continue;
        const Index::Box& a = boxes[c.boxA];
        const Index::Box& b = boxes[c.boxB];
        ix.events.push_back({a.object, b.collider, b.object});
        ix.events.push_back({b.object, a.collider, a.object});
    }
    ix.previous.swap(ix.contacts);

    // Particles: simulate, then a particle of a colliding system that is
    // inside an enabled solid collider (of another object) dies and reports
    // the hit.
    const float dt = static_cast<float>(deltaTime_);
    for (ParticleSystem* ps : ix.systems) {
        ps->simulate(dt, *this);
        if (!ps->collides) continue;
        GameObject* self = &ps->object();
        for (Particle& particle : ps->mutableParticles()) {
            if (!particle.alive) continue;
            for (const Index::Box& s : ix.solids) {
                if (s.object == self) continue;
                const Vec3 q = particle.position;
                if (q.x < s.min.x || q.x > s.max.x || q.y < s.min.y || q.y > s.max.y) continue;
                particle.alive = false;
                ix.events.push_back({self, nullptr, s.object});
                break;
            }
        }
    }
}

namespace {

// An object still in play: active and not being destroyed.
bool inPlay(const GameObject& o) { return o.activeInHierarchy() && !o.destroyRequested(); }

bool colliderEnabled(const GameObject& o) {
    const BoxCollider* c = o.find<BoxCollider>();
    return c != nullptr && c->enabled;
}

}  // namespace

// Events were found before any of them is delivered, so a callback may change
// what a later event of the same step would reach. Each event is therefore
// checked again at the moment of delivery, before every behaviour: the
// receiver and the other object must still be in play, the colliders of a
// trigger contact and the collider a particle hit must still be enabled, and
// the behaviour must still be enabled and not removed.
bool World::contactDeliverable(const GameObject& receiver, const BoxCollider* collider, const GameObject& other) const {
    if (!inPlay(receiver) || !inPlay(other)) return false;
    if (collider != nullptr) return collider->enabled && colliderEnabled(receiver);
    return colliderEnabled(other);
}

void World::deliverContacts() {
    Index& ix = *index_;
    // The events buffer is not touched by the callbacks (no physics step runs
    // inside them).
    for (size_t e = 0; e < ix.events.size(); ++e) {
        const Index::Event ev = ix.events[e];
        GameObject& receiver = *ev.receiver;
        const size_t count = receiver.behaviours_.size();
        for (size_t i = 0; i < count; ++i) {
            if (!contactDeliverable(receiver, ev.collider, *ev.other)) break;
            Behaviour* b = receiver.behaviours_[i].get();
            if (b->removed_ || !b->joined_ || !b->enabled_) continue;
            if (ev.collider != nullptr) {
                BoxCollider* other = ev.collider;
                guardedCall(*this, b, CallbackKind::TriggerEnter, [b, other] { b->onTriggerEnter(*other); });
            } else {
                GameObject* other = ev.other;
                guardedCall(*this, b, CallbackKind::ParticleCollision, [b, other] { b->onParticleCollision(*other); });
            }
        }
    }
    ix.events.clear();
}

}  // namespace engine
