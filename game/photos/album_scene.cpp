/*
 * Pages through the kept pictures, opens one over the whole view and hands one out on a long
 * press. `setUp` takes the list of photos once, and `showPage` fits tiles, arrows and empty frame
 * to the current page. `perFrame` watches the back key and the held pointer, and its `offered_`
 * flag tells `showPhoto` to ignore the release that ends a long press.
 */
#include "photos/album_scene.h"

#include <string>

#include "engine/object.h"
#include "engine/world.h"
#include "game/tweens.h"

namespace game::photos {

const SceneFlow AlbumScene::kFlow{
    .startAds = {},
    .voiceLine = "album_snd",
    .onLoad = {.targets = {{.scene = "MainScene"}}},
    .onBack = {},  // the album's own: the picture first, then the title
};

const engine::BehaviourClass& AlbumScene::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<AlbumScene>("AlbumScene")
                                                  .field("tiles", &AlbumScene::tiles)
                                                  .field("full", &AlbumScene::full)
                                                  .field("empty", &AlbumScene::empty)
                                                  .field("prev", &AlbumScene::prev)
                                                  .field("next", &AlbumScene::next)
                                                  .field("clicksnd", &AlbumScene::clicksnd)
                                                  .handler("showPhoto", &AlbumScene::showPhoto)
                                                  .handler("pageBack", &AlbumScene::pageBack)
                                                  .handler("pageOn", &AlbumScene::pageOn)
                                                  .handler("home", &AlbumScene::home)
                                                  .build();
    return cls;
}

void AlbumScene::setUp() {
    // The list is filled once and then left alone. `held_` and the result of `heldPhoto` point
    // into it, so refilling it later would leave them dangling.
    photos_ = engine::photoAlbum(world()).photos();
    page_ = 0;
    if (full) full->setActive(false);
    showPage();
}

// The sprite of a kept picture, by its file and size (a file of the same
// name written anew is another picture).
engine::Sprite AlbumScene::spriteOf(const engine::Photo& photo) {
    engine::AssetTable& assets = world().assets();
    // A file `a.png` of 2048 bytes gets the name `photos/a.png#2048`. Looking that name up first
    // means a picture seen before is not added again.
    const std::string name = "photos/" + photo.file + "#" + std::to_string(photo.bytes);
    if (engine::Sprite known = assets.sprite(name)) return known;
    return assets.addSprite(name, photo.path);
}

void AlbumScene::showPage() {
    for (std::size_t k = 0; k < tiles.size(); ++k) {
        engine::GameObject* tile = tiles[k].get();
        if (tile == nullptr) continue;
        // On page 1, tile 2 shows photo 1 * 4 + 2 = 6. Tiles past the end of the list are hidden.
        const std::size_t index = page_ * kTilesAPage + k;
        tile->setActive(index < photos_.size());
        if (index < photos_.size()) tile->get<engine::Image>().sprite = spriteOf(photos_[index]);
    }
    // Division rounded up: 9 photos give (9 + 3) / 4 = 3 pages. With no photos it gives 0, and
    // both arrows stay hidden.
    const std::size_t pages = (photos_.size() + kTilesAPage - 1) / kTilesAPage;
    if (empty) empty->setActive(photos_.empty());
    if (prev) prev->setActive(page_ > 0);
    if (next) next->setActive(page_ + 1 < pages);
}

bool AlbumScene::fullShown() const { return full && full->activeSelf(); }

void AlbumScene::showPhoto(int tile) {
    if (offered_) return;  // the end of a long press
    const std::size_t index = page_ * kTilesAPage + static_cast<std::size_t>(tile);
    // The test for a negative tile is needed beside the range test: on page 1, tile -1 wraps round
    // to index 3, a valid photo of the page before.
    if (tile < 0 || index >= photos_.size() || !full) return;
    clicksnd->play();
    fullIndex_ = index;
    full->get<engine::Image>().sprite = spriteOf(photos_[index]);
    full->setActive(true);
}

void AlbumScene::pageBack() {
    if (page_ == 0) return;
    clicksnd->play();
    --page_;
    showPage();
}

void AlbumScene::pageOn() {
    // Stops at the last page: with 8 photos, page 1 gives 2 * 4 = 8, so there is no page 2.
    if ((page_ + 1) * kTilesAPage >= photos_.size()) return;
    clicksnd->play();
    ++page_;
    showPage();
}

void AlbumScene::home() {
    clicksnd->play();
    back();
}

void AlbumScene::back() {
    // One call undoes one level: an open picture closes first, and the next call leaves for the
    // title.
    if (fullShown()) {
        full->setActive(false);
        return;
    }
    world().loadScene("MainScene");
}

const engine::Photo* AlbumScene::heldPhoto() {
    engine::World& w = world();
    if (!w.input().pointerDown()) return nullptr;
    const engine::Vec2 pointer = w.input().pointerPosition();
    const engine::Vec3 at = w.camera().screenToWorldPoint({pointer.x, pointer.y, 10.0f});
    const engine::GameObject* target = w.canvasTargetAt({at.x, at.y});
    if (target == nullptr) return nullptr;
    // While a picture is open it alone can be held, so the tiles behind it do not count.
    if (fullShown()) return target == full.get() ? &photos_[fullIndex_] : nullptr;
    for (std::size_t k = 0; k < tiles.size(); ++k)
        if (target == tiles[k].get() && page_ * kTilesAPage + k < photos_.size())
            return &photos_[page_ * kTilesAPage + k];
    return nullptr;
}

void AlbumScene::perFrame() {
    engine::World& w = world();
    const bool backHeld = w.input().backKeyHeld();
    // Acts on the change from up to down, so holding the key does not close the picture and then
    // leave the album on the next frame.
    if (backHeld && !backWasHeld_) back();
    backWasHeld_ = backHeld;

    const engine::Photo* photo = heldPhoto();
    if (!w.input().pointerDown()) {
        offered_ = false;  // its release has been delivered
        heldFrames_ = 0;
        held_ = nullptr;
        return;
    }
    // Sliding from one picture to another, or off and back on, starts the count again.
    if (photo != held_) heldFrames_ = 0;
    held_ = photo;
    // The count below is tested with `==`, so a hold makes one offer even when that offer is
    // refused. 60 frames make one second at 60 frames a second.
    if (photo == nullptr || offered_) return;
    // Held long enough: handed to a grown-up, and its release opens nothing;
    // where the host hands nothing out, the release opens it as a tap does.
    if (++heldFrames_ == kLongPressFrames) offered_ = engine::photoAlbum(w).offer(*photo);
}

// --- the title's button ----------------------------------------------------------------

const engine::BehaviourClass& AlbumButton::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<AlbumButton>("AlbumButton")
                                                  .field("clicksnd", &AlbumButton::clicksnd)
                                                  .handler("openAlbum", &AlbumButton::openAlbum)
                                                  .build();
    return cls;
}

void AlbumButton::openAlbum() {
    // `opening_` is never lowered again, so further taps during the wait cannot start a second
    // load.
    if (opening_) return;
    opening_ = true;
    if (clicksnd) clicksnd->play();
    answerTap(object());
    run(opening(), "openAlbum");
}

engine::Sequence AlbumButton::opening() {
    co_await engine::seconds(1);
    world().loadScene("AlbumScene");
}

}  // namespace game::photos
