#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/behaviour.h"
#include "engine/components.h"
#include "engine/lifetime.h"
#include "engine/math.h"
#include "engine/sequence.h"

namespace engine {

// What a public field of a script holds, as a scene file fills it in. (g++
// takes a scoped enumerator for a shadow of the type of the same name.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
enum class FieldKind { Object, Component, Sprite, SpriteList, ObjectList, Number, Integer, Text, Vector };
#pragma GCC diagnostic pop
std::string_view fieldKindName(FieldKind kind);  // "object", "component", "sprite", ...

enum class ComponentKind { SpriteRenderer, Image, Button, Text, AudioSource, ParticleSystem, BoxCollider };
std::string_view componentKindName(ComponentKind kind);  // "SpriteRenderer", "Image", ...

template <class C>
constexpr ComponentKind componentKindOf();

// A resolved field value, as the loader hands it to a field's setter.
struct ComponentValue {
    Ref<GameObject> object;  // the object that carries the component
    ComponentKind kind;
};
using FieldValue = std::variant<Ref<GameObject>, ComponentValue, Sprite, std::vector<Sprite>,
                                std::vector<Ref<GameObject>>, float, int, std::string, Vec3>;

struct FieldInfo {
    std::string name;
    FieldKind kind;
    ComponentKind component = ComponentKind::SpriteRenderer;  // for FieldKind::Component
    std::function<void(Behaviour&, const FieldValue&)> set;
    // For a reference to an object or a component: leaves it unset, holding
    // `label` (whose `unset` says which field of which object it is), so
    // that using it says so. Empty for other kinds.
    std::function<void(Behaviour&, const std::weak_ptr<const Lifetime>& label)> leaveUnset;
};

struct HandlerInfo {
    std::string name;
    bool takesInt = false;
    std::function<void(Behaviour&, int)> call;  // the argument is ignored by no-argument handlers
};

struct SequenceInfo {
    std::string name;
    std::function<Sequence(Behaviour&)> make;
};

// The one description of a script class: its type name, how to create it,
// its public fields, its handlers and its sequences by name. Written once,
// next to the class (see ClassBuilder).
class BehaviourClass {
public:
    std::string typeName;
    std::function<std::unique_ptr<Behaviour>()> create;
    std::vector<FieldInfo> fields;
    std::vector<HandlerInfo> handlers;
    std::vector<SequenceInfo> sequences;

    const FieldInfo* field(std::string_view name) const;
    const HandlerInfo* handler(std::string_view name) const;
    const SequenceInfo* sequence(std::string_view name) const;
};

// Every script class the scene files may name.
class BehaviourRegistry {
public:
    void add(const BehaviourClass& cls);  // the class must outlive the registry
    const BehaviourClass* find(std::string_view typeName) const;
    std::vector<std::string_view> typeNames() const;

private:
    std::unordered_map<std::string_view, const BehaviourClass*> classes_;
};

// Builds a BehaviourClass from member pointers:
//
//     const BehaviourClass& MainScene::describe() {
//         static const BehaviourClass cls = ClassBuilder<MainScene>("MainScene")
//             .field("title", &MainScene::title)
//             .handler("playButton", &MainScene::playButton)
//             .sequence("playwork", &MainScene::playwork)
//             .build();
//         return cls;
//     }
template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(std::string typeName) {
        cls_.typeName = std::move(typeName);
        if constexpr (std::is_default_constructible_v<T>) cls_.create = [] { return std::make_unique<T>(); };
    }

    ClassBuilder& field(std::string name, Ref<GameObject> T::*member) {
        FieldInfo& f = addInfo(std::move(name), FieldKind::Object,
                               [member](T& t, const FieldValue& v) { t.*member = std::get<Ref<GameObject>>(v); });
        f.leaveUnset = unsetter(member);
        return *this;
    }
    template <class C>
    requires std::is_base_of_v<Component, C> ClassBuilder& field(std::string name, Ref<C> T::*member) {
        FieldInfo& f = addInfo(std::move(name), FieldKind::Component, [member](T& t, const FieldValue& v) {
            const auto& cv = std::get<ComponentValue>(v);
            GameObject& o = cv.object.checked();
            t.*member = o.refTo(o.get<C>());
        });
        f.component = componentKindOf<C>();
        f.leaveUnset = unsetter(member);
        return *this;
    }
    ClassBuilder& field(std::string name, Sprite T::*member) {
        return simple<Sprite>(std::move(name), FieldKind::Sprite, member);
    }
    ClassBuilder& field(std::string name, std::vector<Sprite> T::*member) {
        return simple<std::vector<Sprite>>(std::move(name), FieldKind::SpriteList, member);
    }
    ClassBuilder& field(std::string name, std::vector<Ref<GameObject>> T::*member) {
        return simple<std::vector<Ref<GameObject>>>(std::move(name), FieldKind::ObjectList, member);
    }
    ClassBuilder& field(std::string name, float T::*member) {
        return simple<float>(std::move(name), FieldKind::Number, member);
    }
    ClassBuilder& field(std::string name, int T::*member) {
        return simple<int>(std::move(name), FieldKind::Integer, member);
    }
    ClassBuilder& field(std::string name, std::string T::*member) {
        return simple<std::string>(std::move(name), FieldKind::Text, member);
    }
    ClassBuilder& field(std::string name, Vec3 T::*member) {
        return simple<Vec3>(std::move(name), FieldKind::Vector, member);
    }

    ClassBuilder& handler(std::string name, void (T::*method)()) {
        cls_.handlers.push_back(
            {std::move(name), false, [method](Behaviour& b, int) { (static_cast<T&>(b).*method)(); }});
        return *this;
    }
    ClassBuilder& handler(std::string name, void (T::*method)(int)) {
        cls_.handlers.push_back(
            {std::move(name), true, [method](Behaviour& b, int arg) { (static_cast<T&>(b).*method)(arg); }});
        return *this;
    }
    ClassBuilder& sequence(std::string name, Sequence (T::*method)()) {
        cls_.sequences.push_back({std::move(name), [method](Behaviour& b) { return (static_cast<T&>(b).*method)(); }});
        return *this;
    }
    // A member coroutine with bound arguments, so that a family of named
    // sequences shares one coroutine:
    //     for (int k = 1; k <= 35; ++k) builder.sequence("sound" + std::to_string(k), &T::sound, k);
    // The arguments are copied into the class description; the coroutine
    // takes them by value (a reference parameter would be held across waits).
    template <class... Params, class... Args>
    requires(sizeof...(Params) > 0 && sizeof...(Params) == sizeof...(Args))
        ClassBuilder& sequence(std::string name, Sequence (T::*method)(Params...), Args... args) {
        static_assert((!std::is_reference_v<Params> && ...),
                      "a sequence with bound arguments takes them by value: a reference would be held across waits");
        cls_.sequences.push_back({std::move(name), [method, ... bound = Params(std::move(args))](Behaviour& b) {
                                      return (static_cast<T&>(b).*method)(bound...);
                                  }});
        return *this;
    }
    // Any callable that makes the run from the behaviour, e.g. a lambda that
    // takes an argument from its state: .sequence("next", [](T& t) { return t.sound(t.step + 1); })
    template <class F>
    requires std::is_invocable_r_v<Sequence, const F&, T&> ClassBuilder& sequence(std::string name, F make) {
        cls_.sequences.push_back(
            {std::move(name), [make = std::move(make)](Behaviour& b) { return make(static_cast<T&>(b)); }});
        return *this;
    }

    BehaviourClass build() { return std::move(cls_); }

private:
    template <class C>
    static auto unsetter(Ref<C> T::*member) {
        return [member](Behaviour& b, const std::weak_ptr<const Lifetime>& label) {
            static_cast<T&>(b).*member = Ref<C>(nullptr, label);
        };
    }
    template <class V, class M>
    ClassBuilder& simple(std::string name, FieldKind kind, M member) {
        return add(std::move(name), kind, [member](T& t, const FieldValue& v) { t.*member = std::get<V>(v); });
    }
    template <class F>
    ClassBuilder& add(std::string name, FieldKind kind, F setter) {
        addInfo(std::move(name), kind, std::move(setter));
        return *this;
    }
    template <class F>
    FieldInfo& addInfo(std::string name, FieldKind kind, F setter) {
        cls_.fields.push_back({std::move(name),
                               kind,
                               ComponentKind::SpriteRenderer,
                               [setter](Behaviour& b, const FieldValue& v) { setter(static_cast<T&>(b), v); },
                               {}});
        return cls_.fields.back();
    }
    BehaviourClass cls_;
};

template <class C>
constexpr ComponentKind componentKindOf() {
    if constexpr (std::is_same_v<C, SpriteRenderer>)
        return ComponentKind::SpriteRenderer;
    else if constexpr (std::is_same_v<C, Image>)
        return ComponentKind::Image;
    else if constexpr (std::is_same_v<C, Button>)
        return ComponentKind::Button;
    else if constexpr (std::is_same_v<C, Text>)
        return ComponentKind::Text;
    else if constexpr (std::is_same_v<C, AudioSource>)
        return ComponentKind::AudioSource;
    else if constexpr (std::is_same_v<C, ParticleSystem>)
        return ComponentKind::ParticleSystem;
    else {
        static_assert(std::is_same_v<C, BoxCollider>);
        return ComponentKind::BoxCollider;
    }
}

}  // namespace engine
