#pragma once

// A list of no-argument callbacks that a behaviour raises at a moment of its
// own (the drag behaviours' press, drag frame and release). Raising an empty
// list does nothing; a callback may subscribe or unsubscribe while the list is
// being raised (a callback added then is first called at the next raise).

#include <cstdint>
#include <functional>
#include <vector>

namespace game {

class NotificationList {
public:
    using Id = std::uint32_t;

    Id subscribe(std::function<void()> callback);
    // Unsubscribing an unknown id does nothing.
    void unsubscribe(Id id);
    void raise();
    size_t size() const;

private:
    struct Entry {
        Id id;
        std::function<void()> callback;
        bool removed = false;
    };
    std::vector<Entry> entries_;
    Id nextId_ = 1;
    int raising_ = 0;
};

}  // namespace game
