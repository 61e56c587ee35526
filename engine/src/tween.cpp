#include "engine/tween.h"

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/object.h"
#include "engine/world.h"

#include "easing_curves.h"

namespace engine {

// Storage: per kind (move, scale, rotate, shake) one dense vector of plain
// 64-byte tween records (the part the per-frame pass reads) and a parallel
// vector of the request's arguments (kept for the replacement rule and the
// completion callback), both swap-removed. The pass runs kind by kind, so its
// branches stay predictable with mixed tweens. An object's slot
// per kind, kept on the object itself, makes requests, replacement, pause
// and removal O(1) without a scan or a table entry to allocate. An object has
// at most one tween per kind.
namespace {

enum class Kind : std::uint8_t { Move, Scale, Rotate, Shake };
constexpr double kTimeTolerance = 1e-9;
constexpr size_t kPrefetchAhead = 8;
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
    // 64 bytes, one cache line: the pass is memory-bound at 100,000 tweens.
    struct alignas(64) Record {
        GameObject* object;
        const Lifetime* life;  // kept alive by Args::lifeHold
        Vec3 from;             // value when requested (shake: the rotation it began at)
        Vec3 delta;            // to - from (shake: the amount)
        double startTime;
        double invDuration;          // 0 when the duration is 0
        std::uint32_t requestFrame;  // low bits of the frame it was asked in
        std::uint8_t path;           // which specialised pass step serves it (Path)
        Ease ease;
        LoopMode loop;
        std::uint8_t flags;  // kLocal | kPaused | kFree

        static constexpr std::uint8_t kLocal = 1;
        static constexpr std::uint8_t kPaused = 2;
        // On an object of no world's (made by hand, as tests do), which may
        // be freed without a word: its lifetime is looked at every pass. An
        // object of the world has its tweens taken off when it is freed.
        static constexpr std::uint8_t kFree = 4;
        bool local() const { return (flags & kLocal) != 0; }
        bool paused() const { return (flags & kPaused) != 0; }
        bool free() const { return (flags & kFree) != 0; }
    };
    static_assert(sizeof(Record) == 64);

    // A sequence run awaiting a tween (TweenDone), with the id it had then.
    struct Waiter {
        SequenceRun* run;
        std::uint64_t id;
    };
    struct Args {
        std::shared_ptr<const Lifetime> lifeHold;
        TweenTarget target;  // unused by shakes
        Vec3 amount{};       // shakes only
        TweenOptions options;
        std::uint64_t serial = 0;     // which request this is, for TweenDone
        std::vector<Waiter> waiters;  // empty unless awaited
    };
    struct Completion {
        Ref<GameObject> target;
        std::string method;
        std::vector<Waiter> waiters;
    };
    struct Pool {
        std::vector<Record> records;
        std::vector<Args> args;
    };

    World& world;
    std::array<Pool, kKinds> pools;
    std::vector<Completion> completions;
    std::vector<Completion> running;  // completions being delivered
    std::uint64_t nextSerial = 1;

    explicit Impl(World& w) : world(w) {
        for (Pool& pool : pools) {
            pool.records.reserve(64);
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
    static std::int32_t* liveSlot(const Record& r, Kind kind) {
        return r.life->alive ? &slotOf(*r.object, kind) : nullptr;
    }

    // Removes record i of a kind (swap with the last), keeping the slots right.
    void removeAt(Kind kind, size_t i) {
        Pool& p = pool(kind);
        if (std::int32_t* slot = liveSlot(p.records[i], kind); slot != nullptr && *slot == static_cast<std::int32_t>(i))
            *slot = -1;
        const size_t last = p.records.size() - 1;
        if (i != last) {
            p.records[i] = p.records[last];
            p.args[i] = std::move(p.args[last]);
            if (std::int32_t* slot = liveSlot(p.records[i], kind);
                slot != nullptr && *slot == static_cast<std::int32_t>(last))
                *slot = static_cast<std::int32_t>(i);
        }
        p.records.pop_back();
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

    template <Kind K>
    static void apply(Record& r, Vec3 v) {
        Transform& t = r.object->transform();
        if constexpr (K == Kind::Move) {
            if (r.local()) {
                t.setLocalPosition(v);
            } else {
                t.setPosition(v);
            }
        } else if constexpr (K == Kind::Scale) {
            t.setLocalScale(v);
        } else {
            if (r.local()) {
                t.setLocalEulerAngles(v);
            } else {
                t.setEulerAngles(v);
            }
        }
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
            const Record& old = p.records[static_cast<size_t>(slot)];
            // An identical request leaves a running one alone; a paused one
            // is replaced (later requests run).
            if (old.life == life && !old.paused() &&
                sameRequest(p.args[static_cast<size_t>(slot)], target, amount, options))
                return p.args[static_cast<size_t>(slot)].serial;
        }

        // Scale is always local. A shake works on the local angles, so it is
        // back exactly where it began (for the 2D case, rotations about z,
        // local and world offsets are the same). For a root object world and
        // local values are the same; the local ones are exact and cheaper.
        const bool local = kind == Kind::Scale || kind == Kind::Shake || options.local || object.parent() == nullptr;
        Record r{};
        r.object = &object;
        r.life = life;
        r.ease = options.ease;
        r.loop = options.loop;
        r.flags = static_cast<std::uint8_t>((local ? Record::kLocal : 0) | (object.registered_ ? 0 : Record::kFree));
        r.startTime = world.time();
        r.requestFrame = static_cast<std::uint32_t>(world.frame());
        r.from = current(object, kind, local);

        r.delta = deltaOf(kind, r.from, target, amount);
        const double duration = durationOf(r.delta.length(), options);
        r.invDuration = duration > 0.0 ? 1.0 / duration : 0.0;
        r.path = pathOf(r);

        if (slot >= 0) {
            p.records[static_cast<size_t>(slot)] = r;
            Args& a = p.args[static_cast<size_t>(slot)];
            if (a.lifeHold.get() != life) a.lifeHold = object.lifetime();
            a.target = target;
            a.amount = amount;
            a.options = options;
            a.serial = nextSerial++;
            a.waiters.clear();  // the replaced tween never completes
        } else {
            objectSlot = static_cast<std::int32_t>(p.records.size());
            p.records.push_back(r);
            p.args.push_back(Args{object.lifetime(), target, amount, options, nextSerial++, {}});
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
    static float progress(const Record& r, double now, bool& done) {
        double elapsed = now - r.startTime;
        if (elapsed < 0.0) elapsed = 0.0;
        done = false;
        if (r.invDuration == 0.0) {  // a zero duration: at the end at once
            done = r.loop == LoopMode::None;
            return 1.0f;
        }
        // As for waits, a frame within 1 ns of a boundary counts as past it,
        // so (f - 1) / fps frame times hit durations such as 0.4 s exactly.
        double f = (elapsed + kTimeTolerance) * r.invDuration;
        switch (r.loop) {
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
    static std::uint8_t pathOf(const Record& r) {
        if (r.invDuration == 0.0) return kGeneral;
        const int loop = r.loop == LoopMode::None ? 0 : r.loop == LoopMode::Loop ? 1 : 2;
        if (r.ease == Ease::EaseOutExpo) return static_cast<std::uint8_t>(kExpoOnce + loop);
        if (r.ease == Ease::Linear) return static_cast<std::uint8_t>(kLinearOnce + loop);
        return kGeneral;
    }

    // progress() for a known loop mode and a duration that is not 0.
    template <LoopMode L>
    static float progressOf(const Record& r, double now, bool& done) {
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
    static Vec3 finalValue(const Record& r, const Args& a) {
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
    template <int E>
    static float eased(const Record& r, float t) {
        if constexpr (E == kAnyEase)
            return detail::easeCurve(r.ease, t);
        else
            return detail::easeCurve(static_cast<Ease>(E), t);
    }
    template <int L>
    static float progressFor(const Record& r, double now, bool& done) {
        if constexpr (L == kAnyLoop)
            return progress(r, now, done);
        else
            return progressOf<static_cast<LoopMode>(L)>(r, now, done);
    }

    template <Kind K>
    void step(Pool& p, size_t i, double now, bool& done) {
        constexpr int kExpo = static_cast<int>(Ease::EaseOutExpo);
        constexpr int kLinear = static_cast<int>(Ease::Linear);
        constexpr int kNone = static_cast<int>(LoopMode::None);
        constexpr int kLoop = static_cast<int>(LoopMode::Loop);
        constexpr int kPingPong = static_cast<int>(LoopMode::PingPong);
        switch (p.records[i].path) {
            case kExpoOnce:
                return stepEased<K, kExpo, kNone>(p, i, now, done);
            case kExpoLoop:
                return stepEased<K, kExpo, kLoop>(p, i, now, done);
            case kExpoPingPong:
                return stepEased<K, kExpo, kPingPong>(p, i, now, done);
            case kLinearOnce:
                return stepEased<K, kLinear, kNone>(p, i, now, done);
            case kLinearLoop:
                return stepEased<K, kLinear, kLoop>(p, i, now, done);
            case kLinearPingPong:
                return stepEased<K, kLinear, kPingPong>(p, i, now, done);
            default:
                return stepEased<K, kAnyEase, kAnyLoop>(p, i, now, done);
        }
    }

    template <Kind K, int E, int L>
    void stepEased(Pool& p, size_t i, double now, bool& done) {
        Record& r = p.records[i];
        const float prog = progressFor<L>(r, now, done);
        if (done) {
            apply<K>(r, finalValue<K>(r, p.args[i]));
            return;
        }
        if constexpr (K == Kind::Shake) {
            // A fresh offset of up to +/- amount per axis, shrinking to 0.
            // One draw of the world's generator gives three 21-bit uniforms
            // in [-1, 1), one per axis.
            const float k = 1.0f - prog;
            const std::uint64_t bits = world.random().next();
            constexpr float kScale = 2.0f / 2097152.0f;  // 2 / 2^21
            auto offset = [&](int shift) { return static_cast<float>((bits >> shift) & 0x1FFFFF) * kScale - 1.0f; };
            const Vec3 v{r.from.x + offset(43) * r.delta.x * k, r.from.y + offset(22) * r.delta.y * k,
                         r.from.z + offset(1) * r.delta.z * k};
            apply<K>(r, v);
        } else {
            const float e = eased<E>(r, prog);
            apply<K>(r, r.from + r.delta * e);
        }
    }

    // A finished tween's handler (named in its options) and awaiting
    // sequences, delivered after the pass.
    void queueCompletion(Args& a, const Record& r) {
        if (!a.options.onComplete.empty()) {
            static const Ref<GameObject> kUnset{};
            Ref<GameObject> target =
                a.options.onCompleteTarget == kUnset ? r.object->ref() : a.options.onCompleteTarget;
            completions.push_back({std::move(target), std::move(a.options.onComplete), {}});
        }
        if (!a.waiters.empty()) completions.push_back({{}, {}, std::move(a.waiters)});
    }

    template <Kind K>
    void advanceKind(double now, std::uint32_t frame) {
        Pool& p = pool(K);
        std::vector<Record>& records = p.records;
        for (size_t i = 0; i < records.size();) {
            // Memory-bound with many tweens: ask early for the transform a
            // few records ahead (the records themselves stream).
            if (i + kPrefetchAhead < records.size())
                __builtin_prefetch(&records[i + kPrefetchAhead].object->transform());
            Record& r = records[i];
            if ((r.flags & (Record::kFree | Record::kPaused)) != 0) {
                if (r.free() && !r.life->alive) {  // its object is gone: the tween dies with it
                    removeAt(K, i);
                    continue;
                }
                if (r.paused()) {
                    ++i;
                    continue;
                }
            }
            if (r.requestFrame == frame) {  // asked for in this frame: first advanced in the next
                ++i;
                continue;
            }
            bool done = false;
            step<K>(p, i, now, done);
            if (done) {
                queueCompletion(p.args[i], r);
                removeAt(K, i);
                continue;
            }
            ++i;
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
            for (const Record& r : p.records)
                if (std::int32_t* slot = liveSlot(r, static_cast<Kind>(k))) *slot = -1;
            p.records.clear();
            p.args.clear();
        }
        completions.clear();
    }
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
        if (slot >= 0)
            impl_->pools[static_cast<size_t>(k)].records[static_cast<size_t>(slot)].flags |= Impl::Record::kPaused;
    }
}

void TweenService::advance(double now) { impl_->advance(now); }

void TweenService::removeTweensOf(const GameObject& object) { impl_->removeTweensOf(object); }

void TweenService::clear() { impl_->clear(); }

size_t TweenService::activeCount() const {
    size_t n = 0;
    for (const auto& p : impl_->pools)
        for (const auto& r : p.records) n += (!r.paused() && r.life->alive) ? 1u : 0u;
    return n;
}

size_t TweenService::activeCountOf(const GameObject& object) const {
    size_t n = 0;
    for (int k = 0; k < kKinds; ++k) {
        const std::int32_t slot = object.tweenSlots_[k];
        if (slot < 0) continue;
        const auto& r = impl_->pools[static_cast<size_t>(k)].records[static_cast<size_t>(slot)];
        n += (!r.paused() && r.life == object.lifetime().get() && r.life->alive) ? 1u : 0u;
    }
    return n;
}

}  // namespace engine
