#include "dressup/dressup_scene.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "engine/error.h"
#include "engine/tween.h"
#include "engine/world.h"
#include "game/ads.h"
#include "game/effects.h"
#include "game/grid_deck.h"
#include "game/list_index.h"
#include "game/tweens.h"

namespace game::dressup {

const SceneFlow DressupScene::kFlow{
    .startAds = {StartAd::BannerTopLeft},
    .voiceLine = "its dressup_snd",
    .onLoad = {.interstitial = true, .targets = {{.scene = "SelectionScene"}}},
    .onBack = {.interstitial = true, .target = "SelectionScene"},
};

namespace {

// The six grids, in the order of the categories; category i opens grid i.
constexpr std::size_t kDressCategory = 0;
constexpr std::array<std::string_view, 6> kGrids{"dressgrid", "hairgrid",    "earinggrid",
                                                 "shoesgrid", "necklasgrid", "Pursegrid"};
// Where a grid goes, in its local coordinates. The dress grid opens to x
// only and keeps its y.
constexpr float kOpenX = 161.0f;
constexpr float kOpenY = -5.0f;
constexpr float kParkedX = 297.0f;
constexpr float kParkedY = -4.998795f;

// The seven buttons that rock from the start, then are enabled.
constexpr std::array<std::string_view, 7> kButtons{"dressbtn",   "hairbtn",  "earingbtn", "shoebtn",
                                                   "necklasbtn", "pursebtn", "homebtn"};

// The five accessory choices: which sprite list dresses which picture, and
// whether the choice also shows the picture (the hair is always shown).
struct Accessory {
    std::string_view handler;
    std::string_view listName;
    std::vector<engine::Sprite> DressupScene::*sprites;
    engine::Ref<engine::GameObject> DressupScene::*picture;
    bool shows;
};
constexpr std::size_t kHair = 0, kEarrings = 1, kShoes = 2, kNecklace = 3, kPurse = 4;
const std::array<Accessory, 5> kAccessories{{
    {"h_btn1", "hairChar", &DressupScene::hairChar, &DressupScene::hairCha, false},
    {"E_btn1", "earingChar", &DressupScene::earingChar, &DressupScene::earingCha, true},
    {"S_btn1", "shoeChar", &DressupScene::shoeChar, &DressupScene::shoeCha, true},
    {"N_btn1", "necklasChar", &DressupScene::necklasChar, &DressupScene::necklasCha, true},
    {"P_btn1", "purseChar", &DressupScene::purseChar, &DressupScene::purseCha, true},
}};

}  // namespace

const engine::BehaviourClass& DressupScene::describe() {
    static const engine::BehaviourClass cls = engine::ClassBuilder<DressupScene>("DressupScene")
                                                  .field("dressChar", &DressupScene::dressChar)
                                                  .field("hairChar", &DressupScene::hairChar)
                                                  .field("earingChar", &DressupScene::earingChar)
                                                  .field("shoeChar", &DressupScene::shoeChar)
                                                  .field("necklasChar", &DressupScene::necklasChar)
                                                  .field("purseChar", &DressupScene::purseChar)
                                                  .field("dressCh", &DressupScene::dressCh)
                                                  .field("hairCha", &DressupScene::hairCha)
                                                  .field("earingCha", &DressupScene::earingCha)
                                                  .field("shoeCha", &DressupScene::shoeCha)
                                                  .field("necklasCha", &DressupScene::necklasCha)
                                                  .field("purseCha", &DressupScene::purseCha)
                                                  .field("home", &DressupScene::home)
                                                  .field("DressChar", &DressupScene::DressChar)
                                                  .field("clicksnd", &DressupScene::clicksnd)
                                                  .handler("dressbtn", &DressupScene::dressbtn)
                                                  .handler("hairbtn", &DressupScene::hairbtn)
                                                  .handler("earingbtn", &DressupScene::earingbtn)
                                                  .handler("shoebtn", &DressupScene::shoebtn)
                                                  .handler("necklasbtn", &DressupScene::necklasbtn)
                                                  .handler("pursebtn", &DressupScene::pursebtn)
                                                  .handler("d_btn1", &DressupScene::d_btn1)
                                                  .handler("h_btn1", &DressupScene::h_btn1)
                                                  .handler("E_btn1", &DressupScene::E_btn1)
                                                  .handler("S_btn1", &DressupScene::S_btn1)
                                                  .handler("N_btn1", &DressupScene::N_btn1)
                                                  .handler("P_btn1", &DressupScene::P_btn1)
                                                  .handler("homebtn", &DressupScene::homebtn)
                                                  .sequence("homebtnwork", &DressupScene::homebtnwork)
                                                  .build();
    return cls;
}

// Step 1, after the common part: the seven buttons rock, then their buttons
// are enabled. A dress list too short for a dress choice is said once here.
void DressupScene::setUp() {
    for (std::string_view name : kButtons) rock(get(name), -5.0f, 15.0f);
    for (std::string_view name : kButtons) setButtonEnabled(world(), name, true);
    if (DressChar.size() < static_cast<std::size_t>(kDresses))
        log().error("DressupScene: DressChar holds " + std::to_string(DressChar.size()) +
                    " dresses, a dress choice takes off " + std::to_string(kDresses));
}

void DressupScene::dressbtn() { openCategory(0); }
void DressupScene::hairbtn() { openCategory(1); }
void DressupScene::earingbtn() { openCategory(2); }
void DressupScene::shoebtn() { openCategory(3); }
void DressupScene::necklasbtn() { openCategory(4); }
void DressupScene::pursebtn() { openCategory(5); }

// The click; the chosen grid slides open; then the other five park, in the
// order of the categories. Every move is local, over 1 s, linear, from where
// the grid is now.
void DressupScene::openCategory(std::size_t category) {
    clicksnd->play();
    std::array<engine::GameObject*, kGrids.size()> grids{};
    for (std::size_t i = 0; i < kGrids.size(); ++i) grids[i] = &get(kGrids[i]);
    const std::optional<float> openY = category == kDressCategory ? std::nullopt : std::optional<float>(kOpenY);
    showGrid(world(), grids, category, engine::TweenTarget{kOpenX, openY, std::nullopt},
             engine::TweenTarget::xy(kParkedX, kParkedY));
}

// Every dress of the first twelve off, the chosen one (counted from 1) on,
// the sparkle. An index outside the list changes nothing.
void DressupScene::d_btn1(int d_btn1) {
    if (!choiceInList(*this, "d_btn1", d_btn1, "DressChar", DressChar, 1)) return;
    engine::GameObject& chosen = DressChar[static_cast<std::size_t>(d_btn1 - 1)].checked();
    const std::size_t off = std::min(DressChar.size(), static_cast<std::size_t>(kDresses));
    for (std::size_t i = 0; i < off; ++i)
        if (engine::GameObject* dress = DressChar[i].get()) dress->setActive(false);
    chosen.setActive(true);
    playSuccessSparkle(world());
}

void DressupScene::h_btn1(int h_btn1) { chooseAccessory(kHair, h_btn1); }
void DressupScene::E_btn1(int E_btn1) { chooseAccessory(kEarrings, E_btn1); }
void DressupScene::S_btn1(int S_btn1) { chooseAccessory(kShoes, S_btn1); }
void DressupScene::N_btn1(int N_btn1) { chooseAccessory(kNecklace, N_btn1); }
void DressupScene::P_btn1(int P_btn1) { chooseAccessory(kPurse, P_btn1); }

// The picture takes the chosen sprite (counted from 0) and, but for the
// hair, is shown; the sparkle. An index outside the list changes nothing.
void DressupScene::chooseAccessory(std::size_t accessory, int index) {
    const Accessory& a = kAccessories[accessory];
    const std::vector<engine::Sprite>& sprites = this->*a.sprites;
    if (!choiceInList(*this, a.handler, index, a.listName, sprites)) return;
    engine::GameObject& picture = (this->*a.picture).checked();
    picture.get<engine::SpriteRenderer>().sprite = sprites[static_cast<std::size_t>(index)];
    if (a.shows) picture.setActive(true);
    playSuccessSparkle(world());
}

void DressupScene::homebtn() {
    clicksnd->play();
    run(homebtnwork(), "homebtnwork");
}

// 1.2 s, an interstitial, the loading overlay; its full bar then brings the
// second interstitial and the load (the per-frame check).
engine::Sequence DressupScene::homebtnwork() {
    co_await engine::seconds(1.2);
    QuillonAds::Show_Interstatial(world());
    showLoadingOverlay();
}

}  // namespace game::dressup
