// The physics step: trigger contacts between box colliders and particle
// collisions. Events are buffered during the step and delivered after it.
#include <algorithm>
#include <cmath>
#include <span>

#include "engine/world.h"
#include "world_internal.h"

namespace engine {

namespace {

constexpr int kMaxGridSide = 16;

// Whether an object takes part in the frame: joined, active, not going.
bool takesPart(const GameObject& o, bool joined) { return joined && !o.destroyRequested() && o.activeInHierarchy(); }

}  // namespace

void World::physicsStep() {
    Index& ix = *index_;
    ix.gatherBoxes();
    if (ix.boxesMoved()) {
        ix.findContacts();
        ix.reportEnteredContacts();
    }
    ix.moveParticles(*this, static_cast<float>(deltaTime_));
}

// The enabled box colliders of the objects in play, in authored order, with
// their world bounds (kept by the transforms until they move).
void World::Index::gatherBoxes() {
    boxes.clear();
    solids.clear();
    contacts.clear();
    events.clear();
    grid.built = false;
    for (GameObject* o : colliders) {
        if (!takesPart(*o, o->joined_)) continue;
        BoxCollider* c = o->find<BoxCollider>();
        if (!c->enabled) continue;
        Box box{c, o, {}, {}, c->isTrigger};
        c->worldBounds(box.min, box.max);
        boxes.push_back(box);
        if (!c->isTrigger) solids.push_back(box);
    }
}

bool World::Index::boxesMoved() {
    if (boxes == lastBoxes) return false;
    lastBoxes = boxes;
    return true;
}

// Trigger contacts: sweep along x, then every pair that overlaps with at
// least one trigger. Pairs are keyed by the objects' orders, which are never
// reused, and sorted by them.
namespace {

// Two boxes of the sweep (b found after a) that touch, at least one a trigger.
template <class Box>
bool triggerContact(const Box& a, const Box& b) {
    if (!a.collider->isTrigger && !b.collider->isTrigger) return false;
    return !(b.max.x <= a.min.x || b.min.y >= a.max.y || a.min.y >= b.max.y);
}

}  // namespace

void World::Index::findContacts() {
    std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) {
        return a.min.x != b.min.x ? a.min.x < b.min.x : a.object->order() < b.object->order();
    });
    const auto add = [this](std::uint32_t i, std::uint32_t j) {  // boxes i and j, the older object first
        if (!(boxes[i].object->order() < boxes[j].object->order())) std::swap(i, j);
        contacts.push_back({boxes[i].object->order(), boxes[j].object->order(), i, j});
    };
    for (size_t i = 0; i < boxes.size(); ++i) {
        const Box& a = boxes[i];
        for (size_t j = i + 1; j < boxes.size() && boxes[j].min.x < a.max.x; ++j)
            if (triggerContact(a, boxes[j])) add(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j));
    }
    std::sort(contacts.begin(), contacts.end(),
              [](const Contact& x, const Contact& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; });
}

// Enter = in this step and not in the previous one.
void World::Index::reportEnteredContacts() {
    const auto before = [](const Contact& x, const Contact& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; };
    size_t p = 0;
    for (const Contact& c : contacts) {
        while (p < previous.size() && before(previous[p], c)) ++p;
        if (p < previous.size() && previous[p].a == c.a && previous[p].b == c.b) continue;
        const Box& a = boxes[c.boxA];
        const Box& b = boxes[c.boxB];
        events.push_back({a.object, b.collider, b.object});
        events.push_back({b.object, a.collider, a.object});
    }
    previous.swap(contacts);
}

// Particles: the systems that play, in authored order, are simulated; then
// a particle of a colliding system that is inside an enabled solid collider
// (of another object) dies and reports the hit. A system that has stopped
// playing leaves the list until it is played again.
void World::Index::moveParticles(World& world, float dt) {
    size_t kept = 0;
    for (ParticleSystem* ps : playing) {
        if (!ps->isPlaying()) {
            ps->listed_ = false;
            continue;
        }
        playing[kept++] = ps;
        const GameObject& o = ps->object();
        if (!takesPart(o, o.joined_)) continue;
        ps->simulate(dt, world);
        if (ps->collides && !solids.empty()) collideParticles(*ps);
    }
    playing.resize(kept);
}

void World::Index::collideParticles(ParticleSystem& system) {
    if (!grid.built) buildGrid();
    const GameObject* self = &system.object();
    for (Particle& particle : system.mutableParticles()) {
        if (!particle.alive) continue;
        const Vec3 q = particle.position;
        std::span<const std::uint32_t> candidates(grid.cellItems);
        if (grid.exact && !std::isnan(q.x) && !std::isnan(q.y)) {
            // Outside the grid no solid holds the point.
            if (q.x < grid.min.x || q.y < grid.min.y || q.x > grid.max.x || q.y > grid.max.y) continue;
            const size_t cell = grid.cellOf({q.x, q.y});
            candidates = candidates.subspan(grid.cellStart[cell], grid.cellStart[cell + 1] - grid.cellStart[cell]);
        }
        for (const std::uint32_t k : candidates) {
            const Box& s = solids[k];
            if (s.object == self || !s.holds(q)) continue;
            particle.alive = false;
            events.push_back({const_cast<GameObject*>(self), nullptr, s.object});
            break;
        }
    }
}

// A grid of at most 16 x 16 cells over the solids' bounds; each solid is
// listed in every cell its bounds touch, in the solids' order, so the first
// solid of a cell that holds a point is the first of all that holds it. A
// point's cell is found by the same arithmetic as the solids' corners, and
// that arithmetic keeps order, so a point inside a box falls in a cell the
// box is listed in. Bounds that are not finite (or not numbers) make the
// grid one list of every solid, tried in order.
namespace {

// Widens [lo, hi] to hold every box; false when a bound is not finite.
template <class Box>
bool boundsOf(const std::vector<Box>& boxes, Vec2& lo, Vec2& hi) {
    bool finite = true;
    for (const Box& s : boxes) {
        finite = finite && std::isfinite(s.min.x) && std::isfinite(s.min.y) && std::isfinite(s.max.x) &&
                 std::isfinite(s.max.y);
        lo = {std::min(lo.x, s.min.x), std::min(lo.y, s.min.y)};
        hi = {std::max(hi.x, s.max.x), std::max(hi.y, s.max.y)};
    }
    return finite;
}

}  // namespace

// Calls f(cell, k) for every cell of the grid that solid k covers, in the
// order of the solids, row by row.
template <class F>
void World::Index::forEachCellOfEachSolid(const F& f) const {
    for (std::uint32_t k = 0; k < solids.size(); ++k) {
        const Box& s = solids[k];
        const int c0 = grid.columnOf(s.min.x), c1 = grid.columnOf(s.max.x);
        const int r0 = grid.rowOf(s.min.y), r1 = grid.rowOf(s.max.y);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c) f(grid.cellAt(r, c), k);
    }
}

void World::Index::buildGrid() {
    grid.built = true;
    if (grid.solids == solids) return;  // the same boxes where they were: the same grid
    grid.solids = solids;
    grid.cellItems.clear();
    grid.cellStart.clear();
    Vec2 lo = solids.front().min;
    Vec2 hi = solids.front().max;
    const bool finite = boundsOf(solids, lo, hi);
    const int side = std::clamp(static_cast<int>(std::sqrt(static_cast<float>(solids.size()))), 1, kMaxGridSide);
    const Vec2 extent{hi.x - lo.x, hi.y - lo.y};
    grid.exact = finite && std::isfinite(extent.x) && std::isfinite(extent.y);
    if (!grid.exact) {
        for (std::uint32_t k = 0; k < solids.size(); ++k) grid.cellItems.push_back(k);
        return;
    }
    grid.min = lo;
    grid.max = hi;
    grid.columns = extent.x > 0.0f ? side : 1;
    grid.rows = extent.y > 0.0f ? side : 1;
    grid.cellsPerUnit = {extent.x > 0.0f ? static_cast<float>(grid.columns) / extent.x : 0.0f,
                         extent.y > 0.0f ? static_cast<float>(grid.rows) / extent.y : 0.0f};
    const size_t cells = static_cast<size_t>(grid.columns) * static_cast<size_t>(grid.rows);
    grid.cellStart.assign(cells + 1, 0);
    // Count, then place: every cell's list in one array.
    forEachCellOfEachSolid([this](size_t cell, std::uint32_t) { ++grid.cellStart[cell]; });
    std::uint32_t sum = 0;
    for (size_t c = 0; c <= cells; ++c) {
        const std::uint32_t n = grid.cellStart[c];
        grid.cellStart[c] = sum;
        sum += n;
    }
    grid.cellItems.resize(sum);
    forEachCellOfEachSolid([this](size_t cell, std::uint32_t k) { grid.cellItems[grid.cellStart[cell]++] = k; });
    // Placing moved every start to the next cell's; move them back.
    for (size_t c = cells; c > 0; --c) grid.cellStart[c] = grid.cellStart[c - 1];
    grid.cellStart[0] = 0;
}

void World::Index::reserveForScene() {
    const size_t n = colliders.size();
    const size_t pairs = std::min<size_t>(n * (n - (n > 0 ? 1 : 0)) / 2, 4096 + 8 * n);
    boxes.reserve(n);
    solids.reserve(n);
    lastBoxes.reserve(n);
    contacts.reserve(pairs);
    previous.reserve(pairs);
    events.reserve(2 * pairs + 1024);
    grid.cellStart.reserve(static_cast<size_t>(kMaxGridSide) * static_cast<size_t>(kMaxGridSide) + 1);
    grid.cellItems.reserve(8 * n);
    grid.solids.reserve(n);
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
