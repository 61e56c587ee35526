#pragma once

// The trace: JSON Lines, one event an object, written as the world reports
// what it does. Every event starts with "f" (the frame, the first being 1),
// "t" (simulated seconds at that frame) and "ev":
//
//   {"f":1,"t":0,"ev":"log","level":"info","msg":"Default Banner"}
//   {"f":1,"t":0,"ev":"scene","name":"MainScene"}
//   {"f":5,"t":0.06666666666666667,"ev":"scene-request","name":"SelectionScene"}
//   {"f":9,"t":0.13333333333333333,"ev":"sound","name":"click_snd","op":"play"}
//   {"f":9,"t":0.13333333333333333,"ev":"particles","name":"Fairydust","op":"stop"}
//   {"f":9,"t":0.13333333333333333,"ev":"store","key":"load","value":0}
//   {"f":9,"t":0.13333333333333333,"ev":"ads","call":"ShowBanner","arg":"TopLeft"}   (any WorldObserver::onEvent)
//   {"f":9,"t":0.13333333333333333,"ev":"net","network":"A","op":"load","ad":"banner 3",
//    "extras":"max_ad_content_rating=T"}   (one line in the trace)
//   {"f":9,"t":0.13333333333333333,"ev":"url","url":"market://details?id=x"}
//   {"f":9,"t":0.13333333333333333,"ev":"quit"}
//   {"f":9,"t":0.13333333333333333,"ev":"state","name":"box",...}   (see state())
//   {"f":1,"t":0,"ev":"error","msg":"script.txt line 3: unknown command \"jump\""}
//
// Stamps: "f" is the world's frame (World::frame()): during a frame, that
// frame; between frames, the frame just run. Events before the first frame
// (the first scene's load at start, script errors) are stamped f=1, t=0.
// "t" is World::time(), the time the host passed to runFrame; the driver
// passes (f-1)/fps computed from the frame count, so t is exactly that.
// Numbers are written in their shortest round-trip form (floats as floats).
//
// Writing an event builds the line in one reused buffer and hands it to
// stdio: no allocation per event in steady state.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/observer.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace apps {

class Trace : public engine::WorldObserver, public engine::LogSink {
public:
    // Writes to `out`, which the trace does not close; `name` names it in
    // messages.
    explicit Trace(std::FILE* out, std::string name = "standard output");
    ~Trace() override;  // flushes, detaches, closes a file opened by open()
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Opens FILE for writing (truncating); an empty path or "-" is standard
    // output. nullptr with `error` set when the file cannot be opened.
    static std::unique_ptr<Trace> open(const std::filesystem::path& file, std::string& error);

    // Registers as the world's observer and log sink (and takes its stamps
    // from it). Attach before the first scene loads to see its events.
    void attach(engine::World& world);
    void detach();

    // {"ev":"error","msg":...}: the driver's own errors.
    void error(std::string_view message);
    // {"ev":"state","name":N,"active":B,"pos":[x,y,z],"local":[x,y,z],"rot":[x,y,z],"scale":[x,y,z], ...}
    //   active: active in the hierarchy; pos: world position; local: local
    //   position; rot: world Euler angles (degrees); scale: local scale.
    //   Where present: "color" (sprite renderer's, else image's, else text's),
    //   "sprite" (sprite renderer's, else image's; the file name, or null),
    //   "fill" (image fill amount), "text" (text component's text),
    //   "collider":{"enabled","trigger"}, "button":{"enabled","interactable"},
    //   "renderer" (sprite renderer or image enabled),
    //   "behaviours":[{"type","enabled"}] (when the object has any).
    void state(const engine::GameObject& object);

    void flush();
    // Flushes and closes a file opened by open(); nothing is written after.
    // False when any write, the flush or the close failed.
    bool finish();
    // Whether every write so far reached the stream; writeError() is the
    // first failure ("cannot write the trace to FILE: No space left on device").
    bool ok() const { return writeError_.empty(); }
    const std::string& writeError() const { return writeError_; }
    // Events written so far (for tests and the runner).
    std::uint64_t eventCount() const { return events_; }

    // engine::LogSink
    void write(engine::LogLevel level, std::string_view message) override;
    // engine::WorldObserver
    void onSceneRequested(std::string_view name) override;
    void onSceneLoaded(std::string_view name) override;
    void onSound(const engine::GameObject& object, bool play) override;
    void onParticles(const engine::GameObject& object, bool play) override;
    void onStoreSet(std::string_view key, int value) override;
    void onUrl(std::string_view url) override;
    void onQuit() override;
    void onEvent(std::string_view name, std::span<const Field> fields) override;

private:
    void begin(std::string_view event);
    void end();
    void key(std::string_view name);
    void drawingFields(const engine::GameObject& object);
    void switchFields(const engine::GameObject& object);
    void string(std::string_view value);
    void number(double value);
    void number(float value);
    void integer(std::int64_t value);
    void boolean(bool value);
    void numbers(std::initializer_list<float> values);  // a JSON array
    void vec3(engine::Vec3 v);
    void color(engine::Color c);
    void stringField(std::string_view name, std::string_view value) {
        key(name);
        string(value);
    }

    void failed(int err);

    std::FILE* out_;
    std::string name_;
    std::string writeError_;
    bool ownsFile_ = false;
    engine::World* world_ = nullptr;
    std::string line_;
    std::uint64_t events_ = 0;
};

}  // namespace apps
