#pragma once

// The callbacks the fault containment names: what the error line calls a
// failed callback, and whether the engine calls that kind again and again
// (every frame, every drag frame, every contact), so that the same fault of
// the same behaviour there is written once instead of sixty times a second.
// Starts, clicks, handlers and sequence runs are single events; each fault
// there is told.

#include <array>
#include <cstdint>
#include <string_view>

namespace engine {

enum class CallbackKind : std::uint8_t {
    Awake,
    Start,
    Update,
    PointerDown,
    PointerDrag,
    PointerUp,
    TriggerEnter,
    ParticleCollision,
    Tweens,          // the tween pass (completions)
    MainThreadTask,  // the main-thread queue
    Named,           // a handler, an event, a sequence run: named by its caller
};

class Callback {
public:
    constexpr Callback(CallbackKind kind) : kind_(kind) {}  // NOLINT: a kind is a callback
    // A named one (a button's handler, an advert event, "sequence work1").
    constexpr Callback(std::string_view name) : kind_(CallbackKind::Named), name_(name) {}  // NOLINT
    constexpr Callback(const char* name) : Callback(std::string_view(name)) {}              // NOLINT

    constexpr CallbackKind kind() const { return kind_; }
    constexpr std::string_view label() const {
        return kind_ == CallbackKind::Named ? name_ : kRows[static_cast<std::size_t>(kind_)].label;
    }
    constexpr bool recurs() const { return kRows[static_cast<std::size_t>(kind_)].recurs; }

private:
    struct Row {
        std::string_view label;
        bool recurs;
    };
    // In CallbackKind's order.
    static constexpr std::array<Row, 11> kRows{{
        {"awake", false},
        {"start", false},
        {"update", true},
        {"onPointerDown", false},
        {"onPointerDrag", true},
        {"onPointerUp", false},
        {"onTriggerEnter", true},
        {"onParticleCollision", true},
        {"tweens", false},
        {"main-thread task", false},
        {"", false},
    }};

    CallbackKind kind_;
    std::string_view name_;
};

}  // namespace engine
