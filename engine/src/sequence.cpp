#include "engine/sequence.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cinttypes>
#include <cstdio>
#include <new>

#include "engine/behaviour.h"

namespace engine {

// --- coroutine frame pool -------------------------------------------------
//
// Coroutine frames come from free lists of power-of-two size classes (64 B to
// 64 KiB); a freed frame goes back to its list and is handed out again, so
// starting sequences in steady state does not reach the heap. Blocks are never
// returned to the system: the pool only grows to the peak number of frames
// alive at once. Larger frames (none in practice) go to the heap directly.
// Sequences run on the main thread only, so the pool is not locked.
namespace {

constexpr std::size_t kMinClassShift = 6;   // 64 bytes
constexpr std::size_t kMaxClassShift = 16;  // 64 KiB
constexpr std::size_t kClassCount = kMaxClassShift - kMinClassShift + 1;

struct FreeBlock {
    FreeBlock* next;
};

// Trivially destructible on purpose: pooled blocks stay reachable from here
// until exit, and no static destructor can run before the last frame goes.
constinit std::array<FreeBlock*, kClassCount> gFreeLists{};

std::size_t sizeClass(std::size_t size) {
    std::size_t rounded = std::bit_ceil(std::max<std::size_t>(size, std::size_t{1} << kMinClassShift));
    return static_cast<std::size_t>(std::countr_zero(rounded)) - kMinClassShift;
}

constexpr double kTimeTolerance = 1e-9;  // a wait is due when now >= due - 1 ns

}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
    if (size > (std::size_t{1} << kMaxClassShift)) return ::operator new(size);
    std::size_t c = sizeClass(size);
    if (FreeBlock* block = gFreeLists[c]) {
        gFreeLists[c] = block->next;
        return block;
    }
    return ::operator new (std::size_t{1} << (c + kMinClassShift));
}

void Sequence::promise_type::operator delete(void* p, std::size_t size) noexcept {
    if (p == nullptr) return;
    if (size > (std::size_t{1} << kMaxClassShift)) {
        ::operator delete(p);
        return;
    }
    std::size_t c = sizeClass(size);
    auto* block = static_cast<FreeBlock*>(p);
    block->next = gFreeLists[c];
    gFreeLists[c] = block;
}

Sequence Sequence::promise_type::get_return_object() noexcept { return Sequence(Handle::from_promise(*this)); }

coro::Transfer Sequence::FinalAwaiter::await_suspend(Handle h) const noexcept {
    promise_type& p = h.promise();
    if (!p.awaiting) return coro::transfer(coro::noop_coroutine());  // a run's own sequence: the scheduler sees it done
    if (p.run != nullptr) p.run->current = p.awaiting;
    return coro::transfer(p.awaiting);
}

coro::Transfer Sequence::Awaiter::await_suspend(Handle outer) const noexcept {
    promise_type& p = inner.promise();
    p.run = outer.promise().run;
    p.awaiting = outer;
    if (p.run != nullptr) p.run->current = inner;
    return coro::transfer(inner);
}

void Sequence::Awaiter::await_resume() const {
    if (!inner) return;
    if (std::exception_ptr error = inner.promise().error) {
        inner.promise().error = nullptr;
        std::rethrow_exception(error);
    }
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

void Wait::await_suspend(Sequence::Handle h) const noexcept {
    SequenceRun* run = h.promise().run;
    if (run != nullptr && run->scheduler != nullptr) run->scheduler->noteWait(*run, seconds);
}

// --- scheduler --------------------------------------------------------------

SequenceScheduler::SequenceScheduler() {
    runs_.reserve(64);
    freeRuns_.reserve(64);
}

SequenceScheduler::~SequenceScheduler() {
    // No run can be executing while its scheduler is destroyed.
    for (SequenceRun* run : runs_) {
        if (run->handle) run->handle.destroy();
        delete run;
    }
    for (SequenceRun* run : freeRuns_) delete run;
}

SequenceRun* SequenceScheduler::allocRun() {
    SequenceRun* run;
    if (!freeRuns_.empty()) {
        run = freeRuns_.back();
        freeRuns_.pop_back();
        *run = SequenceRun{};
    } else {
        run = new SequenceRun{};
    }
    return run;
}

std::uint64_t SequenceScheduler::start(Behaviour* owner, std::string_view name, Sequence sequence) {
    Sequence::Handle h = sequence.release();
    if (!h) return 0;
    SequenceRun* run = allocRun();
    run->id = nextId_++;
    run->handle = h;
    run->current = h;
    run->owner = owner;
    run->name = name;
    run->due = now_;
    run->waitFrame = frame_;
    run->scheduler = this;
    h.promise().run = run;
    runs_.push_back(run);
    const std::uint64_t id = run->id;
    resumeRun(*run);
    // `run` may have been recycled already if it finished and was compacted.
    return (run->id == id && !run->ended) ? id : 0;
}

void SequenceScheduler::noteWait(SequenceRun& run, double secondsToWait) {
    if (!(secondsToWait > 0.0)) secondsToWait = 0.0;  // negative or NaN: the next frame
    run.due = now_ + secondsToWait;
    run.waitFrame = frame_;
}

void SequenceScheduler::resumeParked(SequenceRun& run, std::uint64_t id) {
    if (run.id != id || run.ended || run.running || !run.parked || !run.handle) return;
    run.parked = false;
    resumeRun(run);
}

void SequenceScheduler::resumeRun(SequenceRun& run) {
    run.running = true;
    ++resuming_;
    run.current.resume();
    --resuming_;
    run.running = false;

    if (run.handle.done()) {
        if (std::exception_ptr error = run.handle.promise().error) {
            std::string what;
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                what = e.what();
            } catch (...) {
                what = "an unknown exception";
            }
            run.handle.promise().error = nullptr;
            if (onFault_) onFault_(run.owner, run.name, what);
        }
        finish(run);
    } else if (run.ended) {
        // Ended from inside its own segment: it has suspended now.
        finish(run);
    }
    if (resuming_ == 0 && needsCompact_) compact();
}

void SequenceScheduler::finish(SequenceRun& run) {
    if (run.handle) {
        Sequence::Handle h = run.handle;
        run.handle = {};
        h.destroy();
    }
    run.ended = true;
    needsCompact_ = true;
}

void SequenceScheduler::resumeDue() {
    ++resuming_;
    // Runs started during the pass are appended and not resumed in it.
    const size_t count = runs_.size();
    for (size_t i = 0; i < count; ++i) {
        SequenceRun& run = *runs_[i];
        if (run.ended || run.running || run.parked || !run.handle) continue;
        if (run.waitFrame >= frame_) continue;
        if (now_ < run.due - kTimeTolerance) continue;
        resumeRun(run);
    }
    --resuming_;
    if (resuming_ == 0 && needsCompact_) compact();
}

void SequenceScheduler::endRunsOf(const Behaviour& owner) {
    for (SequenceRun* run : runs_) {
        if (run->ended || run->owner != &owner) continue;
        run->ended = true;
        needsCompact_ = true;
        if (!run->running) finish(*run);  // a running one is finished when it suspends
    }
    if (resuming_ == 0 && needsCompact_) compact();
}

void SequenceScheduler::endAll() {
    for (SequenceRun* run : runs_) {
        if (run->ended) continue;
        run->ended = true;
        needsCompact_ = true;
        if (!run->running) finish(*run);
    }
    if (resuming_ == 0 && needsCompact_) compact();
}

void SequenceScheduler::compact() {
    needsCompact_ = false;
    size_t kept = 0;
    for (size_t i = 0; i < runs_.size(); ++i) {
        SequenceRun* run = runs_[i];
        if (run->ended && !run->running) {
            if (run->handle) {
                Sequence::Handle h = run->handle;
                run->handle = {};
                h.destroy();
            }
            run->owner = nullptr;
            run->id = 0;
            freeRuns_.push_back(run);
        } else {
            runs_[kept++] = run;
        }
    }
    runs_.resize(kept);
}

size_t SequenceScheduler::liveCount() const {
    return static_cast<size_t>(
        std::count_if(runs_.begin(), runs_.end(), [](const SequenceRun* r) { return !r->ended; }));
}

size_t SequenceScheduler::liveCountOf(const Behaviour& owner) const {
    return static_cast<size_t>(std::count_if(runs_.begin(), runs_.end(),
                                             [&](const SequenceRun* r) { return !r->ended && r->owner == &owner; }));
}

std::vector<std::string> SequenceScheduler::dump() const {
    std::vector<std::string> lines;
    for (const SequenceRun* run : runs_) {
        if (run->ended) continue;
        std::string line(run->name);
        if (run->owner != nullptr) {
            line += " on ";
            line += run->owner->object().name();
            line += " (";
            line += run->owner->typeName();
            line += ")";
        }
        char due[48];
        std::snprintf(due, sizeof due, " due at %.3f", run->due);
        line += due;
        lines.push_back(std::move(line));
    }
    return lines;
}

}  // namespace engine
