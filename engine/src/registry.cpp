/*
 * Maps behaviour type names to their class descriptions and gives printable names for field and
 * component kinds. The registry holds pointers to descriptions it does not own: a caller adds a
 * class, finds it by type name, then asks that class for a field, handler or sequence. A lookup
 * that finds nothing returns null rather than throwing.
 */
#include "engine/registry.h"

#include <algorithm>
#include <stdexcept>

namespace engine {

std::string_view fieldKindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Object:
            return "object";
        case FieldKind::Component:
            return "component";
        case FieldKind::Sprite:
            return "sprite";
        case FieldKind::SpriteList:
            return "sprite list";
        case FieldKind::ObjectList:
            return "object list";
        case FieldKind::Number:
            return "number";
        case FieldKind::Integer:
            return "integer";
        case FieldKind::Text:
            return "text";
        case FieldKind::Vector:
            return "vector";
    }
    // Reached only by a value outside the cases above; the switch has no default, so compilers can
    // warn about an unhandled kind.
    return "unknown";
}

std::string_view componentKindName(ComponentKind kind) {
    switch (kind) {
        case ComponentKind::SpriteRenderer:
            return SpriteRenderer::kName;
        case ComponentKind::Image:
            return Image::kName;
        case ComponentKind::Button:
            return Button::kName;
        case ComponentKind::Text:
            return Text::kName;
        case ComponentKind::AudioSource:
            return AudioSource::kName;
        case ComponentKind::ParticleSystem:
            return ParticleSystem::kName;
        case ComponentKind::BoxCollider:
            return BoxCollider::kName;
    }
    return "unknown";
}

namespace {
// Scans in order, so the first of two equal names wins. The pointer is into infos and goes stale
// if that vector reallocates.
template <class Info>
const Info* findByName(const std::vector<Info>& infos, std::string_view name) {
    for (const Info& info : infos)
        if (info.name == name) return &info;
    return nullptr;
}
}  // namespace

const FieldInfo* BehaviourClass::field(std::string_view name) const { return findByName(fields, name); }
const HandlerInfo* BehaviourClass::handler(std::string_view name) const { return findByName(handlers, name); }
const SequenceInfo* BehaviourClass::sequence(std::string_view name) const { return findByName(sequences, name); }

// Adding the same object again changes nothing; a different object with the same typeName throws
// and leaves the first in place. The map keeps the address of cls, so cls must stay alive while
// the registry is used.
void BehaviourRegistry::add(const BehaviourClass& cls) {
    auto [it, inserted] = classes_.emplace(std::string_view(cls.typeName), &cls);
    if (!inserted && it->second != &cls)
        throw std::invalid_argument("behaviour class \"" + cls.typeName + "\" is registered twice");
}

const BehaviourClass* BehaviourRegistry::find(std::string_view typeName) const {
    auto it = classes_.find(typeName);
    return it == classes_.end() ? nullptr : it->second;
}

std::vector<std::string_view> BehaviourRegistry::typeNames() const {
    std::vector<std::string_view> names;
    names.reserve(classes_.size());
    for (const auto& [name, cls] : classes_) names.push_back(name);
    // Sorted so that the result does not depend on the map's own order.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace engine
