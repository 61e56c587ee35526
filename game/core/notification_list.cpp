#include "game/notification_list.h"

#include <algorithm>

namespace game {

NotificationList::Id NotificationList::subscribe(std::function<void()> callback) {
    const Id id = nextId_++;
    entries_.push_back({id, std::move(callback)});
    return id;
}

void NotificationList::unsubscribe(Id id) {
    for (Entry& e : entries_)
        if (e.id == id) e.removed = true;
    if (raising_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

void NotificationList::raise() {
    if (entries_.empty()) return;
    ++raising_;
    const size_t count = entries_.size();  // callbacks added meanwhile wait for the next raise
    for (size_t i = 0; i < count; ++i) {
        if (entries_[i].removed) continue;
        // A copy: a callback that subscribes may move the list's storage.
        const std::function<void()> callback = entries_[i].callback;
        callback();
    }
    if (--raising_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.removed; });
}

size_t NotificationList::size() const {
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.removed; }));
}

}  // namespace game
