// The orthographic camera: letterboxing and screen/world conversion.
#include <gtest/gtest.h>

#include "engine/camera.h"

namespace engine {
namespace {

TEST(Camera, ViewportFillsAScreenOfTheSameAspect) {
    Camera cam;
    cam.setScreenSize(720, 1080);
    const Rect vp = cam.viewport();
    EXPECT_FLOAT_EQ(vp.x, 0);
    EXPECT_NEAR(vp.y, 0, 1e-3);
    EXPECT_FLOAT_EQ(vp.w, 720);
    EXPECT_NEAR(vp.h, 1080, 1e-2);
    EXPECT_NEAR(cam.pixelsPerUnit(), 108.0f, 1e-3);
}

TEST(Camera, OtherScreenShapesGetBarsOnTheLongSide) {
    struct Case {
        const char* what;
        int width, height;
        Rect view;
    };
    const Case cases[] = {
        {"wide: bars left and right", 1080, 1080, {180, 0, 720, 1080}},
        {"tall: bars top and bottom", 720, 1280, {0, 100, 720, 1080}},
    };
    for (const Case& c : cases) {
        Camera cam;
        cam.aspect = 2.0f / 3.0f;
        cam.setScreenSize(c.width, c.height);
        const Rect vp = cam.viewport();
        EXPECT_FLOAT_EQ(vp.x, c.view.x) << c.what;
        EXPECT_FLOAT_EQ(vp.y, c.view.y) << c.what;
        EXPECT_FLOAT_EQ(vp.w, c.view.w) << c.what;
        EXPECT_FLOAT_EQ(vp.h, c.view.h) << c.what;
    }
}

TEST(Camera, ScreenToWorldAndBack) {
    Camera cam;
    cam.aspect = 2.0f / 3.0f;
    cam.orthographicSize = 5.0f;
    cam.position = {1, 2, -10};
    cam.setScreenSize(1080, 1080);  // viewport x 180..900, y 0..1080
    // The centre of the viewport is the camera's position; depth adds to z.
    const Vec3 centre = cam.screenToWorldPoint({540, 540, 10});
    EXPECT_NEAR(centre.x, 1, 1e-5);
    EXPECT_NEAR(centre.y, 2, 1e-5);
    EXPECT_NEAR(centre.z, 0, 1e-5);
    // Top-left corner of the viewport: y down on the screen, up in the world.
    const Vec3 corner = cam.screenToWorldPoint({180, 0, 0});
    EXPECT_NEAR(corner.x, 1 - 5.0f * 2.0f / 3.0f, 1e-4);
    EXPECT_NEAR(corner.y, 2 + 5.0f, 1e-4);
    EXPECT_NEAR(corner.z, -10, 1e-5);
    const Vec2 back = cam.worldToScreenPoint({0.25f, -3.5f, 0});
    const Vec3 again = cam.screenToWorldPoint({back.x, back.y, 0});
    EXPECT_NEAR(again.x, 0.25f, 1e-4);
    EXPECT_NEAR(again.y, -3.5f, 1e-4);
    EXPECT_NEAR(cam.pixelsPerUnit(), 108.0f, 1e-4);
}

}  // namespace
}  // namespace engine
