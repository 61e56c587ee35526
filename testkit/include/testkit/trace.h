#pragma once

// A driver's trace (JSON Lines, one event an object) and the queries the
// tests make of it.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace testkit {

struct Trace {
    std::vector<nlohmann::json> events;

    // The events with "ev" == name, in order.
    std::vector<nlohmann::json> of(const std::string& name) const;
    // The first log event with that message (null when none).
    nlohmann::json log(const std::string& message) const;
    bool hasLog(const std::string& message) const { return !log(message).is_null(); }
    // The highest "f" in the trace.
    std::int64_t lastFrame() const;
};

// Parses JSON Lines text. A line that is not JSON, or text that does not end
// in a newline, is a test failure (the line is left out).
Trace parseTrace(const std::string& text);

}  // namespace testkit
