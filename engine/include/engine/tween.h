#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/easing.h"
#include "engine/lifetime.h"
#include "engine/math.h"
#include "engine/sequence.h"

namespace engine {

class GameObject;
class World;

enum class LoopMode : std::uint8_t { None, Loop, PingPong };

// Target values per axis; an axis left empty keeps its current value.
struct TweenTarget {
    std::optional<float> x;
    std::optional<float> y;
    std::optional<float> z;
    static TweenTarget xyz(Vec3 v) { return {v.x, v.y, v.z}; }
    static TweenTarget xy(float x, float y) { return {x, y, std::nullopt}; }
    friend bool operator==(const TweenTarget&, const TweenTarget&) = default;
};

// The rest of a tween request. Without a time or a speed a tween lasts 1 s;
// with a speed it lasts distance / speed (degrees for rotations).
struct TweenOptions {
    std::optional<float> time;
    std::optional<float> speed;
    Ease ease = Ease::EaseOutExpo;
    LoopMode loop = LoopMode::None;
    bool local = false;  // move and rotate: local instead of world values
    // On completion (not for looping tweens): the named method of a behaviour
    // on this object, started as a timed sequence when it is one.
    Ref<GameObject> onCompleteTarget;
    std::string onComplete;
    friend bool operator==(const TweenOptions&, const TweenOptions&) = default;
};

class TweenService;

// What a tween request returns. A sequence that awaits it (`co_await
// tweens.moveTo(...)`) goes on when that tween completes, in the tween pass,
// where a completion callback would run. A tween that never completes (it
// loops, or is replaced, paused, or dropped with its object or its scene)
// never resumes it: the run waits on until it ends with its behaviour or its
// scene. Awaited after the tween has gone (completed or not), it goes on at
// once. An identical request that leaves a running tween alone returns that
// tween's.
class TweenDone {
public:
    bool await_ready() const noexcept { return service_ == nullptr; }
    bool await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}

private:
    friend class TweenService;
    TweenService* service_ = nullptr;
    const GameObject* object_ = nullptr;
    std::uint64_t serial_ = 0;
    std::uint8_t kind_ = 0;
};

// The tweening service. A newer request of the same kind (move, scale,
// rotate, shake) on an object replaces a running one of that kind that
// differs from it in any argument; an identical one leaves the running one
// alone. A tween takes its start value when it is asked for and is first
// advanced in the next frame. Storage is reused, so steady state does not
// allocate.
class TweenService {
public:
    explicit TweenService(World& world);

    TweenDone moveTo(GameObject& object, TweenTarget target, const TweenOptions& options = {});
    TweenDone scaleTo(GameObject& object, TweenTarget target, const TweenOptions& options = {});
    // Takes the shortest way per axis for angles in [0, 360).
    TweenDone rotateTo(GameObject& object, TweenTarget target, const TweenOptions& options = {});
    // Every frame: rotation = rotation at the start + a random offset of up to
    // +/- amount per axis, scaled by (1 - progress); back exactly at the end.
    TweenDone shakeRotation(GameObject& object, Vec3 amount, const TweenOptions& options = {});
    // Freezes the tweens the object has now; later requests run.
    void pause(GameObject& object);

    // Advances every running tween to time `now`; completion callbacks are
    // collected and run after the pass.
    void advance(double now);
    // Drops every tween of the object (destroyed, or its scene unloaded).
    void removeTweensOf(const GameObject& object);
    void clear();

    size_t activeCount() const;
    size_t activeCountOf(const GameObject& object) const;

private:
    friend class TweenDone;
    TweenDone done(const GameObject& object, std::uint8_t kind, std::uint64_t serial);
    struct Impl;
    World& world_;
    struct Deleter {
        void operator()(Impl* p) const;
    };
    std::unique_ptr<Impl, Deleter> impl_;
};

}  // namespace engine
