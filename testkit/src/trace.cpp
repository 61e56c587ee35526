/*
 * Turns JSON Lines text into a list of events and answers queries by scanning it in trace order.
 * Events that lack a queried key are passed over through the default given to value.
 */
#include "testkit/trace.h"

#include <algorithm>
#include <sstream>

#include <gtest/gtest.h>

namespace testkit {

std::vector<nlohmann::json> Trace::of(const std::string& name) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : events)
        if (e.value("ev", "") == name) out.push_back(e);
    return out;
}

nlohmann::json Trace::log(const std::string& message) const {
    for (const auto& e : events)
        if (e.value("ev", "") == "log" && e.value("msg", "") == message) return e;
    // nullptr becomes a JSON null, which is what hasLog tests for.
    return nullptr;
}

// Starts from 0, which is also the answer for an empty trace.
std::int64_t Trace::lastFrame() const {
    std::int64_t f = 0;
    for (const auto& e : events) f = std::max<std::int64_t>(f, e.value("f", 0));
    return f;
}

Trace parseTrace(const std::string& text) {
    Trace trace;
    std::istringstream in(text);
    std::string line;
    int n = 0;
    // getline also yields a last line without its newline, so that line is still parsed and the
    // ending is checked separately.
    while (std::getline(in, line)) {
        ++n;
        try {
            trace.events.push_back(nlohmann::json::parse(line));
        } catch (const std::exception& e) {
            ADD_FAILURE() << "trace line " << n << " is not JSON: " << e.what() << "\n" << line;
        }
    }
    if (!text.empty() && text.back() != '\n') ADD_FAILURE() << "the trace does not end in a newline";
    return trace;
}

}  // namespace testkit
