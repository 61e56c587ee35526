#pragma once

// The adverts' part of a recorded run, as short lines: the facade's calls
// ("ads ShowBanner TopLeft") and what reached the networks ("A load
// interstitial 2", "B show video", "A loaded banner 3").

#include <cstdint>
#include <string>
#include <vector>

#include "harness.h"

namespace game::testing {

inline std::string adsLine(const Event& e) {
    std::string line = e.ev == "net" ? e.field("network") + " " + e.name : "ads " + e.name;
    if (!e.detail.empty()) line += " " + e.detail;
    return line;
}

// The "ads" and "net" events of frames `from` to `to`.
inline std::vector<std::string> adsTrail(const Recorder& rec, std::uint64_t from, std::uint64_t to) {
    std::vector<std::string> out;
    for (const Event& e : rec.events)
        if ((e.ev == "ads" || e.ev == "net") && e.frame >= from && e.frame <= to) out.push_back(adsLine(e));
    return out;
}
inline std::vector<std::string> adsTrail(const Recorder& rec, std::uint64_t frame) {
    return adsTrail(rec, frame, frame);
}

// The frames of the "net" events named `what` (an op or an event).
inline std::vector<std::uint64_t> netFrames(const Recorder& rec, const std::string& what,
                                            const std::string& network = "A") {
    std::vector<std::uint64_t> out;
    for (const Event& e : rec.of("net", what))
        if (e.field("network") == network) out.push_back(e.frame);
    return out;
}

// The frames of a log line.
inline std::vector<std::uint64_t> logFrames(const Recorder& rec, const std::string& line) {
    std::vector<std::uint64_t> out;
    for (const Event& e : rec.of("log", line)) out.push_back(e.frame);
    return out;
}

}  // namespace game::testing
