#pragma once

// Effects on named objects of the spa scene, shared by the scene script, the
// tool drag and the sensors. Every object is found by name at each use and
// must be active; a missing one (or a missing component) throws ContentError.

#include <string_view>

#include "engine/world.h"
#include "game/effects.h"
#include "spa/tool_table.h"

namespace game::spa {

class SpaScene;

// The object that carries the spa's scene script, and its script.
inline constexpr std::string_view kSceneObject = "spascene";
SpaScene& spaScene(engine::World& world);

// A glow object: its sprite and its glow pulse (Orvel_Glow_ForSprite), both
// enabled or both disabled.
void setGlowShown(engine::GameObject& glow, bool shown);

// Runs one effect of a tool row.
void apply(engine::World& world, const ToolEffect& effect);

}  // namespace game::spa
