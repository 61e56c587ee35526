// The photo album's classes: the camera button of the activities, the
// album button of the title and the album scene.

#include "game/photo_camera.h"
#include "game/registration.h"
#include "photos/album_scene.h"

namespace game::photos {

void registerModule(Registrar& registrar) { registrar.add<PhotoCamera>().add<AlbumScene>().add<AlbumButton>(); }

}  // namespace game::photos
