#pragma once

// The camera button of an activity, the same picture in every one: it shows
// once the look is done and then, on every tap, keeps a picture of the scene
// (engine/photo_album.h: the window draws the scene without its buttons,
// grids, banners and adverts) with a white flash over the screen, the
// shutter's sound and a sparkle. A picture that cannot be kept still flashes
// (the log says why); the game goes on.
//
// It sits on the button's object, whose image is off until the look is done
// (on from the start where there is nothing to finish: the dress-up). The
// look is done when the tool `after` names has finished (its ToolDrag's
// FinishedEvent: the spa's colour brush, the make-up's lipstick), or when
// the scene says so (showPhotoCamera: a hairstyle's clip).

#include "engine/behaviour.h"
#include "engine/components.h"
#include "engine/lifetime.h"
#include "engine/registry.h"

namespace engine {
class World;
}

namespace game {

class PhotoCamera final : public engine::ScriptBehaviour<PhotoCamera> {
public:
    static const engine::BehaviourClass& describe();
    // The flash fades out over this many frames.
    static constexpr int kFlashFrames = 30;

    engine::Ref<engine::GameObject> flash;     // a white image over the whole view, off at rest
    engine::Ref<engine::AudioSource> shutter;  // the shutter's sound
    engine::Ref<engine::GameObject> after;     // optional: the tool whose finish shows the button

    void awake() override;
    void update() override;

    // The look is done: the button shows and pulses until its first tap.
    void show();
    bool shown() const;
    // The button's handler.
    void takePhoto();

private:
    int flashLeft_ = 0;  // frames of the flash still to fade
    bool tapped_ = false;
};

// The scene's camera button shows (nothing in a scene without one).
void showPhotoCamera(engine::World& world);

}  // namespace game
