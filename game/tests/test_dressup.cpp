// The dress-up scene on the real DressupScene.json (and, where a fault needs
// content the game does not ship, on a copy of it changed by the test).

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "dressup/dressup_scene.h"
#include "dressup/grid_pages.h"
#include "engine/components.h"
#include "fixture_content.h"
#include "harness.h"

namespace game {
namespace {

using testing::Game;
using testing::near;

// Local position of a closed grid. An open one stands 136 further left in x (297 - 161), the
// distance the timing checks below halve.
constexpr engine::Vec3 kParked{297.0f, -4.998795f, 0.0f};
constexpr engine::Vec3 kOpen{161.0f, -5.0f, 0.0f};
// Spelled as in the scene, the capital in Pursegrid included, since objects are looked up by these
// names.
const std::vector<std::string> kGrids{"dressgrid", "hairgrid", "earinggrid", "shoesgrid", "necklasgrid", "Pursegrid"};

// A started dress-up scene, a few frames in; `unlocked` names reward-locked
// choices unlocked in an earlier run.
struct Dressup : Game {
    // The store is filled before the scene starts, so a lock that looks there at its start already
    // finds its choice unlocked. The key is the name of the choice's button, such as d_choice12.
    explicit Dressup(apps::SessionOptions options = testing::testOptions(), std::vector<std::string> unlocked = {})
        : Game(std::move(options)) {
        for (const std::string& key : unlocked) world().store().set(key, 1);
        EXPECT_TRUE(start("DressupScene"));
        frames(5);
    }
    // The first object of that name, active or not.
    engine::GameObject& any(const std::string& name) {
        // Walks all objects and keeps the first match, which also reaches hidden ones such as
        // char_purse, for which the world's find gives null. A name that matches nothing throws,
        // so a misspelling fails the test at once.
        engine::GameObject* found = nullptr;
        world().forEachObject([&](engine::GameObject& o) {
            if (found == nullptr && o.name() == name) found = &o;
        });
        if (found == nullptr) throw std::logic_error("no object named " + name);
        return *found;
    }
    engine::Vec3 local(const std::string& name) { return get(name).transform().localPosition(); }
    // Reads hidden objects too, and gives an empty string where no sprite is set instead of
    // following a null pointer.
    std::string sprite(const std::string& name) {
        engine::Sprite s = any(name).get<engine::SpriteRenderer>().sprite;
        return s == nullptr ? "" : s->name;
    }
    // Asks for the state in the hierarchy, so a dress under a hidden parent does not count as
    // worn. The names come in number order, which lets a test compare the whole list and so catch
    // a second dress left on.
    std::vector<std::string> activeDresses() {
        std::vector<std::string> on;
        for (int n = 1; n <= 12; ++n)
            if (any("dress" + std::to_string(n)).activeInHierarchy()) on.push_back("dress" + std::to_string(n));
        return on;
    }
    // Calls the handler on the scene script directly, past buttons, pages and reward locks, so a
    // test can pass an index that no button carries, such as 13.
    void send(const std::string& handler, int arg) { world().sendMessage(get("dressupscene"), handler, arg); }
    // A slide takes one second, 60 frames, and the extra frame lets it reach its end before
    // positions are compared.
    void open(const std::string& category) {
        tap(category);
        frames(61);
    }
    size_t sparkles() { return rec.count("particles", "Spiral_02.1.2 Fairydust", "play"); }
    // Matches error lines of whatever text, so a test that expects none also notices an unrelated
    // one.
    std::vector<testing::Event> errors() { return rec.of("log", std::nullopt, "error"); }
};

TEST(DressupScene, StartShowsTheBannerRocksTheSevenButtonsAndGreets) {
    Game game;
    ASSERT_TRUE(game.start("DressupScene"));
    game.frame();
    EXPECT_EQ(game.rec.inFrame(1), (std::vector<std::string>{"particles bg_p play", "ads ShowBanner TopLeft"}));
    EXPECT_EQ(game.load(), 0);
    EXPECT_FALSE(game.get("dressupscene").child(1).activeSelf());
    EXPECT_FLOAT_EQ(game.world().camera().aspect, 0.6666667f);
    for (const char* b : {"dressbtn", "hairbtn", "earingbtn", "shoebtn", "necklasbtn", "pursebtn", "homebtn"}) {
        // Exactly one running tween a button: its rocking has started, and has not been started
        // twice.
        EXPECT_EQ(game.world().tweens().activeCountOf(game.get(b)), 1u) << b;
        EXPECT_TRUE(game.get(b).get<engine::Button>().enabled) << b;
    }
    for (const std::string& g : kGrids) EXPECT_TRUE(near(game.get(g).transform().localPosition(), kParked)) << g;
    // Rotating to -5 at 15 degrees a second: a third of a second a leg.
    game.untilFrame(11);
    // Ten frames after the first, a sixth of a second at 15 degrees a second gives 2.5 degrees,
    // half of the first leg.
    EXPECT_NEAR(game.get("pursebtn").transform().localEulerAngles().z, -2.5f, 0.05f);
    game.untilFrame(61);
    // The greeting waits one second: 60 frames after frame 1.
    EXPECT_EQ(game.rec.firstFrame("sound", "its dressup_snd", "play"), 61u);
    EXPECT_EQ(game.rec.count("ads", "Show_Interstatial"), 0u);
    EXPECT_TRUE(game.rec.of("log", std::nullopt, "error").empty());
}

// --- the grids ----------------------------------------------------------------------

struct GridCase {
    // Also the last part of the test's name, so it has to be unique in the table and hold only
    // characters that a test name allows.
    const char* name;
    std::vector<std::pair<int, std::string>> taps;  // frames to wait, then the category button tapped
    std::string open;                               // the grid open at the end
};

class DressupGrids : public ::testing::TestWithParam<GridCase> {};

// Plays a row's taps, waits until the last slide must have ended, then checks all six grids, so
// one left half way is caught as well as a wrong one left open.
TEST_P(DressupGrids, TheLastCategoryTappedIsOpenAndTheOtherFiveAreParked) {
    Dressup game;
    for (const auto& [wait, button] : GetParam().taps) {
        game.frames(wait);
        game.tap(button);
    }
    game.frames(61);
    for (const std::string& g : kGrids) {
        // The dress grid opens to x only: its y stays at the parked one.
        const engine::Vec3 want = g != GetParam().open ? kParked
                                  : g == "dressgrid"   ? engine::Vec3{161.0f, kParked.y, 0.0f}
                                                       : kOpen;
        EXPECT_TRUE(near(game.local(g), want)) << g << " at " << game.local(g).x << ", " << game.local(g).y;
    }
    // Each tap clicks once, also one that interrupts a slide or picks the grid already open.
    EXPECT_EQ(game.rec.count("sound", "clicksnd", "play"), GetParam().taps.size());
}

// Waits below 60 frames tap while the grid before is still sliding; the 70 lets it arrive first.
// BackToTheFirst calls the dress grid in again while it is on its way out.
INSTANTIATE_TEST_SUITE_P(
    Table, DressupGrids,
    ::testing::Values(GridCase{"Hair", {{0, "hairbtn"}}, "hairgrid"}, GridCase{"Dress", {{0, "dressbtn"}}, "dressgrid"},
                      GridCase{"TwoWithinASecond", {{0, "hairbtn"}, {20, "shoebtn"}}, "shoesgrid"},
                      GridCase{"ThreeQuickOnes", {{0, "pursebtn"}, {5, "earingbtn"}, {5, "necklasbtn"}}, "necklasgrid"},
                      GridCase{"BackToTheFirst", {{0, "dressbtn"}, {30, "hairbtn"}, {10, "dressbtn"}}, "dressgrid"},
                      GridCase{"TheOpenOneAgain", {{0, "shoebtn"}, {70, "shoebtn"}}, "shoesgrid"}),
    [](const ::testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

TEST(DressupScene, ASecondCategoryWithinASecondSendsTheFirstGridBackFromWhereItIs) {
    Dressup game;
    // The tap gives back the frame of its click, and the slide is timed from there, not from the
    // frame in which the tap was asked for.
    const std::uint64_t hair = game.tap("hairbtn");
    game.untilFrame(hair + 30);  // half way in: 297 - 136 / 2
    EXPECT_NEAR(game.local("hairgrid").x, 229.0f, 1.5f);
    const float turned = game.local("hairgrid").x;
    const std::uint64_t shoes = game.tap("shoebtn");
    game.untilFrame(shoes + 30);  // half way back, from where it turned
    // Turned at about 229, the grid is near (229 + 297) / 2 = 263 half way back. Had it jumped to
    // its open place first, it would be at (161 + 297) / 2 = 229, far outside the tolerance.
    EXPECT_NEAR(game.local("hairgrid").x, (turned + 297.0f) / 2.0f, 3.0f);
    EXPECT_NEAR(game.local("shoesgrid").x, 229.0f, 1.5f);
    game.untilFrame(shoes + 61);
    EXPECT_TRUE(near(game.local("hairgrid"), kParked));
    EXPECT_TRUE(near(game.local("shoesgrid"), kOpen));
}

TEST(DressupScene, TheDressGridKeepsWhateverYItHas) {
    Dressup game;
    engine::GameObject& grid = game.get("dressgrid");
    // A y that is neither the open nor the parked one, so the test can tell a kept y from one that
    // was set. Opening leaves the -3, while parking moves the grid to the whole parked position
    // and so puts y back.
    grid.transform().setLocalPosition({297.0f, -3.0f, 0.0f});
    game.open("dressbtn");
    EXPECT_TRUE(near(grid.transform().localPosition(), {161.0f, -3.0f, 0.0f}));
    game.open("hairbtn");
    EXPECT_TRUE(near(grid.transform().localPosition(), kParked));
}

// --- choices -------------------------------------------------------------------------

TEST(DressupScene, ADressChoiceCountsFromOneAndShowsExactlyTheChosenDress) {
    Dressup game(testing::testOptions(), {"d_choice12"});  // the last dress's reward lock: unlocked
    EXPECT_EQ(game.activeDresses(), std::vector<std::string>{"dress1"});
    game.open("dressbtn");
    // Choice 3 is dress3, the entry at index 2 of the list.
    game.tapBound("d_btn1", 3);
    EXPECT_EQ(game.activeDresses(), std::vector<std::string>{"dress3"});
    game.tapBound("d_btn1", 1);  // the first
    EXPECT_EQ(game.activeDresses(), std::vector<std::string>{"dress1"});
    // No button is found for a choice on a hidden page, so the page must be turned before the
    // twelfth can be tapped.
    EXPECT_EQ(game.bound("d_btn1", 12), nullptr);  // on the second page
    game.tap("dressnext");
    game.tapBound("d_btn1", 12);  // the last
    EXPECT_EQ(game.activeDresses(), std::vector<std::string>{"dress12"});
    // One for each of the three choices (3, 1 and 12); opening the grid and turning the page add
    // none.
    EXPECT_EQ(game.sparkles(), 3u);
    EXPECT_EQ(game.rec.count("sound", "Scene Comp_snd", "play"), 3u);
    EXPECT_TRUE(game.errors().empty());
    // No choice moves a grid.
    EXPECT_TRUE(near(game.local("dressgrid"), {161.0f, kParked.y, 0.0f}));
}

TEST(DressupScene, ADressChoiceTakesOffOnlyTheFirstTwelve) {
    Dressup game;
    dressup::DressupScene& script = game.get("dressupscene").getBehaviour<dressup::DressupScene>();
    engine::GameObject& extra = game.any("dress12");
    script.DressChar.push_back(script.DressChar.back());  // a thirteenth entry: the twelfth dress again
    // Entries 1 to 12 are taken off first and entry 13 put on after that. Both 12 and 13 are the
    // same dress here, so it ends up on; in the opposite order it would end up off.
    game.send("d_btn1", 13);
    EXPECT_TRUE(extra.activeSelf());
    game.send("d_btn1", 2);  // takes off the first twelve: the twelfth too
    EXPECT_EQ(game.activeDresses(), std::vector<std::string>{"dress2"});
}

struct Accessory {
    // Used for the test's name too, so each handler can stand in the table only once.
    std::string handler;
    std::string picture;
    std::string sprite;  // choice k shows "dressup/<sprite><k + 1>.svg"
    bool shows;          // the choice also shows a hidden picture
};

class DressupAccessories : public ::testing::TestWithParam<Accessory> {};

TEST_P(DressupAccessories, AChoiceCountsFromZeroAndDressesThePicture) {
    const Accessory& a = GetParam();
    Dressup game;
    engine::GameObject& picture = game.any(a.picture);
    // Hidden by the test, so that its state afterwards tells whether the handler shows the picture
    // or only changes its sprite.
    picture.setActive(false);
    game.send(a.handler, 0);
    EXPECT_EQ(picture.activeSelf(), a.shows);
    // Index 0 gives picture 1, and index 5 below gives picture 6: the first and the last of the
    // six.
    EXPECT_EQ(game.sprite(a.picture), "dressup/" + a.sprite + "1.svg");
    game.send(a.handler, 5);
    EXPECT_EQ(game.sprite(a.picture), "dressup/" + a.sprite + "6.svg");
    EXPECT_EQ(picture.activeSelf(), a.shows);
    // The sparkle plays for each choice, even for the hair, whose picture stays hidden here.
    EXPECT_EQ(game.sparkles(), 2u);
    EXPECT_TRUE(game.errors().empty());
}

// Only the hair does not show its picture: the girl wears hair from the start, while the other
// four pictures are hidden until their first choice.
INSTANTIATE_TEST_SUITE_P(Table, DressupAccessories,
                         ::testing::Values(Accessory{"h_btn1", "char_hair", "hair", false},
                                           Accessory{"E_btn1", "char_earrings", "earrings", true},
                                           Accessory{"S_btn1", "char_shoes", "shoes", true},
                                           Accessory{"N_btn1", "char_necklace", "necklace", true},
                                           Accessory{"P_btn1", "char_purse", "purse", true}),
                         [](const ::testing::TestParamInfo<Accessory>& info) { return info.param.handler; });

struct Outside {
    std::string handler;
    int index;
    // The middle of the expected error line: the list's name, its size and the indexes it takes.
    std::string message;
};

class DressupOutside : public ::testing::TestWithParam<Outside> {};

TEST_P(DressupOutside, AnIndexOutsideItsListIsOneErrorLineAndChangesNothing) {
    Dressup game;
    game.send(GetParam().handler, GetParam().index);
    auto errors = game.errors();
    ASSERT_EQ(errors.size(), 1u);
    // For d_btn1 and 13 the line reads "DressupScene: d_btn1(13): no entry 13 in DressChar (12
    // entries, 1 to 12); the choice is ignored".
    EXPECT_EQ(errors[0].name, "DressupScene: " + GetParam().handler + "(" + std::to_string(GetParam().index) +
                                  "): no entry " + std::to_string(GetParam().index) + " in " + GetParam().message +
                                  "; the choice is ignored");
    // The first dress is still on, so the index is checked before anything is taken off. A handler
    // that undressed her first would leave this list empty.
    EXPECT_EQ(game.activeDresses(), std::vector<std::string>{"dress1"});
    EXPECT_EQ(game.sprite("char_hair"), "dressup/hair1.svg");
    // The world's find gives null for a hidden object, so null here means that the picture is
    // still hidden.
    for (const char* hidden : {"char_earrings", "char_shoes", "char_necklace", "char_purse"})
        EXPECT_EQ(game.world().find(hidden), nullptr) << hidden;
    EXPECT_EQ(game.sparkles(), 0u);
    // The scene goes on.
    game.open("hairbtn");
    // Index 2 is the third hair; an accepted choice still works after the refused one.
    game.tapBound("h_btn1", 2);
    EXPECT_EQ(game.sprite("char_hair"), "dressup/hair3.svg");
}

// The dresses are tried just below and just above their range, which starts at 1. The accessory
// lists start at 0, so 6 is the first index past their end, and -1 and 100 lie further off on
// either side.
INSTANTIATE_TEST_SUITE_P(Table, DressupOutside,
                         ::testing::Values(Outside{"d_btn1", 0, "DressChar (12 entries, 1 to 12)"},
                                           Outside{"d_btn1", 13, "DressChar (12 entries, 1 to 12)"},
                                           Outside{"h_btn1", 6, "hairChar (6 entries, 0 to 5)"},
                                           Outside{"E_btn1", -1, "earingChar (6 entries, 0 to 5)"},
                                           Outside{"S_btn1", 6, "shoeChar (6 entries, 0 to 5)"},
                                           Outside{"N_btn1", 100, "necklasChar (6 entries, 0 to 5)"},
                                           Outside{"P_btn1", 6, "purseChar (6 entries, 0 to 5)"}),
                         [](const ::testing::TestParamInfo<Outside>& info) {
                             // A test name cannot hold a minus sign, so -1 is spelled out, as in
                             // E_btn1_minus1.
                             return info.param.handler + "_" +
                                    (info.param.index < 0 ? "minus1" : std::to_string(info.param.index));
                         });

TEST(DressupScene, TheDressGridHasTwoPagesOfSix) {
    Dressup game;
    game.open("dressbtn");
    // Only buttons on the page being shown are found, so these lookups tell which page is open.
    for (int n = 1; n <= 6; ++n) EXPECT_NE(game.bound("d_btn1", n), nullptr) << n;
    game.tap("dressnext");
    EXPECT_FALSE(game.any("dresspage1").activeSelf());
    for (int n = 7; n <= 12; ++n) EXPECT_NE(game.bound("d_btn1", n), nullptr) << n;
    EXPECT_EQ(game.bound("d_btn1", 1), nullptr);
    game.tap("dressprev");
    EXPECT_NE(game.bound("d_btn1", 1), nullptr);
    EXPECT_EQ(game.rec.count("sound", "clicksnd", "play"), 3u);  // the category and both page buttons
    // Pages count from 0, so 2 is the first index past the second page. The refused call must
    // leave the page as it was, which the last lookup checks.
    game.world().sendMessage(game.get("dressgrid"), "showPage", 2);
    ASSERT_EQ(game.errors().size(), 1u);
    EXPECT_EQ(game.errors()[0].name,
              "GridPages: showPage(2): no entry 2 in pages (2 entries, 0 to 1); the choice is ignored");
    EXPECT_NE(game.bound("d_btn1", 1), nullptr);
}

// --- leaving -------------------------------------------------------------------------

TEST(DressupScene, HomeShowsAnInterstitialWithTheOverlayAndAnotherWithTheLoad) {
    Dressup game;
    const std::uint64_t click = game.tap("homebtn");
    // The click's own frame holds the sound and nothing else; no advert and no load comes with it.
    EXPECT_EQ(game.rec.inFrame(click), std::vector<std::string>{"sound clicksnd play"});
    engine::GameObject& overlay = game.get("dressupscene").child(1);
    // The overlay comes 1.2 seconds after the click, 72 frames. Frame 71 is checked as well, so
    // one that shows too early fails.
    game.untilFrame(click + 71);
    EXPECT_FALSE(overlay.activeSelf());
    game.frame();
    EXPECT_TRUE(overlay.activeSelf());
    EXPECT_EQ(game.rec.inFrame(click + 72), std::vector<std::string>{"ads Show_Interstatial"});
    EXPECT_TRUE(game.get("homebtn").get<engine::Button>().enabled);
    // The bar takes 201 frames to fill and is seen full one frame later, hence 202. A click in
    // frame 100 shows the overlay in frame 172 and loads in frame 374.
    const std::uint64_t loadAt = click + 72 + 202;
    game.untilFrame(loadAt - 1);
    EXPECT_EQ(game.rec.count("scene-request", "SelectionScene"), 0u);
    game.frame();
    // The order within the frame counts too: the advert is asked for before the scene is.
    EXPECT_EQ(
        game.rec.inFrame(loadAt),
        (std::vector<std::string>{"ads Show_Interstatial", "scene-request SelectionScene", "scene SelectionScene"}));
    EXPECT_EQ(game.rec.count("ads", "Show_Interstatial"), 2u);
}

TEST(DressupScene, HomeTwiceStartsTwoLeavingSequences) {
    Dressup game;
    const std::uint64_t first = game.tap("homebtn");
    game.frames(10);
    const std::uint64_t second = game.tap("homebtn");
    // Far enough for the second sequence's first advert, yet before the first sequence loads the
    // selection at first + 274, so just two adverts are expected, one from each tap.
    game.untilFrame(second + 72);
    auto ads = game.rec.of("ads", "Show_Interstatial");
    ASSERT_EQ(ads.size(), 2u);
    EXPECT_EQ(ads[0].frame, first + 72);
    EXPECT_EQ(ads[1].frame, second + 72);
}

TEST(DressupScene, TheBackKeyShowsAnInterstitialAndLeavesForTheSelection) {
    Dressup game;
    // The key is handled in the next frame, and that one frame holds the advert, the request and
    // the new scene: no overlay and no waiting, unlike the home button.
    const std::uint64_t at = game.now() + 1;
    game.back(1);
    EXPECT_EQ(game.rec.inFrame(at), (std::vector<std::string>{"ads Show_Interstatial", "scene-request SelectionScene",
                                                              "scene SelectionScene"}));
}

// --- content the game does not ship -----------------------------------------------

// The scene script's fields in the scene file.
nlohmann::json& scriptFields(nlohmann::json& scene) {
    // Returns a reference into the scene's own JSON, so what a caller erases is gone from the
    // scene that gets written. The script is taken to be the first behaviour of dressupscene,
    // directly under Canvas; if that object is not found there, the throw stops the test.
    for (nlohmann::json& root : scene["objects"])
        if (root["name"] == "Canvas")
            for (nlohmann::json& child : root["children"])
                if (child["name"] == "dressupscene") return child["behaviours"][0]["fields"];
    throw std::logic_error("no dressupscene in the scene file");
}

TEST(DressupScene, AShortDressListIsSaidAtTheStartAndItsDressesAreStillChosen) {
    const testing::FixtureContent content;
    // The copy must be changed before the game below is started from it, as the list's length is
    // checked at the start.
    content.editScene("DressupScene", [](nlohmann::json& scene) {
        nlohmann::json& list = scriptFields(scene)["DressChar"];
        list.erase(list.begin() + 5, list.end());  // dress1 to dress5
    });
    Dressup game(content.options("none"));
    ASSERT_EQ(game.errors().size(), 1u);
    // Said at the start, before any choice has been made.
    EXPECT_EQ(game.errors()[0].name, "DressupScene: DressChar holds 5 dresses, a dress choice takes off 12");
    // Four of five entries is still in range, so the choice goes through although the list is
    // shorter than the twelve a choice takes off.
    game.send("d_btn1", 4);
    EXPECT_EQ(game.activeDresses(), std::vector<std::string>{"dress4"});
    // Entry 6 is past the five that are left: a second error line, and dress4 stays on.
    game.send("d_btn1", 6);
    EXPECT_EQ(game.errors().size(), 2u);
    EXPECT_EQ(game.activeDresses(), std::vector<std::string>{"dress4"});
}

TEST(DressupScene, AButtonBoundOutsideItsListIsOneErrorLineAndTheSceneGoesOn) {
    const testing::FixtureContent content;
    content.editScene("DressupScene", [](nlohmann::json& scene) {
        nlohmann::json& list = scriptFields(scene)["purseChar"];
        // Leaves indexes 0 to 3, so the buttons that pass 4 and 5 now point past the end.
        list.erase(list.begin() + 4, list.end());  // the grid's buttons still pass 0 to 5
    });
    Dressup game(content.options("none"), {"p_choice6"});  // the last purse's reward lock: unlocked
    game.open("pursebtn");
    game.tapBound("P_btn1", 5);
    ASSERT_EQ(game.errors().size(), 1u);
    // The refused choice must not show the purse's picture either; it is still hidden.
    EXPECT_EQ(game.world().find("char_purse"), nullptr);
    // Index 3 is the last one left, the nearest choice that must still work, and it adds no error
    // line.
    game.tapBound("P_btn1", 3);
    EXPECT_NE(game.world().find("char_purse"), nullptr);
    EXPECT_EQ(game.errors().size(), 1u);
}

}  // namespace
}  // namespace game
