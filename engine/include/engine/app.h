#pragma once

#include <functional>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

// Application services the scripts call on: web addresses, quitting,
// internet reachability, and a queue that outside callbacks (the ad networks)
// post to from any thread and the frame loop drains on the main thread.
class AppServices {
public:
    // Recorded for the front end to act on (and reported to observers by the world).
    void openUrl(std::string url) { urls_.push_back(std::move(url)); }
    const std::vector<std::string>& openedUrls() const { return urls_; }

    void quit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Whether the device has any internet connection.
    bool internetReachable() const { return internetReachable_; }
    void setInternetReachable(bool reachable) { internetReachable_ = reachable; }

    // Thread-safe. Runs at the next drain.
    void post(std::function<void()> task);
    // Thread-safe. Runs at the first drain whose time is at or after `time`
    // (game seconds, the world's clock; within 1 ns, as a sequence's wait):
    // how a simulated network delivers its answers after a delay.
    void postAt(double time, std::function<void()> task);
    // Main thread (the world calls it at the start of every frame with the
    // frame's time): runs what was posted before the call, plain tasks first
    // in the order posted, then the timed tasks that are due, by time (ties
    // in the order posted). Anything posted while they run waits for the
    // next drain, so a task never runs in the drain that posted it.
    void drain(double now = std::numeric_limits<double>::infinity());
    // Tasks waiting (plain and timed).
    size_t pending() const;

private:
    struct Timed {
        double time;
        std::function<void()> task;
    };
    std::vector<std::string> urls_;
    bool quitRequested_ = false;
    bool internetReachable_ = true;
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    std::vector<Timed> timed_;  // sorted by time, ties in the order posted
    std::vector<std::function<void()>> running_;
};

}  // namespace engine
