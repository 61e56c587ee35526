#pragma once

#include <functional>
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

    bool internetReachable() const { return internetReachable_; }
    void setInternetReachable(bool reachable) { internetReachable_ = reachable; }

    // Thread-safe.
    void post(std::function<void()> task);
    // Main thread: runs what was posted before the call, in order.
    void drain();

private:
    std::vector<std::string> urls_;
    bool quitRequested_ = false;
    bool internetReachable_ = true;
    std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    std::vector<std::function<void()>> running_;
};

}  // namespace engine
