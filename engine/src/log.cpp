#include "engine/log.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace engine {

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "info";
}

void StderrSink::write(LogLevel level, std::string_view message) {
    // One write per line, so lines from different sinks never interleave;
    // put together on the stack (a line of the log is short), so that a
    // line costs no allocation.
    const std::string_view name = logLevelName(level);
    std::array<char, 1024> buffer;
    const size_t length = name.size() + message.size() + 4;
    std::string spill;
    char* out = buffer.data();
    if (length > buffer.size()) {
        spill.resize(length);
        out = spill.data();
    }
    char* p = out;
    *p++ = '[';
    p = std::copy(name.begin(), name.end(), p);
    *p++ = ']';
    *p++ = ' ';
    p = std::copy(message.begin(), message.end(), p);
    *p++ = '\n';
    std::fwrite(out, 1, length, stderr);
}

void CaptureSink::write(LogLevel level, std::string_view message) { lines_.push_back({level, std::string(message)}); }

int CaptureSink::count(std::string_view message) const {
    return static_cast<int>(
        std::count_if(lines_.begin(), lines_.end(), [&](const Line& line) { return line.message == message; }));
}

void Log::addSink(LogSink* sink) {
    if (sink == nullptr) return;
    if (std::find(sinks_.begin(), sinks_.end(), sink) != sinks_.end()) return;
    sinks_.push_back(sink);
    for (size_t i = 0; holding_ && i < held_.size(); ++i) sink->write(held_[i].level, held_[i].message);
}

void Log::dropHeld() {
    holding_ = false;
    held_.clear();
    held_.shrink_to_fit();
}

void Log::removeSink(LogSink* sink) {
    if (sink == nullptr) return;
    if (writing_ > 0) {
        // A sink removed while a line is written: blank it, drop it after.
        std::replace(sinks_.begin(), sinks_.end(), sink, static_cast<LogSink*>(nullptr));
        return;
    }
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

void Log::write(LogLevel level, std::string_view message) {
    if (holding_ && std::none_of(sinks_.begin(), sinks_.end(), [](LogSink* s) { return s != nullptr; })) {
        if (held_.size() < kMaxHeld) held_.push_back({level, std::string(message)});
        return;
    }
    // By index: a sink may remove itself (or add another) while writing.
    ++writing_;
    for (size_t i = 0; i < sinks_.size(); ++i)
        if (LogSink* sink = sinks_[i]) sink->write(level, message);
    if (--writing_ == 0) sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), nullptr), sinks_.end());
}

}  // namespace engine
