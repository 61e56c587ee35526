#include "engine/app.h"

#include <utility>

namespace engine {

void AppServices::post(std::function<void()> task) {
    if (!task) return;
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(task));
}

void AppServices::drain() {
    // Not re-entrant: a task that drains runs nothing more (its tasks wait).
    if (!running_.empty()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        running_.swap(queue_);
    }
    // Tasks posted while these run go to queue_ and run at the next drain.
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
