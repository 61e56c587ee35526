#pragma once

// In-process test harness: an apps::Session on the real content, run frame by
// frame on the simulated clock at 60 fps, with a recorder of everything the
// world reports (the same events the driver writes to its trace).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/session.h"
#include "common/targets.h"
#include "engine/components.h"
#include "engine/log.h"
#include "engine/observer.h"
#include "engine/world.h"

namespace game::testing {

// One reported event. `ev` as in the driver's trace; `name` is the scene,
// object, ads call, store key, url, log message, or a "net" event's op or
// event; `detail` the sound or particle op, the ads arg, the store value, the
// log level, or the net event's ad or placement.
struct Event {
    std::uint64_t frame = 0;  // World::frame() when it happened (0 = before the first frame)
    std::string ev;
    std::string name;
    std::string detail;
    std::vector<std::pair<std::string, std::string>> fields;  // every field of an "ads" or "net" event
    // A field's value; "" when absent.
    std::string field(std::string_view key) const {
        for (const auto& [k, v] : fields)
            if (k == key) return v;
        return {};
    }
    bool has(std::string_view key) const {
        for (const auto& f : fields)
            if (f.first == key) return true;
        return false;
    }
};

class Recorder : public engine::WorldObserver, public engine::LogSink {
public:
    explicit Recorder(engine::World& world) : world_(world) {
        world_.addObserver(this);
        world_.log().addSink(this);
    }
    ~Recorder() override {
        world_.removeObserver(this);
        world_.log().removeSink(this);
    }
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    std::vector<Event> events;

    // Events of that kind (and name, and detail), in order.
    std::vector<Event> of(std::string_view ev, std::optional<std::string_view> name = {},
                          std::optional<std::string_view> detail = {}) const {
        std::vector<Event> out;
        for (const Event& e : events)
            if (e.ev == ev && (!name || e.name == *name) && (!detail || e.detail == *detail)) out.push_back(e);
        return out;
    }
    size_t count(std::string_view ev, std::optional<std::string_view> name = {},
                 std::optional<std::string_view> detail = {}) const {
        return of(ev, name, detail).size();
    }
    // The first such event. When there is none: a test failure that names
    // what was expected, and an empty event, so that a missing event fails
    // the check instead of ending the test run.
    Event first(std::string_view ev, std::optional<std::string_view> name = {},
                std::optional<std::string_view> detail = {}) const {
        auto list = of(ev, name, detail);
        if (!list.empty()) return list.front();
        ADD_FAILURE() << "no \"" << ev << "\" event" << (name ? " \"" + std::string(*name) + "\"" : "")
                      << (detail ? " (" + std::string(*detail) + ")" : "");
        return {};
    }
    // The frame of the first such event; 0 when there is none.
    std::uint64_t firstFrame(std::string_view ev, std::optional<std::string_view> name = {},
                             std::optional<std::string_view> detail = {}) const {
        auto list = of(ev, name, detail);
        return list.empty() ? 0 : list.front().frame;
    }
    // Events of one frame, in order, as "ev name detail" strings.
    std::vector<std::string> inFrame(std::uint64_t frame, bool withStore = false) const {
        std::vector<std::string> out;
        for (const Event& e : events) {
            if (e.frame != frame || (!withStore && e.ev == "store")) continue;
            std::string line = e.ev + " " + e.name;
            if (!e.detail.empty()) line += " " + e.detail;
            out.push_back(line);
        }
        return out;
    }
    bool logged(std::string_view message) const { return count("log", message) > 0; }
    void clear() { events.clear(); }

    void write(engine::LogLevel level, std::string_view message) override {
        add("log", message, engine::logLevelName(level));
    }
    void onSceneRequested(std::string_view name) override { add("scene-request", name); }
    void onSceneLoaded(std::string_view name) override { add("scene", name); }
    void onSound(const engine::GameObject& object, bool play) override {
        add("sound", object.name(), play ? "play" : "stop");
    }
    void onParticles(const engine::GameObject& object, bool play) override {
        add("particles", object.name(), play ? "play" : "stop");
    }
    void onStoreSet(std::string_view key, int value) override { add("store", key, std::to_string(value)); }
    void onUrl(std::string_view url) override { add("url", url); }
    void onQuit() override { add("quit", ""); }
    void onEvent(std::string_view name, std::span<const Field> fields) override {
        std::string what;
        std::string arg;
        std::vector<std::pair<std::string, std::string>> all;
        for (const Field& f : fields) {
            if (f.first == "call" || f.first == "op" || f.first == "event") what = f.second;
            if (f.first == "arg" || f.first == "ad" || f.first == "placement") arg = f.second;
            all.emplace_back(f.first, f.second);
        }
        add(std::string(name), what, arg);
        events.back().fields = std::move(all);
    }

private:
    void add(std::string_view ev, std::string_view name, std::string_view detail = {}) {
        events.push_back({world_.frame(), std::string(ev), std::string(name), std::string(detail), {}});
    }
    engine::World& world_;
};

inline apps::SessionOptions testOptions(std::string adsMode = "none") {
    apps::SessionOptions options;
    options.contentDirectory = SALON_CONTENT_DIR;
    options.adsMode = std::move(adsMode);
    return options;
}

// A game on the real content at 60 frames a second.
class Game {
public:
    static constexpr int kFps = 60;

    explicit Game(apps::SessionOptions options = testOptions()) : session_(std::move(options)), rec(session_.world()) {}

    // Loads the first scene at once (before the first frame).
    bool start(const std::string& scene) { return session_.start(scene); }

    engine::World& world() { return session_.world(); }
    apps::Session& session() { return session_; }

    // Runs one frame; returns its number (the first is 1).
    std::uint64_t frame() {
        engine::World& w = world();
        w.runFrame(static_cast<double>(w.frame()) / kFps);
        return w.frame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Runs frames until frame `f` has run.
    void untilFrame(std::uint64_t f) {
        while (world().frame() < f) frame();
    }
    std::uint64_t now() { return world().frame(); }

    // Pointer down on the object's centre for one frame, up in the next (the
    // click happens in the second). Returns the frame of the click.
    std::uint64_t tap(engine::GameObject& object) {
        engine::Vec2 at = apps::screenCentre(world(), object);
        world().input().setPointer(true, at);
        frame();
        world().input().setPointer(false, at);
        return frame();
    }
    std::uint64_t tap(std::string_view name) {
        engine::GameObject* o = world().find(name);
        EXPECT_NE(o, nullptr) << "no active object named " << name;
        if (o == nullptr) return 0;
        return tap(*o);
    }
    // The first active object whose button is bound to handler(arg).
    engine::GameObject* bound(const std::string& handler, std::optional<int> arg = {}) {
        apps::Target target;
        target.kind = apps::Target::Kind::Handler;
        target.name = handler;
        target.argument = arg;
        return apps::findTarget(world(), target);
    }
    std::uint64_t tapBound(const std::string& handler, std::optional<int> arg = {}) {
        engine::GameObject* o = bound(handler, arg);
        EXPECT_NE(o, nullptr) << "no button bound to " << handler;
        if (o == nullptr) return 0;
        return tap(*o);
    }
    // Holds the back key for n frames, then lets it go.
    void back(int n) {
        world().input().setBackKey(true);
        frames(n);
        world().input().setBackKey(false);
    }

    engine::GameObject& get(std::string_view name) { return world().get(name); }
    int load() { return world().store().get("load"); }

private:
    apps::Session session_;

public:
    Recorder rec;
};

inline bool near(engine::Vec3 a, engine::Vec3 b, float eps = 1e-4f) {
    return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

// Counts live objects of that name, active or not.
inline int countObjects(engine::World& world, std::string_view name) {
    int n = 0;
    world.forEachObject([&](engine::GameObject& o) {
        if (o.name() == name) ++n;
    });
    return n;
}

}  // namespace game::testing
