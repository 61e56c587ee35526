// The key tables written out: a default as a scene file writes it, and the
// list of every key for the docs and tools.

#include "scene_keys.h"

#include <nlohmann/json.hpp>

#include "engine/number_text.h"
#include "engine/scene_loader.h"

namespace engine::scene {

std::string writeValue(bool v) { return v ? "true" : "false"; }
std::string writeValue(int v) { return std::to_string(v); }

std::string writeValue(float v) {
    // Through the number text the trace uses, which the browser build has too.
    char buffer[32];
    char* end = writeShortest(buffer, buffer + sizeof buffer, v);
    return end != nullptr ? std::string(buffer, end) : std::string("?");
}

std::string writeValue(Vec2 v) { return "[" + writeValue(v.x) + ", " + writeValue(v.y) + "]"; }

std::string writeValue(Color v) {
    return "[" + writeValue(v.r) + ", " + writeValue(v.g) + ", " + writeValue(v.b) + ", " + writeValue(v.a) + "]";
}

std::string writeValue(const std::string& v) { return nlohmann::json(v).dump(); }
std::string writeValue(Sprite v) { return v == nullptr ? "null" : writeValue(v->name); }
std::string writeValue(Sound v) { return v == nullptr ? "null" : writeValue(v->name); }
std::string writeValue(const std::vector<ClickDesc>& v) { return v.empty() ? "[]" : "[...]"; }

namespace {

template <class S>
void list(std::vector<SceneFileKey>& out) {
    for (const KeyRow<S>& row : BlockKeys<S>::rows)
        out.push_back({BlockKeys<S>::block, row.key, row.value, row.byDefault(), row.doc});
}

}  // namespace

}  // namespace engine::scene

namespace engine {

std::vector<SceneFileKey> sceneFileKeys() {
    using namespace scene;
    std::vector<SceneFileKey> out;
    list<CameraSettings>(out);
    list<SpriteRendererSettings>(out);
    list<ImageSettings>(out);
    list<ButtonBlock>(out);
    list<TextSettings>(out);
    list<AudioSourceSettings>(out);
    list<ParticleSystemSettings>(out);
    list<BoxColliderSettings>(out);
    return out;
}

}  // namespace engine
