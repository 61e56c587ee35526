#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>
#include "engine/coroutine.h"

namespace engine {

class Behaviour;
class SequenceScheduler;
struct SequenceRun;

// A timed sequence: a coroutine that runs in segments separated by waits.
//
//     Sequence MainScene::playwork() {
//         co_await seconds(2);
//         scmp->play();
//     }
//
// A Sequence does nothing until it is handed to the scheduler (through
// Behaviour::run or Behaviour::startSequence); the first segment then runs at
// once, inside that call. Coroutine frames come from a pool, so starting a
// sequence in steady state does not reach the heap, and a wait never does.
//
// A sequence may await another one, which then runs as part of the same run
// (its first segment at once, its waits the run's waits) until it ends, and
// the awaiting one goes on; what it throws comes out of the co_await:
//
//     Sequence HairStyleScene::afterStep(TweenDone motion) {
//         co_await motion;   // the tween request's completion
//         co_await work1();  // then work1, to its end
//     }
class Sequence {
public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    // At its end an awaited sequence hands the run back to the one awaiting it.
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        coro::Transfer await_suspend(Handle h) const noexcept;
        void await_resume() const noexcept {}
    };

    struct promise_type {
        SequenceRun* run = nullptr;
        std::exception_ptr error;
        Handle awaiting{};  // the sequence that awaits this one (none for a run's own)

        Sequence get_return_object() noexcept;
        coro::suspend_always initial_suspend() const noexcept { return {}; }
        FinalAwaiter final_suspend() const noexcept { return {}; }
        void return_void() const noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }

        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size) noexcept;
    };

    Sequence() = default;
    explicit Sequence(Handle h) noexcept : handle_(h) {}
    Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Sequence& operator=(Sequence&& other) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();  // destroys a frame that was never handed to the scheduler

    bool valid() const { return static_cast<bool>(handle_); }
    Handle release() noexcept {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

    // `co_await other()` inside a sequence: runs `other` to its end as part of
    // the awaiting sequence's run.
    struct Awaiter {
        Handle inner;
        bool await_ready() const noexcept { return !inner || inner.done(); }
        coro::Transfer await_suspend(Handle outer) const noexcept;
        void await_resume() const;
    };
    Awaiter operator co_await() const& noexcept { return Awaiter{handle_}; }

private:
    Handle handle_{};
};

// `co_await seconds(s)`: resumes on the first frame whose time is at or after
// now + s, and never in the frame in which the wait began.
struct Wait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept;
    void await_resume() const noexcept {}
};
inline Wait seconds(double s) { return Wait{s}; }

// One live run of a sequence.
struct SequenceRun {
    std::uint64_t id = 0;
    Sequence::Handle handle{};   // the sequence the run was started with
    Sequence::Handle current{};  // the one it resumes: `handle`, or a sequence awaited by it
    Behaviour* owner = nullptr;  // nullptr for a run no behaviour owns
    std::string_view name;       // must have static storage (class tables, literals)
    double due = 0.0;
    std::uint64_t waitFrame = 0;  // the frame in which the current wait began
    bool ended = false;
    bool running = false;
    bool parked = false;                     // waits for an event (a tween's completion), not for a time
    SequenceScheduler* scheduler = nullptr;  // the scheduler the run belongs to
};

// Runs sequences on the engine clock. Single-threaded.
class SequenceScheduler {
public:
    using FaultHandler = std::function<void(const Behaviour* owner, std::string_view sequence, std::string_view what)>;

    SequenceScheduler();
    ~SequenceScheduler();
    SequenceScheduler(const SequenceScheduler&) = delete;
    SequenceScheduler& operator=(const SequenceScheduler&) = delete;

    // A step that throws ends its run; the handler is told (the world logs it).
    void setFaultHandler(FaultHandler handler) { onFault_ = std::move(handler); }

    // The clock of the current frame; set by the world before anything runs.
    void setClock(double now, std::uint64_t frame) {
        now_ = now;
        frame_ = frame;
    }
    double now() const { return now_; }
    std::uint64_t frame() const { return frame_; }

    // Starts a run and runs its first segment at once. Returns the run id, or
    // 0 when the sequence finished (or failed) within that first segment.
    std::uint64_t start(Behaviour* owner, std::string_view name, Sequence sequence);

    // Resumes every run whose wait is due (time reached, and begun in an
    // earlier frame). Runs started meanwhile are not resumed in this pass.
    void resumeDue();

    // Ends the runs of a behaviour (removed, or its object destroyed or
    // deactivated). Safe from inside one of those runs: it ends at its next
    // suspension and is never resumed again.
    void endRunsOf(const Behaviour& owner);
    void endAll();

    size_t liveCount() const;
    size_t liveCountOf(const Behaviour& owner) const;
    // One line a live run: "name on <object> (<behaviour type>) due at <t>".
    std::vector<std::string> dump() const;

    // Set by Wait::await_suspend through the promise.
    void noteWait(SequenceRun& run, double seconds);
    // A run that waits for an event: resumeDue leaves it alone until
    // resumeParked(run, id) resumes it at once (nothing if it has ended or
    // the run was recycled since: `id` is the id it had when it parked).
    void park(SequenceRun& run) { run.parked = true; }
    void resumeParked(SequenceRun& run, std::uint64_t id);

private:
    void resumeRun(SequenceRun& run);
    void finish(SequenceRun& run);
    void compact();
    SequenceRun* allocRun();

    std::vector<SequenceRun*> runs_;
    std::vector<SequenceRun*> freeRuns_;
    FaultHandler onFault_;
    double now_ = 0.0;
    std::uint64_t frame_ = 0;
    std::uint64_t nextId_ = 1;
    int resuming_ = 0;
    bool needsCompact_ = false;
};

}  // namespace engine
