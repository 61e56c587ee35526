#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// "info", "warning" or "error".
std::string_view logLevelName(LogLevel level);

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void write(LogLevel level, std::string_view message) = 0;
};

// Writes "[warning] message" lines to standard error.
class StderrSink : public LogSink {
public:
    void write(LogLevel level, std::string_view message) override;
};

// Keeps every line, for tests.
class CaptureSink : public LogSink {
public:
    struct Line {
        LogLevel level;
        std::string message;
    };
    void write(LogLevel level, std::string_view message) override;
    const std::vector<Line>& lines() const { return lines_; }
    // How many lines equal `message` exactly.
    int count(std::string_view message) const;
    bool contains(std::string_view message) const { return count(message) > 0; }
    void clear() { lines_.clear(); }

private:
    std::vector<Line> lines_;
};

// The debug log. Sinks are not owned; a sink must outlive its registration.
//
// Lines written while no sink is attached (the store is read as the world is
// made, before any host can attach one) are held, the first kMaxHeld of
// them, and handed to every sink added until dropHeld(): so the log's first
// sinks (the trace, standard error, a test's capture) all see them. The world
// drops them when it runs its first frame.
class Log {
public:
    struct HeldLine {
        LogLevel level;
        std::string message;
    };
    static constexpr std::size_t kMaxHeld = 64;

    void addSink(LogSink* sink);
    void removeSink(LogSink* sink);
    void write(LogLevel level, std::string_view message);
    void info(std::string_view message) { write(LogLevel::Info, message); }
    void warning(std::string_view message) { write(LogLevel::Warning, message); }
    void error(std::string_view message) { write(LogLevel::Error, message); }

    const std::vector<HeldLine>& held() const { return held_; }
    // Ends the holding: the held lines are dropped, and lines written with
    // no sink attached are lost from now on.
    void dropHeld();

private:
    std::vector<LogSink*> sinks_;  // nullptr: removed while writing, dropped after
    int writing_ = 0;
    std::vector<HeldLine> held_;
    bool holding_ = true;
};

}  // namespace engine
