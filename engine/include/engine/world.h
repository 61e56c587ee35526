#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/app.h"
#include "engine/assets.h"
#include "engine/behaviour.h"
#include "engine/callback.h"
#include "engine/camera.h"
#include "engine/input.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/observer.h"
#include "engine/random.h"
#include "engine/scene.h"
#include "engine/sequence.h"
#include "engine/store.h"
#include "engine/tween.h"

namespace engine {

struct WorldOptions {
    std::filesystem::path dataDirectory;       // the store's directory; empty = in memory
    std::uint64_t seed = 1;                    // seeds every random source
    std::filesystem::path contentDirectory{};  // the scenes' and the game's data files (the hosts set it)
};

// The running game: the loaded scene and the kept-alive objects, the clock,
// and every service the scripts use. One thread. The order of a frame
// (runFrame) and the rules of delivery are in docs/architecture.md.
class World {
public:
    explicit World(WorldOptions options = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- clock and frames -------------------------------------------------
    // Runs one frame at time `now` (seconds since start; the driver passes
    // (frame - 1) / fps exactly).
    void runFrame(double now);
    std::uint64_t frame() const { return frame_; }  // the current or last frame; 1 for the first
    double time() const { return time_; }
    double deltaTime() const { return deltaTime_; }

    // --- objects ----------------------------------------------------------
    GameObject& createObject(std::string name, GameObject* parent = nullptr);
    // Destroys the object and its subtree at the end of the frame; its
    // behaviours get nothing more from now on. Safe at any moment.
    void destroy(GameObject& object);
    // The first active object of that name in authored order, across the
    // loaded scene and the kept-alive objects; O(1) on average. As everywhere
    // in the engine, find returns nullptr when there is none and get throws
    // ContentError ("no active object named \"x\"").
    GameObject* find(std::string_view name) const;
    GameObject& get(std::string_view name) const;
    // The one live behaviour of type B (nullptr when none).
    template <class B>
    B* findBehaviourOfType() const {
        auto it = byType_.find(std::type_index(typeid(B)));
        if (it == byType_.end()) return nullptr;
        for (Behaviour* b : it->second)
            if (!b->removed()) return static_cast<B*>(b);
        return nullptr;
    }
    // Every live object (scene and kept-alive), roots first then depth-first
    // in authored order. For drawing, dumps and tools; not for game lookups.
    // A template, so that a frame's walk stores no callable on the heap.
    template <class F>
    void forEachObject(F&& fn) const {
        for (size_t i = 0; i < objects_.size(); ++i)
            if (objects_[i]->parent() == nullptr) visitSubtree(*objects_[i], fn);
    }
    std::vector<GameObject*> roots() const;
    size_t objectCount() const;

    // --- scenes -----------------------------------------------------------
    void setSceneProvider(SceneProvider* provider) { provider_ = provider; }
    // Asks for a load at the end of this frame; the last request of a frame
    // wins and a warning names the ones it replaced.
    void loadScene(std::string_view name);
    // Loads at once (start-up, tests). On failure logs the error, keeps the
    // current scene and returns the failure.
    SceneProvider::Failure loadSceneNow(std::string_view name);
    const std::string& sceneName() const { return sceneName_; }
    // The failure of the last load attempt (None after a success).
    SceneProvider::Failure lastLoadFailure() const { return lastFailure_; }

    // --- services ---------------------------------------------------------
    Log& log() { return log_; }
    Input& input() { return input_; }
    Camera& camera() { return camera_; }
    TweenService& tweens() { return *tweens_; }
    SequenceScheduler& sequences() { return sequences_; }
    IntStore& store() { return *store_; }
    AssetTable& assets() { return assets_; }
    Random& random() { return random_; }
    AppServices& app() { return app_; }
    // Where the content is (WorldOptions::contentDirectory): a data file the
    // game reads besides its scenes lies there.
    const std::filesystem::path& contentDirectory() const { return options_.contentDirectory; }
    // One object of type S that a layer beside the engine keeps in this
    // world (the ads library's networks), made on first use and freed with
    // the world. The engine knows nothing of what it holds.
    template <class S>
    S& hostService() {
        std::shared_ptr<void>& slot = hostServices_[std::type_index(typeid(S))];
        if (!slot) slot = std::make_shared<S>();
        return *static_cast<S*>(slot.get());
    }

    void openUrl(std::string_view url);  // recorded and reported
    void quit();                         // recorded and reported

    void addObserver(WorldObserver* observer);
    void removeObserver(WorldObserver* observer);
    const std::vector<WorldObserver*>& observers() const { return observers_; }
    // Reports a script-level event to every observer.
    void emitEvent(std::string_view name, std::span<const WorldObserver::Field> fields);

    // Calls the named handler, or starts the named sequence, of the first
    // behaviour on `target` whose class has it; logs a warning if none does.
    void sendMessage(GameObject& target, std::string_view method, std::optional<int> argument = {});

    // Runs `fn` as a callback of `behaviour` (or of the engine when null):
    // anything it throws is logged with the scene, the behaviour and the
    // callback's label, and swallowed. Returns false when it threw.
    bool guarded(const Behaviour* behaviour, Callback callback, const std::function<void()>& fn);
    // The error line for a failed callback; also used by the sequence
    // scheduler. A fault that recurs in a recurring kind is written once.
    void reportFault(const Behaviour* behaviour, Callback callback, std::string_view what);

    // Wakes a behaviour that was added with its fields still to be bound
    // (the loader binds, then calls this).
    void awaken(Behaviour& behaviour);

    // The object currently pressed by the pointer, if any.
    GameObject* pressedObject() const;
    // The button pressed by the pointer while the pointer, still down, is over
    // it (a release now would click it); nullptr otherwise.
    GameObject* heldButton() const;
    // What takes a press at this world point on the canvas: the topmost
    // active image or text (in drawing order: depth-first, authored order)
    // that is enabled, is a raycast target and contains the point, whether or
    // not it is a button; nullptr when none does.
    GameObject* canvasTargetAt(Vec2 worldPoint) const;

private:
    friend class GameObject;
    friend class ParticleSystem;
    template <class F>
    static void visitSubtree(GameObject& object, F& fn) {
        if (object.destroyRequested()) return;
        fn(object);
        const auto& children = object.children();
        for (size_t i = 0; i < children.size(); ++i) visitSubtree(*children[i], fn);
    }
    struct Index;
    // Called by GameObject.
    void onRenamed(GameObject& object, const std::string& oldName);
    void onActiveChanged(GameObject& object);
    void onBehaviourAdded(Behaviour& behaviour);
    void onBehaviourRemoved(Behaviour& behaviour);
    void onColliderAdded(GameObject& object);
    // Called by ParticleSystem::play.
    void onParticlesPlayed(ParticleSystem& system);
    void prepareForScene();

    void processPointer();
    void runStarts();
    void runUpdates();
    void physicsStep();
    void endOfFrame();
    void applySceneLoad(const std::string& name);
    void destroyNow(GameObject& object);

    // Internals (world.cpp, world_pointer.cpp, world_physics.cpp).
    void joinNewcomers();
    void indexInsert(GameObject& object);
    void indexRemove(GameObject& object);
    void markDestroyed(GameObject& object);
    void flushDestroyed();
    void playOnStart(GameObject& object);
    GameObject* hitTestObject(Vec2 world) const;
    // Whether one of the object's behaviours takes pointer events now.
    static bool wantsPointer(const GameObject& o);
    void deliverPointer(GameObject& object, int kind);
    void deliverContacts();
    bool contactDeliverable(const GameObject& receiver, const BoxCollider* collider, const GameObject& other) const;

    WorldOptions options_;
    Log log_;
    Input input_;
    Camera camera_;
    SequenceScheduler sequences_;
    std::unique_ptr<TweenService> tweens_;
    std::unique_ptr<IntStore> store_;
    AssetTable assets_;
    Random random_;
    AppServices app_;
    // After app_: goes before the queue whose tasks may refer to it.
    std::unordered_map<std::type_index, std::shared_ptr<void>> hostServices_;
    std::vector<WorldObserver*> observers_;
    SceneProvider* provider_ = nullptr;

    std::uint64_t frame_ = 0;
    double time_ = 0.0;
    double deltaTime_ = 0.0;
    std::uint64_t nextOrder_ = 1;
    std::string sceneName_;
    std::optional<std::string> pendingLoad_;
    SceneProvider::Failure lastFailure_ = SceneProvider::Failure::None;

    std::vector<std::unique_ptr<GameObject>> objects_;  // owning; roots and children alike
    std::unique_ptr<Index> index_;                      // name index and other lookup tables
    std::unordered_map<std::type_index, std::vector<Behaviour*>> byType_;
    std::vector<Behaviour*> behaviours_;  // in the frame, in the order added
    std::vector<Behaviour*> joining_;     // added this frame; join next frame
    std::vector<GameObject*> destroyQueue_;
    bool dirtyBehaviours_ = false;

    // Pointer state.
    bool pointerWasDown_ = false;
    Ref<GameObject> pressed_;
    Ref<GameObject> pressedButton_;
    bool pressedButtonUnder_ = false;  // the pointer is over the pressed button
};

}  // namespace engine
