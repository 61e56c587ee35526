// Checked scene description → objects in a World. Nothing here can fail on
// content: every reference, component, handler and asset was checked by
// scene_parse.cpp. Order: camera; every object (depth-first, authored order)
// with its transform and components; click listeners; active flags and
// kept-alive roots; then the fields of every behaviour (made when the scene
// was prepared) are bound, and only then are they added and woken
// (World::awaken) in authored order.

#include <memory>

#include "engine/behaviour.h"
#include "engine/world.h"
#include "scene_desc.h"

namespace engine::scene {

namespace {

struct Converter {
    const std::vector<GameObject*>& objects;
    std::span<const Sprite> sprites;

    Ref<GameObject> ref(ObjIndex o) const {
        return o.index < 0 ? Ref<GameObject>{} : objects[static_cast<std::size_t>(o.index)]->ref();
    }
    Sprite sprite(SpriteIndex s) const { return s.index < 0 ? nullptr : sprites[static_cast<std::size_t>(s.index)]; }

    FieldValue operator()(ObjIndex o) const { return ref(o); }
    FieldValue operator()(CompIndex c) const {
        return ComponentValue{objects[static_cast<std::size_t>(c.index)]->ref(), c.kind};
    }
    FieldValue operator()(SpriteIndex s) const { return sprite(s); }
    FieldValue operator()(const std::vector<SpriteIndex>& list) const {
        std::vector<Sprite> out;
        out.reserve(list.size());
        for (SpriteIndex s : list) out.push_back(sprite(s));
        return out;
    }
    FieldValue operator()(const std::vector<ObjIndex>& list) const {
        std::vector<Ref<GameObject>> out;
        out.reserve(list.size());
        for (ObjIndex o : list) out.push_back(ref(o));
        return out;
    }
    FieldValue operator()(float v) const { return v; }
    FieldValue operator()(int v) const { return v; }
    FieldValue operator()(const std::string& v) const { return v; }
    FieldValue operator()(Vec3 v) const { return v; }
};

template <class T>
void setIf(T& target, const std::optional<T>& value) {
    if (value) target = *value;
}

void applyComponents(const ObjectDesc& o, GameObject& g, const Converter& conv, std::span<const Sound> sounds) {
    if (o.sprite) {
        auto& c = g.add<SpriteRenderer>();
        if (o.sprite->sprite) c.sprite = conv.sprite(*o.sprite->sprite);
        setIf(c.color, o.sprite->color);
        setIf(c.enabled, o.sprite->enabled);
        setIf(c.sortingOrder, o.sprite->order);
        setIf(c.size, o.sprite->size);
    }
    if (o.image) {
        auto& c = g.add<Image>();
        if (o.image->sprite) c.sprite = conv.sprite(*o.image->sprite);
        setIf(c.color, o.image->color);
        setIf(c.enabled, o.image->enabled);
        setIf(c.size, o.image->size);
        setIf(c.filled, o.image->filled);
        if (o.image->fill) c.setFillAmount(*o.image->fill);
        setIf(c.raycastTarget, o.image->raycastTarget);
    }
    if (o.button) {
        auto& c = g.add<Button>();
        setIf(c.enabled, o.button->enabled);
        setIf(c.interactable, o.button->interactable);
        setIf(c.colors.normal, o.button->normalColor);
        setIf(c.colors.pressed, o.button->pressedColor);
        setIf(c.colors.disabled, o.button->disabledColor);
    }
    if (o.text) {
        auto& c = g.add<Text>();
        setIf(c.text, o.text->text);
        setIf(c.color, o.text->color);
        setIf(c.fontSize, o.text->fontSize);
        setIf(c.size, o.text->size);
        setIf(c.enabled, o.text->enabled);
        setIf(c.raycastTarget, o.text->raycastTarget);
    }
    if (o.audio) {
        auto& c = g.add<AudioSource>();
        if (o.audio->clip && o.audio->clip->index >= 0) c.clip = sounds[static_cast<std::size_t>(o.audio->clip->index)];
        setIf(c.loop, o.audio->loop);
        setIf(c.playOnStart, o.audio->playOnStart);
        setIf(c.volume, o.audio->volume);
    }
    if (o.particles) {
        const ParticlesDesc& p = *o.particles;
        auto& c = g.add<ParticleSystem>();
        setIf(c.emissionRate, p.rate);
        setIf(c.burst, p.burst);
        setIf(c.duration, p.duration);
        setIf(c.looping, p.looping);
        setIf(c.lifetime, p.lifetime);
        setIf(c.speed, p.speed);
        setIf(c.direction, p.direction);
        setIf(c.spread, p.spread);
        setIf(c.gravity, p.gravity);
        setIf(c.size, p.size);
        setIf(c.color, p.color);
        if (p.sprite) c.sprite = conv.sprite(*p.sprite);
        setIf(c.collides, p.collides);
        setIf(c.maxParticles, p.max);
        setIf(c.sortingOrder, p.order);
        setIf(c.playOnStart, p.playOnStart);
    }
    if (o.collider) {
        auto& c = g.add<BoxCollider>();
        setIf(c.size, o.collider->size);
        setIf(c.offset, o.collider->offset);
        setIf(c.enabled, o.collider->enabled);
        setIf(c.isTrigger, o.collider->trigger);
    }
}

// At click time: the first live behaviour on the target whose class has the
// handler, called through the world's guard.
void bindClick(Button& button, const ClickDesc& click, GameObject& target, World& world) {
    button.bindings.push_back({click.handler, click.arg, target.name()});
    button.addListener([&world, targetRef = target.ref(), handler = click.handler, arg = click.arg.value_or(0),
                        buttonRef = button.object().ref()]() {
        GameObject* t = targetRef.get();
        if (t == nullptr) {
            const GameObject* b = buttonRef.get();
            world.log().warning("button \"" + (b != nullptr ? b->name() : std::string("?")) + "\": the target of \"" +
                                handler + "\" was destroyed");
            return;
        }
        for (Behaviour* behaviour : t->behaviours()) {
            if (behaviour->removed()) continue;
            const BehaviourClass* cls = behaviour->behaviourClass();
            if (cls == nullptr) continue;
            const HandlerInfo* h = cls->handler(handler);
            if (h == nullptr) continue;
            world.guarded(behaviour, std::string_view(handler), [h, behaviour, arg] { h->call(*behaviour, arg); });
            return;
        }
        world.log().warning("no behaviour on \"" + t->name() + "\" has the handler \"" + handler + "\"");
    });
}

}  // namespace

void buildScene(const SceneDesc& desc, std::span<const Sprite> sprites, std::span<const Sound> sounds,
                std::vector<std::unique_ptr<Behaviour>> made, World& world) {
    const Camera defaults;
    Camera& camera = world.camera();
    camera.orthographicSize = desc.cameraSize.value_or(defaults.orthographicSize);
    camera.aspect = desc.cameraAspect.value_or(defaults.aspect);
    camera.background = desc.cameraBackground.value_or(defaults.background);

    std::vector<GameObject*> objects;
    objects.reserve(desc.objects.size());
    Converter conv{objects, sprites};
    for (const ObjectDesc& o : desc.objects) {
        GameObject* parent = o.parent < 0 ? nullptr : objects[static_cast<std::size_t>(o.parent)];
        GameObject& g = world.createObject(o.name, parent);
        objects.push_back(&g);
        if (o.tag) g.setTag(*o.tag);
        Transform& t = g.transform();
        if (o.position) t.setLocalPosition(*o.position);
        if (o.rotation) t.setLocalEulerAngles(*o.rotation);
        if (o.scale) t.setLocalScale(*o.scale);
        applyComponents(o, g, conv, sounds);
    }

    for (std::size_t k = 0; k < desc.objects.size(); ++k) {
        const ObjectDesc& o = desc.objects[k];
        if (!o.button) continue;
        Button& button = objects[k]->get<Button>();
        for (const ClickDesc& click : o.button->onClick)
            bindClick(button, click, *objects[static_cast<std::size_t>(click.target)], world);
    }

    for (std::size_t k = 0; k < desc.objects.size(); ++k) {
        const ObjectDesc& o = desc.objects[k];
        if (!o.active) objects[k]->setActive(false);
        if (o.keepAcrossLoads) objects[k]->keepAcrossLoads();
    }

    // All fields of the scene are bound before the first behaviour wakes.
    std::size_t boundCount = 0;
    for (const ObjectDesc& o : desc.objects) {
        for (const BehaviourDesc& b : o.behaviours) {
            Behaviour& behaviour = *made[boundCount++];
            if (b.enabled) behaviour.setEnabled(*b.enabled);
            for (const FieldBinding& f : b.fields) f.info->set(behaviour, std::visit(conv, f.value));
        }
    }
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
