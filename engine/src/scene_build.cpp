// Checked scene description → objects in a World. Nothing here can fail on
// content: every reference, component, handler and asset was checked by
// scene_parse.cpp. Order: camera; every object (depth-first, authored order)
// with its transform and components; click listeners; active flags and
// kept-alive roots; then the fields of every behaviour (made when the scene
// was prepared) are bound, and only then are they added and woken
// (World::awaken) in authored order.

#include <algorithm>
#include <memory>

#include "engine/behaviour.h"
#include "engine/world.h"
#include "scene_desc.h"

namespace engine::scene {

namespace {

// A field's value as its setter takes it: references made into Refs.
FieldValue referenced(const FieldBinding& f, const std::vector<GameObject*>& objects) {
    auto ref = [&objects](int index) {
        return index < 0 ? Ref<GameObject>{} : objects[static_cast<std::size_t>(index)]->ref();
    };
    switch (f.info->kind) {
        case FieldKind::Object:
            return ref(f.object);
        case FieldKind::Component:
            return ComponentValue{ref(f.object), f.info->component};
        case FieldKind::ObjectList: {
            std::vector<Ref<GameObject>> out;
            out.reserve(f.objects.size());
            for (int o : f.objects) out.push_back(ref(o));
            return out;
        }
        default:
            return f.value;
    }
}

// The reference fields of `b`'s class that the scene file left unset (or
// set to null) say so, naming the field and the object, when used.
void labelUnsetFields(Behaviour& behaviour, const BehaviourDesc& b, const GameObject& object) {
    for (const FieldInfo& info : b.cls->fields) {
        if (!info.leaveUnset) continue;
        const auto bound =
            std::find_if(b.fields.begin(), b.fields.end(), [&info](const FieldBinding& f) { return f.info == &info; });
        if (bound != b.fields.end() && bound->object >= 0) continue;
        auto label = std::make_shared<Lifetime>();
        label->alive = false;
        label->unset = "the scene field \"" + info.name + "\" of " + b.cls->typeName + " on \"" + object.name() +
                       (bound == b.fields.end() ? "\" was never set" : "\" is null");
        info.leaveUnset(behaviour, label);
        behaviour.keepUnsetField(std::move(label));
    }
}

bool refersToObjects(FieldKind kind) {
    return kind == FieldKind::Object || kind == FieldKind::Component || kind == FieldKind::ObjectList;
}

// Each block is its component's settings, made whole by the parser.
void applyComponents(const ObjectDesc& o, GameObject& g) {
    if (o.sprite) g.add<SpriteRenderer>().settings() = *o.sprite;
    if (o.image) g.add<Image>().settings() = *o.image;
    if (o.button) g.add<Button>().settings() = o.button->settings;
    if (o.text) g.add<Text>().settings() = *o.text;
    if (o.audio) g.add<AudioSource>().settings() = *o.audio;
    if (o.particles) g.add<ParticleSystem>().settings() = *o.particles;
    if (o.collider) g.add<BoxCollider>().settings() = *o.collider;
}

// A click calls the handler found when the scene was prepared, on the
// behaviour that has it (the first on the target whose class has it),
// through the world's guard. Should that behaviour have been removed, the
// click goes to the first live one there whose class has a handler of that
// name, as a lookup by name at click time would find it.
void bindClick(Button& button, const ClickDesc& click, GameObject& target, Behaviour& handlerOwner, World& world) {
    button.bindings.push_back({click.handler, click.arg, target.name()});
    button.addListener([&world, targetRef = target.ref(), bound = refTo(handlerOwner), info = click.info,
                        handler = click.handler, arg = click.arg.value_or(0), buttonRef = button.object().ref()]() {
        GameObject* t = targetRef.get();
        if (t == nullptr) {
            const GameObject* b = buttonRef.get();
            world.log().warning("button \"" + (b != nullptr ? b->name() : std::string("?")) + "\": the target of \"" +
                                handler + "\" was destroyed");
            return;
        }
        Behaviour* behaviour = bound.get();
        const HandlerInfo* h = info;
        if (behaviour == nullptr || behaviour->removed()) {
            behaviour = nullptr;
            for (Behaviour* other : t->behaviours()) {
                const BehaviourClass* cls = other->removed() ? nullptr : other->behaviourClass();
                h = cls == nullptr ? nullptr : cls->handler(handler);
                if (h != nullptr) {
                    behaviour = other;
                    break;
                }
            }
        }
        if (behaviour == nullptr) {
            world.log().warning("no behaviour on \"" + t->name() + "\" has the handler \"" + handler + "\"");
            return;
        }
        world.guarded(behaviour, std::string_view(handler), [h, behaviour, arg] { h->call(*behaviour, arg); });
    });
}

// The scene's objects in authored order, each under its parent, with its
// transform and components.
std::vector<GameObject*> createObjects(const SceneDesc& desc, World& world) {
    std::vector<GameObject*> objects;
    objects.reserve(desc.objects.size());
    for (const ObjectDesc& o : desc.objects) {
        GameObject* parent = o.parent < 0 ? nullptr : objects[static_cast<std::size_t>(o.parent)];
        GameObject& g = world.createObject(o.name, parent);
        objects.push_back(&g);
        if (o.tag) g.setTag(*o.tag);
        Transform& t = g.transform();
        if (o.position) t.setLocalPosition(*o.position);
        if (o.rotation) t.setLocalEulerAngles(*o.rotation);
        if (o.scale) t.setLocalScale(*o.scale);
        applyComponents(o, g);
    }
    return objects;
}

// Every button's clicks, each to the behaviour (among those made) that has
// its handler.
void bindClicks(const SceneDesc& desc, const std::vector<std::unique_ptr<Behaviour>>& made,
                const std::vector<GameObject*>& objects, World& world) {
    // Where each object's behaviours begin among those made.
    std::vector<std::size_t> firstBehaviour;
    firstBehaviour.reserve(desc.objects.size());
    for (std::size_t k = 0, count = 0; k < desc.objects.size(); count += desc.objects[k++].behaviours.size())
        firstBehaviour.push_back(count);
    for (std::size_t k = 0; k < desc.objects.size(); ++k) {
        const ObjectDesc& o = desc.objects[k];
        if (!o.button) continue;
        Button& button = objects[k]->get<Button>();
        for (const ClickDesc& click : o.button->onClick) {
            const auto target = static_cast<std::size_t>(click.target);
            Behaviour& owner = *made[firstBehaviour[target] + static_cast<std::size_t>(click.behaviour)];
            bindClick(button, click, *objects[target], owner, world);
        }
    }
}

// Every behaviour's fields and enabled flag, before the first one wakes.
void bindFields(const SceneDesc& desc, const std::vector<std::unique_ptr<Behaviour>>& made,
                const std::vector<GameObject*>& objects) {
    std::size_t boundCount = 0;
    for (std::size_t k = 0; k < desc.objects.size(); ++k) {
        for (const BehaviourDesc& b : desc.objects[k].behaviours) {
            Behaviour& behaviour = *made[boundCount++];
            if (b.enabled) behaviour.setEnabled(*b.enabled);
            for (const FieldBinding& f : b.fields) {
                if (refersToObjects(f.info->kind))
                    f.info->set(behaviour, referenced(f, objects));
                else
                    f.info->set(behaviour, f.value);
            }
            labelUnsetFields(behaviour, b, *objects[k]);
        }
    }
}

}  // namespace

void buildScene(const SceneDesc& desc, std::vector<std::unique_ptr<Behaviour>> made, World& world) {
    world.camera().settings() = desc.camera;
    const std::vector<GameObject*> objects = createObjects(desc, world);
    bindClicks(desc, made, objects, world);
    for (std::size_t k = 0; k < desc.objects.size(); ++k) {
        const ObjectDesc& o = desc.objects[k];
        if (!o.active) objects[k]->setActive(false);
        if (o.keepAcrossLoads) objects[k]->keepAcrossLoads();
    }
    bindFields(desc, made, objects);

    std::vector<Behaviour*> added;
    added.reserve(made.size());
    std::size_t next = 0;
    for (std::size_t k = 0; k < desc.objects.size(); ++k)
        for (std::size_t b = 0; b < desc.objects[k].behaviours.size(); ++b)
            added.push_back(&objects[k]->addBehaviour(std::move(made[next++])));
    // Wakes them in authored order (a no-op for any the world already woke).
    for (Behaviour* b : added) world.awaken(*b);
}

}  // namespace engine::scene
