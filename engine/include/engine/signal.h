#pragma once

// A list of subscribers that a signal calls, the one such list of the house:
// a button's click listeners, a tool's or sensor's notifications to its scene
// (the game's NotificationList), an advert's events.
//
// - subscribe() returns an id for unsubscribe(); the handler stays until then
//   or until the signal goes.
// - subscribeScoped() returns a Subscription that removes its handler when it
//   is destroyed or reset (harmless once the signal is gone).
// - raise() calls the handlers present when it began, in the order added. A
//   handler added meanwhile is called from the next raise on; one removed
//   meanwhile is not called any more, also in this raise. A handler may
//   destroy the signal's owner, and so the signal, while it is raised.
//
// Raising allocates nothing: an empty signal costs a test, a full one a
// reference count per handler. A signal nobody ever subscribed to holds no
// list at all (the first subscribe makes it), so it costs no allocation to
// make either.
//
// A signal is not copied (a copy would share its handlers); moving one
// leaves the source empty and usable.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Signal {
public:
    using Handler = std::function<void(Args...)>;
    using Id = std::uint32_t;

private:
    struct Slots {
        struct Slot {
            Id id;
            std::shared_ptr<Handler> handler;
            bool removed = false;
        };
        std::vector<Slot> list;
        Id next = 1;
        int raising = 0;

        void remove(Id id) {
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (it->id != id || it->removed) continue;
                if (raising > 0)
                    it->removed = true;  // erased when the raise is over
                else
                    list.erase(it);
                return;
            }
        }
        size_t count() const {
            size_t n = 0;
            for (const Slot& s : list) n += s.removed ? 0 : 1;
            return n;
        }
    };

public:
    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    Signal(Signal&&) noexcept = default;
    Signal& operator=(Signal&&) noexcept = default;
    ~Signal() = default;

    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept : slots_(std::move(other.slots_)), id_(other.id_) {
            other.slots_.reset();
        }
        Subscription& operator=(Subscription&& other) noexcept {
            if (this != &other) {
                reset();
                slots_ = std::move(other.slots_);
                id_ = other.id_;
                other.slots_.reset();
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { reset(); }
        void reset() {
            if (auto slots = slots_.lock()) slots->remove(id_);
            slots_.reset();
        }
        bool active() const { return !slots_.expired(); }

    private:
        friend class Signal;
        std::weak_ptr<Slots> slots_;
        Id id_ = 0;
    };

    // 0 (and nothing added) for an empty handler.
    Id subscribe(Handler handler) {
        if (!handler) return 0;
        if (!slots_) slots_ = std::make_shared<Slots>();
        const Id id = slots_->next++;
        slots_->list.push_back({id, std::make_shared<Handler>(std::move(handler))});
        return id;
    }
    [[nodiscard]] Subscription subscribeScoped(Handler handler) {
        Subscription s;
        s.id_ = subscribe(std::move(handler));
        if (s.id_ != 0) s.slots_ = slots_;
        return s;
    }
    // Removing an unknown id is harmless. Safe from inside a handler.
    void unsubscribe(Id id) {
        if (slots_) slots_->remove(id);
    }
    size_t subscriberCount() const { return slots_ ? slots_->count() : 0; }
    bool empty() const { return subscriberCount() == 0; }

    void raise(Args... args) const {
        each([&](const Handler& h) { h(args...); });
    }

    // Calls `call(handler)` for each handler, under the rules of raise():
    // for a caller that wraps each call (a button reports what one of its
    // listeners throws and goes on with the next).
    template <class Call>
    void each(Call&& call) const {
        if (!slots_ || slots_->list.empty()) return;
        const std::shared_ptr<Slots> slots = slots_;  // the signal may go while it is raised
        ++slots->raising;
        struct Done {
            Slots& s;
            ~Done() {
                if (--s.raising == 0) std::erase_if(s.list, [](const typename Slots::Slot& x) { return x.removed; });
            }
        } done{*slots};
        const size_t count = slots->list.size();
        for (size_t i = 0; i < count; ++i) {
            if (slots->list[i].removed) continue;
            const std::shared_ptr<Handler> handler = slots->list[i].handler;  // the list may grow meanwhile
            call(*handler);
        }
    }

private:
    std::shared_ptr<Slots> slots_;  // made by the first subscribe
};

}  // namespace engine
