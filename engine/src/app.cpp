#include "engine/app.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace engine {

namespace {
// A timed task is due when now >= its time - 1 ns (as a sequence's wait is),
// so "now + 2 s" is not missed by a rounding of the frame times.
constexpr double kTimeTolerance = 1e-9;
}  // namespace

void AppServices::post(std::function<void()> task) {
    if (!task) return;
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(task));
}

void AppServices::postAt(double time, std::function<void()> task) {
    if (!task) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // After every task of the same time: ties run in the order posted.
    const auto later = std::upper_bound(timed_.begin(), timed_.end(), time,
                                        [](double t, const Timed& entry) { return t < entry.time; });
    timed_.insert(later, Timed{time, std::move(task)});
}

size_t AppServices::pending() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size() + timed_.size();
}

void AppServices::drain(double now) {
    // Not re-entrant: a task that drains runs nothing more (its tasks wait).
    if (!running_.empty()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_.swap(queue_);
        size_t due = 0;
        while (due < timed_.size() && timed_[due].time <= now + kTimeTolerance) {
            running_.push_back(std::move(timed_[due].task));
            ++due;
        }
        timed_.erase(timed_.begin(), timed_.begin() + static_cast<std::ptrdiff_t>(due));
    }
    // Tasks posted while these run go to queue_ (or timed_) and run at the next drain.
    size_t i = 0;
    try {
        for (; i < running_.size(); ++i) running_[i]();
    } catch (...) {
        // Keep the tasks not yet run, ahead of anything posted meanwhile.
        std::lock_guard<std::mutex> lock(mutex_);
        queue_.insert(queue_.begin(), std::make_move_iterator(running_.begin() + static_cast<std::ptrdiff_t>(i) + 1),
                      std::make_move_iterator(running_.end()));
        running_.clear();
        throw;
    }
    running_.clear();
}

}  // namespace engine
