#include "engine/tween.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/world.h"

#include "easing_curves.h"

namespace engine {

// Storage: per kind (move, scale, rotate, shake) three parallel vectors, all
// swap-removed together:
// - `hot`: what the pass reads for every tween every frame, packed into 48
//   bytes (object, start value, way, start time, 1/duration);
// - `mode`: one byte a tween saying which pass step serves it, whether it
//   works on local values, and the states that need a closer look (paused,
//   on a hand-made object, asked for and not advanced yet);
// - `args`: the rest (lifetime, request frame, the request's arguments for
//   the replacement rule, the general step's curve and loop mode, and the
//   completion callback), which the pass reads only in the general step, for
//   a tween that finishes or for one that needs the closer look.
// The pass runs kind by kind and, within a kind, over runs of neighbouring
// tweens of one mode, each run by a loop with its curve, loop mode and
// local/world choice fixed. With many tweens it is bound by memory: the
// records stream, and each tween's target transform is asked for well ahead,
// for writing. An object's slot per kind, kept on the object itself, makes
// requests, replacement, pause and removal O(1) without a scan or a table
// entry to allocate. An object has at most one tween per kind.
namespace {

enum class Kind : std::uint8_t { Move, Scale, Rotate, Shake };
constexpr double kTimeTolerance = 1e-9;
// Records ahead whose target transform is prefetched: a line from memory
// takes the time of a few dozen tweens of arithmetic.
constexpr size_t kPrefetchAhead = 24;
// The most tweens of one mode a run takes at once (see runEnd).
constexpr size_t kMaxRun = 256;
constexpr int kKinds = 4;

// Angles normalised into [0, 360).
float normaliseAngle(float a) {
    float r = std::fmod(a, 360.0f);
    if (r < 0.0f) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

// The shortest signed turn from `from` to `to`, both normalised first.
float shortestTurn(float from, float to) {
    float d = normaliseAngle(to) - normaliseAngle(from);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

}  // namespace

struct TweenService::Impl {
    // What the pass reads for every tween: 48 bytes, so four take three
    // cache lines.
    struct Hot {
        GameObject* object;
        Vec3 from;   // value when requested (shake: the rotation it began at)
        Vec3 delta;  // to - from (shake: the amount)
        double startTime;
        double invDuration;  // 0 when the duration is 0
    };
    static_assert(sizeof(Hot) <= 48);

    // A tween's mode byte: the pass step (Path) in the low bits, then flags.
    static constexpr std::uint8_t kPathMask = 7;
    static constexpr std::uint8_t kLocal = 8;
    static constexpr std::uint8_t kPaused = 16;
    // On an object of no world's (made by hand, as tests do), which may be
    // freed without a word: its lifetime is looked at every pass. An object
    // of the world has its tweens taken off when it is freed.
    static constexpr std::uint8_t kFree = 32;
    // Asked for in frame Args::requestFrame and not advanced yet: a tween is
    // first advanced in the frame after the one it was asked in.
    static constexpr std::uint8_t kFresh = 64;
    static constexpr std::uint8_t kLookCloser = kPaused | kFree | kFresh;

    // A sequence run awaiting a tween (TweenDone), with the id it had then.
    struct Waiter {
        SequenceRun* run;
        std::uint64_t id;
    };
    struct Args {
        std::shared_ptr<const Lifetime> life;
        TweenTarget target;  // unused by shakes
        Vec3 amount{};       // shakes only
        TweenOptions options;
        std::uint64_t serial = 0;        // which request this is, for TweenDone
        std::vector<Waiter> waiters;     // empty unless awaited
        std::uint32_t requestFrame = 0;  // low bits of the frame it was asked in
    };
    struct Completion {
        Ref<GameObject> target;
        std::string method;
        std::vector<Waiter> waiters;
    };
    struct Pool {
        std::vector<Hot> hot;
        std::vector<std::uint8_t> mode;
        std::vector<Args> args;
        size_t size() const { return hot.size(); }
    };

    World& world;
    std::array<Pool, kKinds> pools;
    std::vector<Completion> completions;
    std::vector<Completion> running;  // completions being delivered
    std::uint64_t nextSerial = 1;

    explicit Impl(World& w) : world(w) {
        for (Pool& pool : pools) {
            pool.hot.reserve(64);
            pool.mode.reserve(64);
            pool.args.reserve(64);
        }
        completions.reserve(32);
        running.reserve(32);
    }

    static size_t index(Kind kind) { return static_cast<size_t>(kind); }
    Pool& pool(Kind kind) { return pools[static_cast<size_t>(kind)]; }

    // The object's slot of a kind. A record whose object is gone (its
    // lifetime over) has no slot to keep right: the object is not touched.
    static std::int32_t& slotOf(const GameObject& object, Kind kind) { return object.tweenSlots_[index(kind)]; }
    static std::int32_t* liveSlot(const Pool& p, size_t i, Kind kind) {
        return p.args[i].life->alive ? &slotOf(*p.hot[i].object, kind) : nullptr;
    }

    // Removes record i of a kind (swap with the last), keeping the slots right.
    void removeAt(Kind kind, size_t i) {
        Pool& p = pool(kind);
        if (std::int32_t* slot = liveSlot(p, i, kind); slot != nullptr && *slot == static_cast<std::int32_t>(i))
            *slot = -1;
        const size_t last = p.size() - 1;
        if (i != last) {
            p.hot[i] = p.hot[last];
            p.mode[i] = p.mode[last];
            p.args[i] = std::move(p.args[last]);
            if (std::int32_t* slot = liveSlot(p, i, kind); slot != nullptr && *slot == static_cast<std::int32_t>(last))
                *slot = static_cast<std::int32_t>(i);
        }
        p.hot.pop_back();
        p.mode.pop_back();
        p.args.pop_back();
    }

    Vec3 current(const GameObject& object, Kind kind, bool local) const {
        const Transform& t = object.transform();
        switch (kind) {
            case Kind::Move:
                return local ? t.localPosition() : t.position();
            case Kind::Scale:
                return t.localScale();
            case Kind::Rotate:
            case Kind::Shake:
                return local ? t.localEulerAngles() : t.eulerAngles();
        }
        return {};
    }

    template <Kind K, bool Local>
    static void apply(const Hot& r, Vec3 v) {
        Transform& t = r.object->transform();
        if constexpr (K == Kind::Move) {
            if constexpr (Local)
                t.setLocalPosition(v);
            else
                t.setPosition(v);
        } else if constexpr (K == Kind::Scale) {
            t.setLocalScale(v);
        } else {
            if constexpr (Local)
                t.setLocalEulerAngles(v);
            else
                t.setEulerAngles(v);
        }
    }

    // Asks for the line of the object's transform that a tween of kind K
    // writes (the value and the flag a change reads), for writing.
    template <Kind K>
    static void prefetchTarget(const GameObject* object) {
        const Transform& t = object->transform_;
        if constexpr (K == Kind::Move)
            t.prefetchLocalPosition();
        else if constexpr (K == Kind::Scale)
            __builtin_prefetch(&t.localScale_, 1);
        else
            __builtin_prefetch(&t.localEuler_, 1);
    }

    static bool sameRequest(const Args& a, const TweenTarget& target, Vec3 amount, const TweenOptions& options) {
        return a.target == target && a.amount == amount && a.options == options;
    }

    // The way from `from` to the target: the shortest turn of each angle
    // given, the difference of each coordinate given; a shake's amount.
    static Vec3 deltaOf(Kind kind, Vec3 from, const TweenTarget& target, Vec3 amount) {
        if (kind == Kind::Shake) return amount;
        if (kind != Kind::Rotate)
            return Vec3{target.x.value_or(from.x), target.y.value_or(from.y), target.z.value_or(from.z)} - from;
        Vec3 d{};
        if (target.x) d.x = shortestTurn(from.x, *target.x);
        if (target.y) d.y = shortestTurn(from.y, *target.y);
        if (target.z) d.z = shortestTurn(from.z, *target.z);
        return d;
    }

    // Seconds: the distance at a finite positive speed, else a finite time
    // (not below 0), else 1.
    static double durationOf(float distance, const TweenOptions& options) {
        if (options.speed && std::isfinite(*options.speed) && *options.speed > 0.0f)
            return static_cast<double>(distance) / static_cast<double>(*options.speed);
        if (options.time && std::isfinite(*options.time)) return std::max(0.0, static_cast<double>(*options.time));
        return 1.0;
    }

    // A request of `kind`: the replacement rule, then a new record. Returns
    // the serial of the tween that runs for it.
    std::uint64_t request(GameObject& object, Kind kind, const TweenTarget& target, Vec3 amount,
                          const TweenOptions& options) {
        std::int32_t& objectSlot = slotOf(object, kind);
        const std::int32_t slot = objectSlot;
        const Lifetime* life = object.lifetime().get();
        Pool& p = pool(kind);
        if (slot >= 0) {
            const auto at = static_cast<size_t>(slot);
            // An identical request leaves a running one alone; a paused one
            // is replaced (later requests run).
            if (p.args[at].life.get() == life && (p.mode[at] & kPaused) == 0 &&
                sameRequest(p.args[at], target, amount, options))
                return p.args[at].serial;
        }

        // Scale is always local. A shake works on the local angles, so it is
        // back exactly where it began (for the 2D case, rotations about z,
        // local and world offsets are the same). For a root object world and
        // local values are the same; the local ones are exact and cheaper.
        const bool local = kind == Kind::Scale || kind == Kind::Shake || options.local || object.parent() == nullptr;
        Hot r{};
        r.object = &object;
        r.startTime = world.time();
        r.from = current(object, kind, local);
        r.delta = deltaOf(kind, r.from, target, amount);
        const double duration = durationOf(r.delta.length(), options);
        r.invDuration = duration > 0.0 ? 1.0 / duration : 0.0;
        const auto mode = static_cast<std::uint8_t>(pathOf(r.invDuration, options.ease, options.loop) |
                                                    (local ? kLocal : 0) | (object.registered_ ? 0 : kFree) | kFresh);
        const auto frame = static_cast<std::uint32_t>(world.frame());

        if (slot >= 0) {
            const auto at = static_cast<size_t>(slot);
            p.hot[at] = r;
            p.mode[at] = mode;
            Args& a = p.args[at];
            if (a.life.get() != life) a.life = object.lifetime();
            a.target = target;
            a.amount = amount;
            a.options = options;
            a.serial = nextSerial++;
            a.waiters.clear();  // the replaced tween never completes
            a.requestFrame = frame;
        } else {
            objectSlot = static_cast<std::int32_t>(p.size());
            p.hot.push_back(r);
            p.mode.push_back(mode);
            p.args.push_back(Args{object.lifetime(), target, amount, options, nextSerial++, {}, frame});
        }
        return nextSerial - 1;
    }

    // The arguments of the running tween `serial` of the object, or nullptr.
    Args* findRunning(const GameObject& object, Kind kind, std::uint64_t serial) {
        const std::int32_t slot = slotOf(object, kind);
        if (slot < 0) return nullptr;
        Args& a = pool(kind).args[static_cast<size_t>(slot)];
        return a.serial == serial ? &a : nullptr;
    }

    // The position along the curve at time `now`, and whether it is over.
    static float progress(const Hot& r, LoopMode loop, double now, bool& done) {
        double elapsed = now - r.startTime;
        if (elapsed < 0.0) elapsed = 0.0;
        done = false;
        if (r.invDuration == 0.0) {  // a zero duration: at the end at once
            done = loop == LoopMode::None;
            return 1.0f;
        }
        // As for waits, a frame within 1 ns of a boundary counts as past it,
        // so (f - 1) / fps frame times hit durations such as 0.4 s exactly.
        double f = (elapsed + kTimeTolerance) * r.invDuration;
        switch (loop) {
            case LoopMode::None:
                if (f >= 1.0) {
                    done = true;
                    return 1.0f;
                }
                return static_cast<float>(f);
            // f >= 0, so truncation is floor (and no libm call).
            case LoopMode::Loop:
                return static_cast<float>(f - static_cast<double>(static_cast<std::int64_t>(f)));
            case LoopMode::PingPong: {
                const auto leg = static_cast<std::int64_t>(f);
                const double frac = f - static_cast<double>(leg);
                return static_cast<float>((leg & 1) != 0 ? 1.0 - frac : frac);
            }
        }
        return 1.0f;
    }

    // The common cases, each its own pass step with its curve and loop mode
    // fixed; everything else (other curves, a zero duration) takes the
    // general one. The arithmetic is the same.
    enum Path : std::uint8_t {
        kGeneral,
        kExpoOnce,
        kExpoLoop,
        kExpoPingPong,
        kLinearOnce,
        kLinearLoop,
        kLinearPingPong
    };
    static std::uint8_t pathOf(double invDuration, Ease ease, LoopMode loopMode) {
        if (invDuration == 0.0) return kGeneral;
        const int loop = loopMode == LoopMode::None ? 0 : loopMode == LoopMode::Loop ? 1 : 2;
        if (ease == Ease::EaseOutExpo) return static_cast<std::uint8_t>(kExpoOnce + loop);
        if (ease == Ease::Linear) return static_cast<std::uint8_t>(kLinearOnce + loop);
        return kGeneral;
    }

    // progress() for a known loop mode and a duration that is not 0.
    template <LoopMode L>
    static float progressOf(const Hot& r, double now, bool& done) {
        double elapsed = now - r.startTime;
        if (elapsed < 0.0) elapsed = 0.0;
        done = false;
        const double f = (elapsed + kTimeTolerance) * r.invDuration;
        if constexpr (L == LoopMode::None) {
            if (f >= 1.0) {
                done = true;
                return 1.0f;
            }
            return static_cast<float>(f);
        } else if constexpr (L == LoopMode::Loop) {
            return static_cast<float>(f - static_cast<double>(static_cast<std::int64_t>(f)));
        } else {
            const auto leg = static_cast<std::int64_t>(f);
            const double frac = f - static_cast<double>(leg);
            return static_cast<float>((leg & 1) != 0 ? 1.0 - frac : frac);
        }
    }

    // The exact final value: the target itself (axes not asked for as they
    // were), the start plus the shortest turn, or where a shake began.
    template <Kind K>
    static Vec3 finalValue(const Hot& r, const Args& a) {
        if constexpr (K == Kind::Move || K == Kind::Scale) {
            return {a.target.x.value_or(r.from.x), a.target.y.value_or(r.from.y), a.target.z.value_or(r.from.z)};
        } else if constexpr (K == Kind::Rotate) {
            return r.from + r.delta;
        } else {
            return r.from;
        }
    }

    static constexpr int kAnyEase = -1;
    static constexpr int kAnyLoop = -1;
    // `a` is read only by the general step.
    template <int E>
    static float eased(const Args* a, float t) {
        if constexpr (E == kAnyEase)
            return detail::easeCurve(a->options.ease, t);
        else
            return detail::easeCurve(static_cast<Ease>(E), t);
    }
    template <int L>
    static float progressFor(const Hot& r, const Args* a, double now, bool& done) {
        if constexpr (L == kAnyLoop)
            return progress(r, a->options.loop, now, done);
        else
            return progressOf<static_cast<LoopMode>(L)>(r, now, done);
    }

    // The value of tween r at progress `prog` (not at its end).
    template <Kind K, int E>
    Vec3 valueAt(const Hot& r, const Args* a, float prog) {
        if constexpr (K == Kind::Shake) {
            // A fresh offset of up to +/- amount per axis, shrinking to 0.
            // One draw of the world's generator gives three 21-bit uniforms
            // in [-1, 1), one per axis.
            const float k = 1.0f - prog;
            const std::uint64_t bits = world.random().next();
            constexpr float kScale = 2.0f / 2097152.0f;  // 2 / 2^21
            auto offset = [&](int shift) { return static_cast<float>((bits >> shift) & 0x1FFFFF) * kScale - 1.0f; };
            return {r.from.x + offset(43) * r.delta.x * k, r.from.y + offset(22) * r.delta.y * k,
                    r.from.z + offset(1) * r.delta.z * k};
        } else {
            return r.from + r.delta * eased<E>(a, prog);
        }
    }

    // Advances the tweens [begin, end) of kind K, which share one mode: curve
    // E, loop mode L, local or world values. Returns `end`, or the index of
    // the first that finished (set to its final value), which the caller
    // completes and removes.
    template <Kind K, int E, int L, bool Local>
    size_t runOf(Pool& p, size_t begin, size_t end, double now) {
        const Hot* const hot = p.hot.data();
        const Args* const args = p.args.data();  // read by the general step and at a finish
        const size_t count = p.size();
        for (size_t i = begin; i < end; ++i) {
            if (i + kPrefetchAhead < count) prefetchTarget<K>(hot[i + kPrefetchAhead].object);
            const Hot& r = hot[i];
            const Args* const a = args + i;
            bool done = false;
            const float prog = progressFor<L>(r, a, now, done);
            if (done) {
                apply<K, Local>(r, finalValue<K>(r, *a));
                return i;
            }
            apply<K, Local>(r, valueAt<K, E>(r, a, prog));
        }
        return end;
    }

    template <Kind K, int E, int L>
    size_t runLocalOrWorld(Pool& p, bool local, size_t begin, size_t end, double now) {
        if constexpr (K == Kind::Scale || K == Kind::Shake)
            return runOf<K, E, L, true>(p, begin, end, now);  // always local
        else
            return local ? runOf<K, E, L, true>(p, begin, end, now) : runOf<K, E, L, false>(p, begin, end, now);
    }

    template <Kind K>
    size_t run(Pool& p, std::uint8_t mode, size_t begin, size_t end, double now) {
        constexpr int kExpo = static_cast<int>(Ease::EaseOutExpo);
        constexpr int kLinear = static_cast<int>(Ease::Linear);
        constexpr int kNone = static_cast<int>(LoopMode::None);
        constexpr int kLoop = static_cast<int>(LoopMode::Loop);
        constexpr int kPingPong = static_cast<int>(LoopMode::PingPong);
        const bool local = (mode & kLocal) != 0;
        switch (mode & kPathMask) {
            case kExpoOnce:
                return runLocalOrWorld<K, kExpo, kNone>(p, local, begin, end, now);
            case kExpoLoop:
                return runLocalOrWorld<K, kExpo, kLoop>(p, local, begin, end, now);
            case kExpoPingPong:
                return runLocalOrWorld<K, kExpo, kPingPong>(p, local, begin, end, now);
            case kLinearOnce:
                return runLocalOrWorld<K, kLinear, kNone>(p, local, begin, end, now);
            case kLinearLoop:
                return runLocalOrWorld<K, kLinear, kLoop>(p, local, begin, end, now);
            case kLinearPingPong:
                return runLocalOrWorld<K, kLinear, kPingPong>(p, local, begin, end, now);
            default:
                return runLocalOrWorld<K, kAnyEase, kAnyLoop>(p, local, begin, end, now);
        }
    }

    // The end of the run of tweens from `begin` on whose mode is `mode`,
    // eight mode bytes at a time, looking at most kMaxRun ahead: a tween that
    // finishes ends its run, and the rest is looked at again, so a frame in
    // which many finish stays linear.
    static size_t runEnd(const std::vector<std::uint8_t>& modes, size_t begin, std::uint8_t mode) {
        const std::uint8_t* m = modes.data();
        const size_t count = std::min(modes.size(), begin + kMaxRun);
        size_t i = begin + 1;
        const std::uint64_t all = 0x0101010101010101ull * mode;
        for (; i + 8 <= count; i += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, m + i, 8);
            if (word != all) break;
        }
        while (i < count && m[i] == mode) ++i;
        return i;
    }

    // A paused tween, one on a hand-made object or one not advanced yet.
    // Returns false when the pass leaves it (and goes on at `i`, which it
    // has moved on or, for a dead tween removed, kept).
    bool lookCloser(Kind kind, size_t& i, std::uint32_t frame) {
        Pool& p = pool(kind);
        std::uint8_t& mode = p.mode[i];
        if ((mode & kFree) != 0 && !p.args[i].life->alive) {  // its object is gone: the tween dies with it
            removeAt(kind, i);
            return false;
        }
        if ((mode & kPaused) != 0) {
            ++i;
            return false;
        }
        if ((mode & kFresh) != 0) {
            if (p.args[i].requestFrame == frame) {  // asked for in this frame: first advanced in the next
                ++i;
                return false;
            }
            mode = static_cast<std::uint8_t>(mode & ~kFresh);
        }
        return true;
    }

    template <Kind K>
    void advanceKind(double now, std::uint32_t frame) {
        Pool& p = pool(K);
        for (size_t i = 0; i < p.size();) {
            const std::uint8_t mode = p.mode[i];
            if ((mode & kLookCloser) != 0 && !lookCloser(K, i, frame)) continue;
            // A tween on a hand-made object goes alone: its lifetime is looked at each time.
            const size_t end = (p.mode[i] & kFree) != 0 ? i + 1 : runEnd(p.mode, i, p.mode[i]);
            const size_t stop = run<K>(p, p.mode[i], i, end, now);
            if (stop < end) {
                queueCompletion(p.args[stop], p.hot[stop]);
                removeAt(K, stop);
            }
            i = stop;
        }
    }

    void advance(double now) {
        const auto frame = static_cast<std::uint32_t>(world.frame());
        advanceKind<Kind::Move>(now, frame);
        advanceKind<Kind::Scale>(now, frame);
        advanceKind<Kind::Rotate>(now, frame);
        advanceKind<Kind::Shake>(now, frame);
        deliverCompletions();
    }

    // A finished tween's handler (named in its options) and awaiting
    // sequences, delivered after the pass.
    void queueCompletion(Args& a, const Hot& r) {
        if (!a.options.onComplete.empty()) {
            static const Ref<GameObject> kUnset{};
            Ref<GameObject> target =
                a.options.onCompleteTarget == kUnset ? r.object->ref() : a.options.onCompleteTarget;
            completions.push_back({std::move(target), std::move(a.options.onComplete), {}});
        }
        if (!a.waiters.empty()) completions.push_back({{}, {}, std::move(a.waiters)});
    }

    void deliverCompletions() {
        if (completions.empty()) return;
        running.swap(completions);
        struct Clear {
            std::vector<Completion>& list;
            ~Clear() { list.clear(); }  // also if a callback throws
        } clear{running};
        for (Completion& c : running) {
            if (!c.waiters.empty()) {
                for (const Waiter& waiter : c.waiters) world.sequences().resumeParked(*waiter.run, waiter.id);
                continue;
            }
            GameObject* target = c.target.get();
            if (target == nullptr) {
                world.log().warning("tween completion \"" + c.method + "\": its target object was destroyed");
                continue;
            }
            world.sendMessage(*target, c.method);
        }
    }

    void removeTweensOf(const GameObject& object) {
        for (int k = 0; k < kKinds; ++k) {
            const std::int32_t slot = object.tweenSlots_[k];
            if (slot >= 0) removeAt(static_cast<Kind>(k), static_cast<size_t>(slot));
            object.tweenSlots_[k] = -1;
        }
    }

    void clear() {
        for (int k = 0; k < kKinds; ++k) {
            Pool& p = pools[static_cast<size_t>(k)];
            for (size_t i = 0; i < p.size(); ++i)
                if (std::int32_t* slot = liveSlot(p, i, static_cast<Kind>(k))) *slot = -1;
            p.hot.clear();
            p.mode.clear();
            p.args.clear();
        }
        completions.clear();
    }

    // Tweens that run: not paused, their object alive.
    static bool runs(const Pool& p, size_t i) { return (p.mode[i] & kPaused) == 0 && p.args[i].life->alive; }
};

void TweenService::Deleter::operator()(Impl* p) const { delete p; }

TweenService::TweenService(World& world) : world_(world), impl_(new Impl(world)) {}

TweenDone TweenService::done(const GameObject& object, std::uint8_t kind, std::uint64_t serial) {
    TweenDone d;
    d.service_ = this;
    d.object_ = &object;
    d.serial_ = serial;
    d.kind_ = kind;
    return d;
}

TweenDone TweenService::moveTo(GameObject& object, TweenTarget target, const TweenOptions& options) {
    return done(object, static_cast<std::uint8_t>(Kind::Move), impl_->request(object, Kind::Move, target, {}, options));
}

TweenDone TweenService::scaleTo(GameObject& object, TweenTarget target, const TweenOptions& options) {
    return done(object, static_cast<std::uint8_t>(Kind::Scale),
                impl_->request(object, Kind::Scale, target, {}, options));
}

TweenDone TweenService::rotateTo(GameObject& object, TweenTarget target, const TweenOptions& options) {
    return done(object, static_cast<std::uint8_t>(Kind::Rotate),
                impl_->request(object, Kind::Rotate, target, {}, options));
}

TweenDone TweenService::shakeRotation(GameObject& object, Vec3 amount, const TweenOptions& options) {
    return done(object, static_cast<std::uint8_t>(Kind::Shake),
                impl_->request(object, Kind::Shake, TweenTarget{}, amount, options));
}

bool TweenDone::await_suspend(Sequence::Handle h) const {
    SequenceRun* run = h.promise().run;
    if (run == nullptr || run->scheduler == nullptr) return false;
    TweenService::Impl::Args* a = service_->impl_->findRunning(*object_, static_cast<Kind>(kind_), serial_);
    if (a == nullptr) return false;  // gone already: go on
    a->waiters.push_back({run, run->id});
    run->scheduler->park(*run);
    return true;
}

void TweenService::pause(GameObject& object) {
    for (int k = 0; k < kKinds; ++k) {
        const std::int32_t slot = object.tweenSlots_[k];
        if (slot >= 0) impl_->pools[static_cast<size_t>(k)].mode[static_cast<size_t>(slot)] |= Impl::kPaused;
    }
}

void TweenService::advance(double now) { impl_->advance(now); }

void TweenService::removeTweensOf(const GameObject& object) { impl_->removeTweensOf(object); }

void TweenService::clear() { impl_->clear(); }

size_t TweenService::activeCount() const {
    size_t n = 0;
    for (const auto& p : impl_->pools)
        for (size_t i = 0; i < p.size(); ++i) n += Impl::runs(p, i) ? 1u : 0u;
    return n;
}

size_t TweenService::activeCountOf(const GameObject& object) const {
    size_t n = 0;
    for (int k = 0; k < kKinds; ++k) {
        const std::int32_t slot = object.tweenSlots_[k];
        if (slot < 0) continue;
        const Impl::Pool& p = impl_->pools[static_cast<size_t>(k)];
        const auto i = static_cast<size_t>(slot);
        n += (Impl::runs(p, i) && p.args[i].life == object.lifetime()) ? 1u : 0u;
    }
    return n;
}

}  // namespace engine
