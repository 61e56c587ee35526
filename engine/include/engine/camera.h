#pragma once

#include "engine/math.h"

namespace engine {

// What a scene file's "camera" block sets; a scene puts every one of them
// back to its default unless it says otherwise.
struct CameraSettings {
    float orthographicSize = 5.0f;  // half the view height in world units
    float aspect = 0.6666667f;      // width / height of the view
    Color background{0.98f, 0.86f, 0.93f, 1.0f};
};

// The orthographic main camera. The view is `aspect` wide for 1 high and is
// letterboxed into the screen (bars left and right, or top and bottom).
class Camera : public CameraSettings {
public:
    CameraSettings& settings() { return *this; }
    Vec3 position{0.0f, 0.0f, -10.0f};

    void setScreenSize(int width, int height);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }

    // The letterboxed view in screen pixels.
    Rect viewport() const;
    // Screen pixels per world unit inside the viewport.
    float pixelsPerUnit() const;
    // Screen point (pixels, origin top-left, y down; z = depth from the
    // camera) to world point; world z = camera z + depth.
    Vec3 screenToWorldPoint(Vec3 screen) const;
    Vec2 worldToScreenPoint(Vec3 world) const;

private:
    int screenWidth_ = 720;
    int screenHeight_ = 1080;
};

}  // namespace engine
