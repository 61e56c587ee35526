/*
 * Runs a camera button that takes pictures only while its image is enabled. The image comes on
 * through show(), called by the finished event of a tool drag or by showPhotoCamera(). A tap then
 * takes the picture, plays the sound and sparkle and lights the flash, which update() fades frame
 * by frame. The countdown flashLeft_ links the two: while it runs, further taps are ignored.
 */
#include "game/photo_camera.h"

#include "engine/object.h"
#include "engine/photo_album.h"
#include "engine/world.h"
#include "game/drag_pattern.h"
#include "game/effects.h"
#include "game/tool_drag.h"
#include "game/tweens.h"

namespace game {

const engine::BehaviourClass& PhotoCamera::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<PhotoCamera>("PhotoCamera")
                                                  .field("flash", &PhotoCamera::flash)
                                                  .field("shutter", &PhotoCamera::shutter)
                                                  .field("after", &PhotoCamera::after)
                                                  .handler("takePhoto", &PhotoCamera::takePhoto)
                                                  .build();
    return cls;
}

void PhotoCamera::awake() {
    // The caption is the grown-up's, no part of the girl and her look.
    engine::photoAlbum(world()).leaveOut("caption");
    // With no such object nothing is connected, and show() has to be called from elsewhere, as
    // showPhotoCamera() does.
    if (!after) return;
    if (auto* tool = after->findBehaviour<ToolDrag>())
        connect(tool->FinishedEvent, *this, &PhotoCamera::show);
    else
        log().error("PhotoCamera: \"" + after->name() + "\" has no tool drag; the camera shows only when asked");
}

bool PhotoCamera::shown() const {
    const auto* image = object().find<engine::Image>();
    return image != nullptr && image->enabled;
}

void PhotoCamera::show() {
    if (auto* image = object().find<engine::Image>()) image->enabled = true;
    // A later call can show the button again, but once a picture has been taken it no longer
    // pulses.
    if (!tapped_) pulse(object());
}

void PhotoCamera::takePhoto() {
    if (!shown() || flashLeft_ > 0) return;  // one picture a flash
    engine::World& w = world();
    if (!tapped_) {
        tapped_ = true;
        scaleBack(object());
    }
    // The picture first: the flash and the sparkle are not in it.
    engine::photoAlbum(w).take(w);
    if (shutter) shutter->play();
    if (engine::GameObject* sparkle = w.find(kSparkleParticles))
        if (auto* particles = sparkle->find<engine::ParticleSystem>()) particles->play();
    // Without a flash the countdown never starts, so taps are not held back.
    if (flash) {
        flash->setActive(true);
        flashLeft_ = kFlashFrames;
        if (auto* image = flash->find<engine::Image>()) image->color.a = 1.0f;
    }
}

void PhotoCamera::update() {
    if (flashLeft_ == 0 || !flash) return;
    // The alpha is the share of frames left: a count of 10 would give 0.9, 0.8 and so on down to
    // 0, where the object is switched off.
    --flashLeft_;
    if (auto* image = flash->find<engine::Image>())
        image->color.a = static_cast<float>(flashLeft_) / static_cast<float>(kFlashFrames);
    if (flashLeft_ == 0) flash->setActive(false);
}

void showPhotoCamera(engine::World& world) {
    if (auto* camera = world.findBehaviourOfType<PhotoCamera>()) camera->show();
}

}  // namespace game
