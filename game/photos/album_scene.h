#pragma once

// The photo album, opened from the title: the pictures kept
// (engine/photo_album.h), newest first, four large tiles a page, with arrows
// when there are more pages; a tap on a tile shows that picture over the
// whole view; the back key or the house goes back (from the picture to the
// tiles, from the tiles to the title). With nothing kept it shows a friendly
// empty frame and no words. A long press (1 s) on a picture hands it to the
// host for a grown-up (the browser downloads it behind the grown-up gate,
// and the release opens nothing); on the desktop the pictures are plain
// files: the log says where, and the release opens it as a tap does.

#include <cstddef>
#include <vector>

#include "engine/assets.h"
#include "engine/behaviour.h"
#include "engine/components.h"
#include "engine/lifetime.h"
#include "engine/photo_album.h"
#include "engine/registry.h"
#include "engine/sequence.h"
#include "game/scene_flow.h"

namespace game::photos {

class AlbumScene final : public SceneScriptOf<AlbumScene> {
public:
    static const engine::BehaviourClass& describe();
    static const SceneFlow kFlow;
    static constexpr std::size_t kTilesAPage = 4;
    static constexpr int kLongPressFrames = 60;

    // Fields, in declared order.
    std::vector<engine::Ref<engine::GameObject>> tiles;  // kTilesAPage buttons, showPhoto(0 ...)
    engine::Ref<engine::GameObject> full;                // the picture over the whole view
    engine::Ref<engine::GameObject> empty;               // the empty frame
    engine::Ref<engine::GameObject> prev;                // the page arrows
    engine::Ref<engine::GameObject> next;
    engine::Ref<engine::AudioSource> clicksnd;

    void showPhoto(int tile);
    void pageBack();
    void pageOn();
    // The house: as the back key.
    void home();

    // What shows (tests).
    std::size_t page() const { return page_; }
    const std::vector<engine::Photo>& photos() const { return photos_; }
    bool fullShown() const;

protected:
    void setUp() override;
    void perFrame() override;

private:
    void showPage();
    void back();
    // The picture under a held pointer (a tile's or the full view's), or none.
    const engine::Photo* heldPhoto();
    engine::Sprite spriteOf(const engine::Photo& photo);

    std::vector<engine::Photo> photos_;
    std::size_t page_ = 0;
    std::size_t fullIndex_ = 0;
    bool backWasHeld_ = true;  // a press carried in from the title is not a press here
    const engine::Photo* held_ = nullptr;
    int heldFrames_ = 0;
    bool offered_ = false;  // the held picture was handed out: its release opens nothing
};

// The title's album button: the click, the answer of a tap that starts a
// wait, and the album a moment later.
class AlbumButton final : public engine::ScriptBehaviour<AlbumButton> {
public:
    static const engine::BehaviourClass& describe();
    engine::Ref<engine::AudioSource> clicksnd;
    void openAlbum();

private:
    engine::Sequence opening();
    bool opening_ = false;
};

}  // namespace game::photos
