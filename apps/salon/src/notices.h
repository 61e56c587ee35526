#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform.h"

namespace frontend {

// Collects the platform's lines for the game's log, each said once.
class NoticeBoard {
public:
    // Says `message` unless something was already said under `key`.
    void once(const std::string& key, std::string message, bool warning = true) {
        if (!said_.insert(key).second) return;
        pending_.push_back({warning, std::move(message)});
    }
    std::vector<Platform::Notice> take() {
        std::vector<Platform::Notice> out;
        out.swap(pending_);
        return out;
    }

private:
    std::set<std::string> said_;
    std::vector<Platform::Notice> pending_;
};

}  // namespace frontend
