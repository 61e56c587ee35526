/*
 * Converts between screen pixels and world units for an orthographic view, fitted into the screen
 * at its aspect with bars on the spare sides. Both conversions share viewport and pixelsPerUnit,
 * so in x and y one undoes the other.
 */
#include "engine/camera.h"

namespace engine {

void Camera::setScreenSize(int width, int height) {
    // At least 1, so that viewport never divides by a zero height.
    screenWidth_ = width > 0 ? width : 1;
    screenHeight_ = height > 0 ? height : 1;
}

Rect Camera::viewport() const {
    const float w = static_cast<float>(screenWidth_);
    const float h = static_cast<float>(screenHeight_);
    const float a = aspect > 0.0f ? aspect : 1.0f;
    if (w / h > a) {
        // Screen wider than the view: bars left and right.
        const float vw = h * a;
        return {(w - vw) * 0.5f, 0.0f, vw, h};
    }
    const float vh = w / a;
    // An 800 x 800 screen with aspect 2 gives vh = 400 and bars of 200.
    return {0.0f, (h - vh) * 0.5f, w, vh};
}

float Camera::pixelsPerUnit() const {
    const float size = orthographicSize > 0.0f ? orthographicSize : 1.0f;
    // The size is half the view's height: 600 pixels at size 5 give 60 per unit.
    return viewport().h / (2.0f * size);
}

Vec3 Camera::screenToWorldPoint(Vec3 screen) const {
    const Rect vp = viewport();
    const float ppu = pixelsPerUnit();
    const float cx = vp.x + vp.w * 0.5f;
    const float cy = vp.y + vp.h * 0.5f;
    // Screen y grows downwards and world y upwards, hence the minus.
    return {position.x + (screen.x - cx) / ppu, position.y - (screen.y - cy) / ppu, position.z + screen.z};
}

Vec2 Camera::worldToScreenPoint(Vec3 world) const {
    const Rect vp = viewport();
    const float ppu = pixelsPerUnit();
    const float cx = vp.x + vp.w * 0.5f;
    const float cy = vp.y + vp.h * 0.5f;
    return {cx + (world.x - position.x) * ppu, cy - (world.y - position.y) * ppu};
}

}  // namespace engine
