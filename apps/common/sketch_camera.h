#pragma once

// The camera of a host that draws nothing (the headless driver, the game's
// tests): a plain picture of the scene of the size the view has on the
// screen, the camera's background with every picture of the world pass laid
// on it in drawing order, each as the rectangle it covers, flat, in a colour
// of its own (the same picture, the same colour). Not what the window shows,
// but honest about what the scene shows and where: another look gives
// another picture. Buttons, grids and the rest of the canvas, particles and
// adverts are not in it, as they are not in the window's picture.

#include "engine/photo_album.h"

namespace engine {
class World;
}

namespace apps {

// The picture of the world as it is now.
bool sketchScene(const engine::World& world, engine::Picture& picture, std::string& error);

// A camera for the world's album that makes sketchScene pictures.
engine::PhotoAlbum::Camera sketchCamera(engine::World& world);

}  // namespace apps
