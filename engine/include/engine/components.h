#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets.h"
#include "engine/math.h"
#include "engine/signal.h"

namespace engine {

class GameObject;
class World;

// Base of the built-in components. A component belongs to exactly one object
// and lives exactly as long as it.
class Component {
public:
    explicit Component(GameObject& owner) : owner_(&owner) {}
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    GameObject& object() const { return *owner_; }

private:
    GameObject* owner_;
};

// Each component's settings are a plain struct that the component is made
// of: the defaults of a new component are its member initialisers, in one
// place. A scene file's block fills a default-made one (the keys are listed in
// engine/src/scene_keys.h and docs/scene-format.md).

struct SpriteRendererSettings {
    Sprite sprite = nullptr;
    Color color{};
    bool enabled = true;
    int sortingOrder = 0;
    Vec2 size{1.0f, 1.0f};  // drawn size in local units, before the object's scale
};

// A picture in the world, drawn through the camera.
class SpriteRenderer : public Component, public SpriteRendererSettings {
public:
    static constexpr std::string_view kName = "SpriteRenderer";
    using Component::Component;
    SpriteRendererSettings& settings() { return *this; }
};

// A fraction kept in [0, 1], however it is set (NaN is taken as 0).
class UnitFloat {
public:
    constexpr UnitFloat(float value = 0.0f)  // NOLINT(google-explicit-constructor): a float in, clamped
        : value_(value != value ? 0.0f : (value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value))) {}
    constexpr operator float() const { return value_; }  // NOLINT(google-explicit-constructor)

private:
    float value_;
};

struct ImageSettings {
    Sprite sprite = nullptr;
    Color color{};
    bool enabled = true;
    bool raycastTarget = true;
    Vec2 size{100.0f, 100.0f};
    bool filled = false;    // true: drawn clipped to the fill from the left
    UnitFloat fill = 1.0f;  // how much of it is drawn when filled
};

// A picture on the canvas. `fillAmount` is kept in [0, 1]; the bar fills left
// to right. `size` is the rectangle in canvas units (before scale) and is also
// the area a button on the same object reacts to. A raycast target takes the
// presses on its rectangle (clicking a button on the same object), so nothing
// beneath it gets them; decoration that must not block says false.
class Image : public Component, public ImageSettings {
public:
    static constexpr std::string_view kName = "Image";
    using Component::Component;
    ImageSettings& settings() { return *this; }
    float fillAmount() const { return fill; }
    void setFillAmount(float amount) { fill = amount; }  // clamps to [0, 1]
};

// The colour a button lays over its picture in each state: the front end
// multiplies the image's colour (or, without an image, the text's) by it.
struct ButtonColors {
    Color normal{1.0f, 1.0f, 1.0f, 1.0f};
    Color pressed{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
};

enum class ButtonState { Normal, Pressed, Disabled };

struct ButtonSettings {
    bool enabled = true;
    bool interactable = true;
    ButtonColors colors;
};

// A tappable control. A click is a press and a release on the same button
// while it is enabled and interactable, with the button the topmost raycast
// target under the pointer both times. The hit area is the Image (or Text)
// rectangle of the same object.
class Button : public Component, public ButtonSettings {
public:
    static constexpr std::string_view kName = "Button";
    using Component::Component;
    using ListenerId = Signal<>::Id;
    ButtonSettings& settings() { return *this; }

    // Disabled while not enabled or not interactable; pressed while the
    // pointer that pressed it is still down over it; normal otherwise.
    ButtonState state() const;
    // The colour of colors for state().
    Color tint() const;

    // What a scene file bound the button to; kept for automation and traces.
    struct Binding {
        std::string handler;
        std::optional<int> argument;
        std::string targetObject;  // name of the object whose behaviour handles it
    };

    // The click listeners are a Signal (engine/signal.h), with its rules for
    // a listener added or removed during a click.
    ListenerId addListener(std::function<void()> listener) { return listeners_.subscribe(std::move(listener)); }
    // Removing an unknown id is harmless. Safe from inside a listener.
    void removeListener(ListenerId id) { listeners_.unsubscribe(id); }
    size_t listenerCount() const { return listeners_.subscriberCount(); }
    // Runs every listener present when the click began, in the order added.
    // A listener that throws is reported by the engine and the rest still run.
    void click();

    std::vector<Binding> bindings;

private:
    void reportListenerFault(std::string_view what);
    Signal<> listeners_;
};

struct TextSettings {
    std::string text;
    Color color{0.0f, 0.0f, 0.0f, 1.0f};
    float fontSize = 32.0f;  // in the units of the object's parent space
    Vec2 size{200.0f, 50.0f};
    bool enabled = true;
    bool raycastTarget = true;  // as an Image's
};

// A caption or label, drawn on the canvas (or in the world when not under a canvas).
class Text : public Component, public TextSettings {
public:
    static constexpr std::string_view kName = "Text";
    using Component::Component;
    TextSettings& settings() { return *this; }
};

struct AudioSourceSettings {
    Sound clip = nullptr;
    bool loop = false;
    bool playOnStart = false;
    float volume = 1.0f;
};

// A sound player. A clip plays for its length unless it loops. Play and stop
// are reported to the world's observers (the front end plays the real sound).

class AudioSource : public Component, public AudioSourceSettings {
public:
    static constexpr std::string_view kName = "AudioSource";
    using Component::Component;
    AudioSourceSettings& settings() { return *this; }

    void play();  // restarts when already playing
    void stop();
    bool isPlaying() const;

private:
    bool playing_ = false;
    double startedAt_ = 0.0;
};

// One particle of a particle system, in world space.
struct Particle {
    Vec3 position{};
    Vec3 velocity{};
    float age = 0.0f;
    float lifetime = 1.0f;
    bool alive = false;
};

struct ParticleSystemSettings {
    float emissionRate = 20.0f;  // particles per second while emitting
    int burst = 0;               // particles emitted at once on play
    float duration = 1.0f;       // seconds of emission per play, unless looping
    bool looping = false;
    float lifetime = 1.0f;    // seconds
    float speed = 2.0f;       // world units per second
    float direction = 90.0f;  // degrees, 0 = +x, 90 = +y (up)
    float spread = 30.0f;     // degrees either side of direction
    float gravity = 0.0f;     // world units per second squared, downwards
    float size = 0.15f;       // world units
    Color color{};
    Sprite sprite = nullptr;
    bool collides = false;
    static constexpr int kDefaultMaxParticles = 256;
    int maxParticles = kDefaultMaxParticles;  // the pool is allocated once, at the first play
    int sortingOrder = 0;
    bool playOnStart = false;
};

// Emits particles in world space. Particles are simulated by the world's
// physics step; with `collides`, a particle that hits an enabled solid box
// collider is reported to this object's behaviours and dies.
class ParticleSystem : public Component, public ParticleSystemSettings {
public:
    static constexpr std::string_view kName = "ParticleSystem";
    explicit ParticleSystem(GameObject& owner);
    ParticleSystemSettings& settings() { return *this; }

    void play();
    void stop();             // stops emitting and clears the particles
    bool isPlaying() const;  // emitting, or particles still alive
    bool isEmitting() const { return emitting_; }

    // Read by the renderer and the physics step.
    std::span<const Particle> particles() const { return particles_; }
    // Advances the simulation by dt; called by the world's physics step.
    void simulate(float dt, World& world);
    std::vector<Particle>& mutableParticles() { return particles_; }
    // Makes room for the pool now (when the scene is made), so that the
    // first play does not allocate.
    void reservePool();

private:
    friend class World;
    std::vector<Particle> particles_;
    bool listed_ = false;  // in the world's list of systems that may be playing
    bool emitting_ = false;
    double emitTime_ = 0.0;
    float emitCarry_ = 0.0f;
    int pendingBurst_ = 0;
};

struct BoxColliderSettings {
    Vec2 size{1.0f, 1.0f};
    Vec2 offset{};
    bool enabled = true;
    bool isTrigger = true;
};

// An axis-aligned box for pointer picking, trigger contacts and particle
// collisions. Size and offset are in local units and follow the object's world
// position and scale (rotation is ignored).
class BoxCollider : public Component, public BoxColliderSettings {
public:
    static constexpr std::string_view kName = "BoxCollider";
    using Component::Component;
    BoxColliderSettings& settings() { return *this; }

    // World-space bounds: min and max corners.
    void worldBounds(Vec2& min, Vec2& max) const;
};

}  // namespace engine
