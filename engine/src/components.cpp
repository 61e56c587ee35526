/*
 * Holds the running behaviour of buttons, sounds, particle systems and box colliders. The play and
 * stop methods change the component's own state first and then tell the world's observers, so an
 * observer that asks sees the new state. Particles live in a pool that play fills and simulate
 * works through, step by step. Button state and collider bounds are not stored but worked out on
 * each call.
 */
#include "engine/components.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <exception>
#include <numbers>
#include <string>

#include "engine/object.h"
#include "engine/world.h"

namespace engine {

// --- Button ------------------------------------------------------------------

ButtonState Button::state() const {
    // Disabled wins over held: a button switched off while pressed shows as disabled at once.
    if (!enabled || !interactable) return ButtonState::Disabled;
    return object().world().heldButton() == &object() ? ButtonState::Pressed : ButtonState::Normal;
}

Color Button::tint() const {
    switch (state()) {
        case ButtonState::Pressed:
            return colors.pressed;
        case ButtonState::Disabled:
            return colors.disabled;
        case ButtonState::Normal:
            break;
    }
    return colors.normal;
}

void Button::click() {
    // The try is inside the loop body, so a listener that throws is reported and does not keep the
    // next from running.
    listeners_.each([this](const std::function<void()>& listener) {
        try {
            listener();
        } catch (const std::exception& e) {
            reportListenerFault(e.what());
        } catch (...) {
            reportListenerFault("unknown exception");
        }
    });
}

void Button::reportListenerFault(std::string_view what) {
    // Kept in a named string so that the view passed on stays valid for the whole call.
    const std::string label = "click of button \"" + object().name() + "\"";
    object().world().reportFault(nullptr, std::string_view(label), what);
}

// --- AudioSource ---------------------------------------------------------------

namespace {

template <class F>
void notifyObservers(World& world, F&& f) {
    const auto& observers = world.observers();
    // By index, with the size read again each time, so that an observer added by a callback breaks
    // no iterator and is told too.
    for (size_t i = 0; i < observers.size(); ++i) f(*observers[i]);
}

}  // namespace

void AudioSource::play() {
    World& world = object().world();
    playing_ = true;
    startedAt_ = world.time();
    notifyObservers(world, [&](WorldObserver& o) { o.onSound(object(), true); });
}

void AudioSource::stop() {
    playing_ = false;
    notifyObservers(object().world(), [&](WorldObserver& o) { o.onSound(object(), false); });
}

bool AudioSource::isPlaying() const {
    if (!playing_) return false;
    if (loop) return true;
    if (clip == nullptr) return false;
    // The end of a clip is found from the clock, not by clearing playing_: a 2 s clip started at
    // time 10 plays at 11.9 and no longer at 12.
    return object().world().time() - startedAt_ < clip->lengthSeconds;
}

// --- ParticleSystem ------------------------------------------------------------

ParticleSystem::ParticleSystem(GameObject& owner) : Component(owner) {}

void ParticleSystem::play() {
    // Filled only while empty, so playing again keeps the particles still alive, and a
    // maxParticles changed since then does not resize the pool.
    if (particles_.empty() && maxParticles > 0) particles_.assign(static_cast<size_t>(maxParticles), Particle{});
    emitting_ = true;
    emitTime_ = 0.0;
    emitCarry_ = 0.0f;
    pendingBurst_ = burst;
    object().world().onParticlesPlayed(*this);
    notifyObservers(object().world(), [&](WorldObserver& o) { o.onParticles(object(), true); });
}

void ParticleSystem::reservePool() {
    // Reserves memory but adds no particles: the pool still counts as empty, and the assign in
    // play can then fill it without allocating.
    if (maxParticles > 0) particles_.reserve(static_cast<size_t>(maxParticles));
}

void ParticleSystem::stop() {
    emitting_ = false;
    pendingBurst_ = 0;
    for (Particle& p : particles_) p.alive = false;
    notifyObservers(object().world(), [&](WorldObserver& o) { o.onParticles(object(), false); });
}

// Living particles count too, so an effect plays on after its emission has ended until the last
// particle dies.
bool ParticleSystem::isPlaying() const {
    if (emitting_) return true;
    return std::any_of(particles_.begin(), particles_.end(), [](const Particle& p) { return p.alive; });
}

// Moves first and emits afterwards, so a new particle starts at the origin with age 0 and takes
// its first step in the next call.
void ParticleSystem::simulate(float dt, World& world) {
    // Move the living particles.
    for (Particle& p : particles_) {
        if (!p.alive) continue;
        p.age += dt;
        if (p.age >= p.lifetime) {
            p.alive = false;
            continue;
        }
        // Velocity changes before position, so the move already uses the new speed. Positive
        // gravity pulls down.
        p.velocity.y -= gravity * dt;
        p.position = p.position + p.velocity * dt;
    }
    if (!emitting_) return;

    // Emit: the rate over the part of dt that is still inside the emission
    // time, plus a pending burst.
    float emitDt = dt;
    if (!looping) {
        const double remaining = static_cast<double>(duration) - emitTime_;
        // Cuts the last step: with duration 1, emitTime_ 0.75 and dt 0.5, only 0.25 s emit.
        emitDt = remaining <= 0.0 ? 0.0f : std::min(dt, static_cast<float>(remaining));
    }
    emitTime_ += dt;
    // Capped at the pool: no rate or burst, however large (or not finite),
    // overflows the count; what the pool cannot take is dropped, as a full
    // pool drops it.
    const std::size_t pool = particles_.size();
    const float rate = std::max(0.0f, emissionRate);  // NaN too
    // The carry keeps fractions between steps: a rate of 10 and dt 0.16 give 1.6, so 1 is emitted
    // and 0.6 carried; the next step has 2.2 and emits 2.
    float wanted = emitDt > 0.0f ? rate * emitDt + emitCarry_ : emitCarry_;
    if (!(wanted >= 0.0f)) wanted = 0.0f;
    std::int64_t count = 0;
    // Tested before the cast, as converting a float beyond the integer's range is undefined. The
    // extra 1 lets a pool of 10 take 10.5 as 10 and still carry 0.5.
    if (wanted < static_cast<float>(pool) + 1.0f) {
        count = static_cast<std::int64_t>(std::floor(wanted));
        emitCarry_ = wanted - static_cast<float>(count);
    } else {
        count = static_cast<std::int64_t>(pool);
        emitCarry_ = 0.0f;
    }
    count = std::min<std::int64_t>(count + std::max(0, pendingBurst_), static_cast<std::int64_t>(pool));
    pendingBurst_ = 0;
    // Set only after count is known, so that the final, shortened step still emits.
    if (!looping && emitTime_ >= static_cast<double>(duration)) emitting_ = false;
    if (count <= 0) return;

    const Vec3 origin = object().transform().position();
    constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
    // Never goes back: the slots passed are alive and stay so during this call, so one walk over
    // the pool serves the whole batch.
    size_t slot = 0;
    for (std::int64_t k = 0; k < count; ++k) {
        while (slot < particles_.size() && particles_[slot].alive) ++slot;
        if (slot == particles_.size()) break;  // the pool is full
        Particle& p = particles_[slot];
        // Degrees, with 0 along +x: direction 90 and spread 15 give angles from 75 to 105.
        const float angle = (direction + world.random().range(-spread, spread)) * kDegToRad;
        p.position = origin;
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed, 0.0f};
        p.age = 0.0f;
        p.lifetime = lifetime;
        p.alive = true;
    }
}

// --- BoxCollider ---------------------------------------------------------------

void BoxCollider::worldBounds(Vec2& min, Vec2& max) const {
    const Transform& t = object().transform();
    const Vec3 p = t.position();
    const Vec3 s = t.lossyScale();
    // The box stays axis-aligned: only position and scale are read. The offset keeps the sign of
    // the scale and so is mirrored with it, while the half sizes take its absolute value to keep
    // min below max. Position 1, offset 2, scale -1 and size 4 give a centre of -1 and bounds of
    // -3 to 1.
    const float cx = p.x + offset.x * s.x;
    const float cy = p.y + offset.y * s.y;
    const float hw = size.x * std::fabs(s.x) * 0.5f;
    const float hh = size.y * std::fabs(s.y) * 0.5f;
    min = {cx - hw, cy - hh};
    max = {cx + hw, cy + hh};
}

}  // namespace engine
