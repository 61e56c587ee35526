#pragma once

// The dress-up scene. Six categories (dress, hair, earrings, shoes,
// necklace, purse), each a button that slides its grid of choices in and the
// other five grids out; a choice puts the item on the girl at once, with the
// success sparkle. No order and no end: the home button leaves for the
// activity selection through the loading overlay.

#include <string_view>
#include <vector>

#include "engine/assets.h"
#include "engine/components.h"
#include "engine/lifetime.h"
#include "engine/object.h"
#include "engine/sequence.h"
#include "game/scene_flow.h"

namespace game::dressup {

class DressupScene final : public SceneScriptOf<DressupScene> {
public:
    static const engine::BehaviourClass& describe();
    static const SceneFlow kFlow;

    // Fields, in declared order. dressChar, dressCh and home are declared
    // for the scene author and not used here.
    std::vector<engine::Sprite> dressChar;
    std::vector<engine::Sprite> hairChar;     // hair per hair choice, from 0
    std::vector<engine::Sprite> earingChar;   // earrings per choice, from 0
    std::vector<engine::Sprite> shoeChar;     // shoes per choice, from 0
    std::vector<engine::Sprite> necklasChar;  // necklace per choice, from 0
    std::vector<engine::Sprite> purseChar;    // purse per choice, from 0
    engine::Ref<engine::GameObject> dressCh;
    engine::Ref<engine::GameObject> hairCha;     // the girl's hair picture
    engine::Ref<engine::GameObject> earingCha;   // her earrings picture
    engine::Ref<engine::GameObject> shoeCha;     // her shoes picture
    engine::Ref<engine::GameObject> necklasCha;  // her necklace picture
    engine::Ref<engine::GameObject> purseCha;    // her purse picture
    engine::Ref<engine::GameObject> home;
    std::vector<engine::Ref<engine::GameObject>> DressChar;  // the dresses; a choice shows one of the first twelve
    engine::Ref<engine::AudioSource> clicksnd;

    // Category buttons: open one grid, park the other five.
    void dressbtn();
    void hairbtn();
    void earingbtn();
    void shoebtn();
    void necklasbtn();
    void pursebtn();

    // Choice buttons. The dress index counts from 1, all the others from 0.
    void d_btn1(int d_btn1);
    void h_btn1(int h_btn1);
    void E_btn1(int E_btn1);
    void S_btn1(int S_btn1);
    void N_btn1(int N_btn1);
    void P_btn1(int P_btn1);

    void homebtn();
    engine::Sequence homebtnwork();

    // How many dresses a dress choice takes off before it puts one on.
    static constexpr int kDresses = 12;

protected:
    void setUp() override;

private:
    void openCategory(std::size_t category);
    void chooseAccessory(std::size_t accessory, int index);
};

}  // namespace game::dressup
