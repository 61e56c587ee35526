// The spa on the real scene file, in-process: what the playthrough does not
// pin down. Tools are handled with the pointer, as a child would; a station
// that a test does not play is opened by the scene script's own signal.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/components.h"
#include "engine/world.h"
#include "fixture_content.h"
#include "game/effects.h"
#include "game/game_manager.h"
#include "harness.h"
#include "spa/drag.h"
#include "spa/sensors.h"
#include "spa/spa_scene.h"

namespace game {
namespace {

using engine::Vec3;

// The five wet drops the shower wets and the drying fades, in order.
constexpr std::string_view kFiveWetDrops[] = {"drp1", "drp2", "drp3", "drp4", "drp5"};

// The object of that name anywhere in a scene file's tree, or null.
nlohmann::json* objectNamed(nlohmann::json& objects, const std::string& name) {
    for (nlohmann::json& o : objects) {
        if (o.value("name", "") == name) return &o;
        if (o.contains("children"))
            if (nlohmann::json* found = objectNamed(o["children"], name)) return found;
    }
    return nullptr;
}

class Spa : public ::testing::Test {
protected:
    explicit Spa(apps::SessionOptions options = testing::testOptions()) : game(std::move(options)) {}
    void SetUp() override {
        ASSERT_TRUE(game.start("SpaScene"));
        game.frame();
    }

    engine::World& world() { return game.world(); }
    GameManager& gm() { return GameManager::Instance(); }
    spa::SpaScene& scene() { return game.get("spascene").getBehaviour<spa::SpaScene>(); }
    Vec3 at(std::string_view name) { return game.get(name).transform().position(); }
    float alpha(std::string_view name) { return spriteAlpha(game.get(name)); }

    // The pointer, on world points.
    void pointer(bool down, Vec3 point) {
        point_ = point;
        world().input().setPointer(down, world().camera().worldToScreenPoint(point));
        game.frame();
    }
    void press(Vec3 point) { pointer(true, point); }
    void press(std::string_view name) { press(at(name)); }
    void dragTo(Vec3 point) { pointer(true, point); }
    void release() { pointer(false, point_); }

    // What the closing sequence of the lather does 3 s after move2: the
    // water marks go (so "drp1" to "drp5" are the wet drops), the bubbles
    // become solid and the shower opens.
    void openTheShower() {
        scene().move2();
        game.frames(181);
    }

    // Rubs every bubble twice with the held hand, going off to a spot with
    // no bubble (the conditioner's) in between.
    void latherEverything() {
        const Vec3 off = at("Conditioner");
        for (int pass = 0; pass < 2; ++pass)
            for (int i = 1; i <= 35; ++i) {
                dragTo(at("buble" + std::to_string(i)));
                dragTo(off);
            }
    }

    testing::Game game;

private:
    Vec3 point_{};
};

// --- water --------------------------------------------------------------------------------

TEST_F(Spa, AWaterMarkIsFullOnItsSecondSprayAndCountsOnce) {
    const Vec3 away = at("colorbtn");  // no mark under the bottle there
    const Vec3 home = at("waterbotle");
    press("waterbotle");
    std::vector<float> seen;
    for (int visit = 0; visit < 3; ++visit) {
        dragTo(at("drp1"));
        seen.push_back(alpha("drp1"));
        dragTo(away);
    }
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f, 1.0f}));
    EXPECT_FALSE(game.get("drp1").get<engine::BoxCollider>().enabled);
    // Marks under the bottle's edge filled too; each full mark counted once.
    int full = 0;
    for (int i = 1; i <= 18; ++i) full += alpha("drp" + std::to_string(i)) >= 1.0f ? 1 : 0;
    EXPECT_GE(full, 1);
    EXPECT_EQ(gm().waterdrops, full);
    EXPECT_EQ(game.rec.count("log", "maskingggg11111"), static_cast<size_t>(full));
    EXPECT_EQ(game.rec.count("sound", "Spray_snd", "play"), static_cast<size_t>(full));
    release();
    EXPECT_EQ(at("waterbotle").x, home.x);  // back where it was picked up
    EXPECT_EQ(at("waterbotle").y, home.y);
}

// --- lather -----------------------------------------------------------------------------------

struct LatherCase {
    float shampooAlpha;  // of the three dollops before the hand starts
    bool closes;
};

class SpaLather : public Spa, public ::testing::WithParamInterface<LatherCase> {};

TEST_P(SpaLather, TheStationClosesOnlyWithThePouredShampooGone) {
    for (const char* dollop : {"shampo1", "shampo2", "shampo3"})
        game.get(dollop).get<engine::SpriteRenderer>().color.a = GetParam().shampooAlpha;
    game.get("hand").transform().setPosition({-1.6f, 2.7f, 0.0f});
    game.frame();
    press("hand");
    latherEverything();
    EXPECT_EQ(gm().buble, 35);
    EXPECT_EQ(game.rec.count("log", "funchck") == 1, GetParam().closes);
    EXPECT_EQ(game.get("hand").findBehaviour<spa::Drag>() == nullptr, GetParam().closes);
    EXPECT_EQ(!game.get("hand").get<engine::BoxCollider>().enabled, GetParam().closes);
    // Every contact took 0.5 off each dollop.
    const size_t contacts = game.rec.count("log", "working well");
    EXPECT_FLOAT_EQ(alpha("shampo2"), GetParam().shampooAlpha - 0.5f * static_cast<float>(contacts));
}

INSTANTIATE_TEST_SUITE_P(Shampoo, SpaLather,
                         ::testing::Values(LatherCase{1.0f, true},      // gone after two contacts
                                           LatherCase{100.0f, false}),  // still there at the 35th bubble
                         [](const auto& info) { return info.param.closes ? "Gone" : "StillThere"; });

// The count is compared for equality: a bubble past the 35th does not close
// the station either, even with the poured shampoo gone by then.
TEST_F(Spa, ABubblePastThe35thDoesNotCloseTheLather) {
    for (const char* dollop : {"shampo1", "shampo2", "shampo3"})
        game.get(dollop).get<engine::SpriteRenderer>().color.a = 100.0f;
    game.get("hand").transform().setPosition({-1.6f, 2.7f, 0.0f});
    game.frame();
    press("hand");
    latherEverything();
    ASSERT_EQ(gm().buble, 35);
    for (const char* dollop : {"shampo1", "shampo2", "shampo3"})
        game.get(dollop).get<engine::SpriteRenderer>().color.a = 0.0f;
    // A 36th bubble: the first one, taking contacts again from transparent.
    game.get("buble1").get<engine::BoxCollider>().enabled = true;
    game.get("buble1").get<engine::SpriteRenderer>().color.a = 0.0f;
    for (int contact = 0; contact < 2; ++contact) {
        dragTo(at("buble1"));
        dragTo(at("Conditioner"));
    }
    EXPECT_EQ(gm().buble, 36);
    EXPECT_EQ(game.rec.count("log", "funchck"), 0u);
    EXPECT_NE(game.get("hand").findBehaviour<spa::Drag>(), nullptr);
    EXPECT_TRUE(game.get("hand").get<engine::BoxCollider>().enabled);
}

// --- shower -----------------------------------------------------------------------------------

// Held still at one spot inside its limits, with the other bubbles already
// rinsed, the shower rinses a lathered bubble in about a second: 20 hits of
// 0.05, each also wetting the five drops by 0.05. The spots: the particles
// leave the head at (-0.62, +1.2) from the grip and fly down and to the left
// (205 degrees, 15 either side), so the head is held up and to the right of
// the bubble, or against the shower's left limit for the left of the head.
struct RinseCase {
    const char* bubble;
    Vec3 grip;  // where the pointer holds the shower (pressed at its grip)
};

class SpaRinse : public Spa, public ::testing::WithParamInterface<RinseCase> {};

TEST_P(SpaRinse, HeldOverABubbleTheShowerRinsesItInAboutASecond) {
    openTheShower();
    for (int i = 1; i <= 35; ++i) {
        const std::string name = "buble" + std::to_string(i);
        game.get(name).get<engine::BoxCollider>().enabled = name == GetParam().bubble;
    }
    game.get(GetParam().bubble).get<engine::SpriteRenderer>().color.a = 1.0f;
    press("shower");
    dragTo(GetParam().grip);
    game.rec.clear();
    int frames = 0;
    while (frames < 120 && gm().buble_remove == 0) {
        dragTo(GetParam().grip);
        ++frames;
    }
    EXPECT_EQ(gm().buble_remove, 1);
    EXPECT_LE(frames, 66) << "about a second";
    EXPECT_EQ(game.rec.count("log", "bubblllll"), 20u);
    EXPECT_LE(alpha(GetParam().bubble), 0.0f);
    EXPECT_GT(alpha(GetParam().bubble), -0.05f);
    for (std::string_view drop : kFiveWetDrops) EXPECT_FLOAT_EQ(alpha(drop), 20 * 0.05f) << drop;
    // A rinsed bubble gets no more hits.
    game.rec.clear();
    for (int i = 0; i < 30; ++i) dragTo(GetParam().grip);
    EXPECT_EQ(game.rec.count("log", "bubblllll"), 0u);
    EXPECT_EQ(gm().buble_remove, 1);
}

INSTANTIATE_TEST_SUITE_P(Spots, SpaRinse,
                         ::testing::Values(RinseCase{"buble1", {1.05f, 2.07f, 0}},     // top of the head
                                           RinseCase{"buble8", {2.85f, 1.59f, 0}},     // top right
                                           RinseCase{"buble16", {0.42f, 1.09f, 0}},    // far left
                                           RinseCase{"buble28", {0.42f, -1.08f, 0}},   // left, low
                                           RinseCase{"buble29", {3.3f, -1.56f, 0}},    // right, low
                                           RinseCase{"buble35", {2.15f, -3.01f, 0}}),  // the lowest
                         [](const auto& info) { return std::string(info.param.bubble); });

TEST_F(Spa, OtherParticleHitsOnlyWriteTheirLine) {
    openTheShower();
    spa::showerparticlecollision& sensor = game.get("shower_particl").getBehaviour<spa::showerparticlecollision>();
    game.rec.clear();
    sensor.onParticleCollision(game.get("girl"));
    EXPECT_EQ(game.rec.inFrame(world().frame()), std::vector<std::string>{"log showewrchk22 info"});
    EXPECT_EQ(alpha("drp1"), 0.0f);
}

// --- limits -----------------------------------------------------------------------------------

struct LimitCase {
    const char* tool;
    Vec3 to;        // where the pointer drags it (pressed at its position)
    Vec3 expected;  // its local position after that drag frame
};

class SpaLimits : public Spa, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(SpaLimits, TheShowerAndTheDryerStayInsideTheirLimits) {
    const LimitCase& c = GetParam();
    game.get(c.tool).get<engine::BoxCollider>().enabled = true;
    game.frame();
    press(c.tool);
    dragTo(c.to);
    const Vec3 local = game.get(c.tool).transform().localPosition();
    EXPECT_NEAR(local.x, c.expected.x, 1e-4f);
    EXPECT_NEAR(local.y, c.expected.y, 1e-4f);
    EXPECT_EQ(local.z, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Positions, SpaLimits,
    ::testing::Values(LimitCase{"shower", {1.5f, 0.5f, 0}, {1.5f, 0.5f, 0}},        // inside: as dragged
                      LimitCase{"shower", {0.40f, 0.5f, 0}, {0.42f, 0.5f, 0}},      // left of 0.41: to 0.42
                      LimitCase{"shower", {0.415f, 0.5f, 0}, {0.415f, 0.5f, 0}},    // between 0.41 and 0.42: stays
                      LimitCase{"shower", {1.5f, 2.065f, 0}, {1.5f, 2.07f, 0}},     // from 2.06 up: lifted to 2.07
                      LimitCase{"shower", {1.5f, 3.0f, 0}, {1.5f, 2.07f, 0}},       // above: down to 2.07
                      LimitCase{"shower", {1.5f, 2.05f, 0}, {1.5f, 2.05f, 0}},      // just below 2.06: stays
                      LimitCase{"shower", {-2.0f, 4.0f, 0}, {0.42f, 2.07f, 0}},     // both at once
                      LimitCase{"dryer", {2.5f, -1.0f, 0}, {2.5f, -1.0f, 0}},       // inside
                      LimitCase{"dryer", {1.97f, -1.0f, 0}, {1.99f, -1.0f, 0}},     // left of 1.98: to 1.99
                      LimitCase{"dryer", {1.985f, -1.0f, 0}, {1.985f, -1.0f, 0}},   // between: stays
                      LimitCase{"dryer", {2.5f, 0.76f, 0}, {2.5f, 0.754734f, 0}},   // above the ceiling
                      LimitCase{"dryer", {2.5f, 0.75f, 0}, {2.5f, 0.75f, 0}},       // under it: stays
                      LimitCase{"dryer", {0.0f, 3.0f, 0}, {1.99f, 0.754734f, 0}}),  // both
    [](const auto& info) { return std::string(info.param.tool) + std::to_string(info.index); });

// Tools by name: a "brush1" ... "brush7" shows itself while it is held; a
// tool with no row only follows the pointer and goes back on release.
TEST(SpaDrag, ABrushShowsItselfWhileHeldAndAToolWithoutARowOnlyFollows) {
    engine::World world;
    world.camera().setScreenSize(720, 1080);
    const auto make = [&world](const char* name, float x) -> engine::GameObject& {
        engine::GameObject& o = world.createObject(name);
        o.transform().setPosition({x, 0.0f, 0.0f});
        o.add<engine::BoxCollider>();
        o.add<engine::SpriteRenderer>().enabled = false;
        o.addBehaviour<spa::Drag>();
        return o;
    };
    engine::GameObject& brush = make("brush3", -1.0f);
    engine::GameObject& stone = make("stone", 1.0f);
    const auto pointer = [&world](bool down, float x, float y) {
        world.input().setPointer(down, world.camera().worldToScreenPoint({x, y, 0.0f}));
        world.runFrame(static_cast<double>(world.frame()) / 60.0);
    };
    world.runFrame(0.0);
    for (engine::GameObject* tool : {&brush, &stone}) {
        const Vec3 home = tool->transform().position();
        pointer(true, home.x, 0.0f);
        pointer(true, home.x + 0.5f, 1.0f);
        EXPECT_NEAR(tool->transform().position().y, 1.0f, 1e-4f) << tool->name();
        EXPECT_EQ(tool->get<engine::SpriteRenderer>().enabled, tool == &brush) << tool->name();
        pointer(false, home.x + 0.5f, 1.0f);
        EXPECT_TRUE(testing::near(tool->transform().position(), home)) << tool->name();
        EXPECT_FALSE(tool->get<engine::SpriteRenderer>().enabled) << tool->name();
    }
}

// --- colour -----------------------------------------------------------------------------------

TEST_F(Spa, TheBrushPaintsNothingUnarmedAndThe201stFrameFinishesTheColour) {
    // Unarmed: the brush, brought onto the hair, paints nothing.
    game.get("bushes").transform().setPosition(at("hair1"));
    game.frame();
    press("bushes");
    for (int i = 0; i < 30; ++i) dragTo(at("hair1"));
    release();
    EXPECT_EQ(alpha("hair1"), 0.0f);
    // The third colour arms it and flies it in (1 s).
    world().sendMessage(game.get("spascene"), "colr_btn1", 2);
    EXPECT_EQ(game.get("hair1").get<engine::SpriteRenderer>().sprite->name, "spa/hair_mint.svg");
    EXPECT_EQ(game.get("bushes").get<engine::SpriteRenderer>().sprite->name, "spa/brush_mint.svg");
    EXPECT_TRUE(game.get("nextbtn").get<engine::Image>().enabled);
    game.frames(61);
    press("bushes");
    const Vec3 onHair = at("hair1");
    for (int i = 0; i < 200; ++i) dragTo(onHair);
    EXPECT_LT(alpha("hair1"), 1.0f);
    EXPECT_FALSE(game.rec.logged("colochk"));
    dragTo(onHair);
    EXPECT_TRUE(game.rec.logged("colochk"));
    EXPECT_GE(alpha("hair1"), 1.0f);
    EXPECT_FALSE(gm().colralpha1);
    EXPECT_EQ(game.get("bushes").findBehaviour<spa::Drag>(), nullptr);
    EXPECT_EQ(game.rec.count("particles", "Spiral_02.1.2 Fairydust", "play"), 1u);
    // It gets no release and leaves to local (5.04, -1.7) in 1 s.
    release();
    game.frames(61);
    const Vec3 local = game.get("bushes").transform().localPosition();
    EXPECT_NEAR(local.x, 5.04f, 1e-4f);
    EXPECT_NEAR(local.y, -1.7f, 1e-4f);
}

TEST_F(Spa, TheColourButtonIsInertUntilFiveSecondsAfterTheDropsFaded) {
    openTheShower();
    for (std::string_view drop : kFiveWetDrops) game.get(drop).get<engine::SpriteRenderer>().color.a = 1.0f;
    gm().waterdropalpha = true;
    const std::uint64_t first = game.now() + 1;
    game.frames(10);  // 0.1 a frame: from 1, the tenth step is the first at or below 0
    const std::uint64_t faded = game.rec.firstFrame("log", "alpha_chkkk");
    EXPECT_EQ(faded, first + 9);
    EXPECT_FALSE(gm().waterdropalpha);
    for (std::string_view drop : kFiveWetDrops) EXPECT_LE(alpha(drop), 0.0f) << drop;
    engine::Button& button = game.get("colorbtn").get<engine::Button>();
    game.untilFrame(faded + 297);
    game.tap("colorbtn");  // its click lands at faded + 299
    EXPECT_FALSE(game.rec.logged("btnchk"));
    EXPECT_FALSE(button.enabled);
    game.frame();  // drywork, 5 s after dry_move
    EXPECT_TRUE(button.enabled);
    EXPECT_EQ(game.rec.of("particles", "Spiral_02.1.2 Fairydust", "play").back().frame, faded + 300);
    game.tap("colorbtn");
    EXPECT_TRUE(game.rec.logged("btnchk"));
}

// The conditioner calls condi_move on every drag frame inside its zone, and
// every call starts one more run of partiwork: three frames, three sparkles
// in a row 5 s later. It stays draggable until the first run locks it.
TEST_F(Spa, EveryConditionerFrameOnTheHairStartsOneMoreRun) {
    game.get("Conditioner").get<engine::BoxCollider>().enabled = true;
    game.frame();
    press("Conditioner");
    const std::uint64_t first = game.now() + 1;
    for (int i = 0; i < 3; ++i) dragTo(at("hair1"));
    release();
    game.untilFrame(first + 302);
    std::vector<std::uint64_t> sparkles;
    for (const auto& e : game.rec.of("particles", "Spiral_02.1.2 Fairydust", "play")) sparkles.push_back(e.frame);
    EXPECT_EQ(sparkles, (std::vector<std::uint64_t>{first + 300, first + 301, first + 302}));
    EXPECT_FALSE(game.get("Conditioner").get<engine::BoxCollider>().enabled);
}

// --- leaving ----------------------------------------------------------------------------------

struct ExitCase {
    const char* name;
    bool backKey;               // else "load" = 1
    size_t interstitialsAfter;  // besides the one of the start
};

class SpaExits : public Spa, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(SpaExits, LeaveForTheSelection) {
    game.frames(30);
    game.rec.clear();
    if (GetParam().backKey)
        game.back(1);
    else {
        world().store().set("load", 1);
        game.frame();
    }
    EXPECT_EQ(world().sceneName(), "SelectionScene");
    EXPECT_EQ(game.rec.count("ads", "Show_Interstatial"), GetParam().interstitialsAfter);
}

INSTANTIATE_TEST_SUITE_P(Ways, SpaExits,
                         ::testing::Values(ExitCase{"BackKeyWithoutAnAdvert", true, 0},
                                           ExitCase{"FullBarWithAnInterstitial", false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// The next button lies over the bottle's place, hidden until a colour is
// chosen: tapping the bottle does not leave the spa.
TEST_F(Spa, TheHiddenNextButtonTakesNoTaps) {
    game.tap("waterbotle");
    game.frames(150);
    EXPECT_EQ(world().sceneName(), "SpaScene");
    EXPECT_EQ(game.rec.count("sound", "clicksnd", "play"), 0u);
}

TEST(SpaRoute, TheSelectionsSpaButtonLeadsHereWithAnInterstitial) {
    testing::Game game;
    ASSERT_TRUE(game.start("SelectionScene"));
    game.frames(10);
    const std::uint64_t click = game.tapBound("spabtn");
    game.untilFrame(click + 120 + 202);
    EXPECT_EQ(game.world().sceneName(), "SpaScene");
    EXPECT_EQ(game.rec.inFrame(click + 322),
              (std::vector<std::string>{"ads Show_Interstatial", "scene-request SpaScene", "scene SpaScene"}));
    game.frame();
    EXPECT_EQ(game.rec.count("ads", "Show_Interstatial"), 2u);      // the spa's own, at its start
    EXPECT_EQ(game.rec.count("ads", "ShowBanner", "TopLeft"), 1u);  // the selection's only
}

// --- the start ----------------------------------------------------------------------------------

// Left set by a visit that ended while the drops were fading, the drying
// flag does not run the fade over the water marks nor open the colour station
// in the next visit.
TEST(SpaStart, ALeftoverDryingFlagDoesNothing) {
    GameManager::Instance().waterdropalpha = true;
    testing::Game game;
    ASSERT_TRUE(game.start("SpaScene"));
    game.frames(400);
    EXPECT_FALSE(game.rec.logged("alpha_chkkk"));
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(spriteAlpha(game.get("drp" + std::to_string(i))), 0.0f);
    EXPECT_FALSE(game.get("colorbtn").get<engine::Button>().enabled);
}

// Every station but the water is closed at the start, whatever a previous
// visit left in the shared state.
TEST(SpaStart, OnlyTheWaterIsOpenAndTheCountersStartAtZero) {
    GameManager& gm = GameManager::Instance();
    gm.waterdrops = gm.buble = gm.buble_remove = 7;
    gm.colralpha1 = gm.wateralpha = true;
    testing::Game game;
    ASSERT_TRUE(game.start("SpaScene"));
    game.frame();
    EXPECT_EQ(gm.waterdrops + gm.buble + gm.buble_remove, 0);
    EXPECT_FALSE(gm.colralpha1 || gm.wateralpha);
    EXPECT_TRUE(game.get("waterbotle").get<engine::BoxCollider>().enabled);
    for (const char* closed : {"Shampoo", "shower", "Conditioner", "dryer"})
        EXPECT_FALSE(game.get(closed).get<engine::BoxCollider>().enabled) << closed;
    EXPECT_FALSE(game.get("colorbtn").get<engine::Button>().enabled);
    EXPECT_TRUE(game.get("waterbotleGlow").get<engine::SpriteRenderer>().enabled);
    EXPECT_FALSE(game.get("ShampooGlow").get<engine::SpriteRenderer>().enabled);
}

// --- faults -----------------------------------------------------------------------------------

// Without the third wet drop, the rinse sensor (at every hit) and the drying
// fade (every frame) each write one error line naming it, and the spa goes
// on: the back key still leaves.
TEST(SpaFaults, AMissingWetDropIsOneLineForEachBehaviour) {
    const testing::FixtureContent content;
    content.editScene("SpaScene", [](nlohmann::json& scene) {
        nlohmann::json& drops = (*objectNamed(scene["objects"], "wetdrops"))["children"];
        drops.erase(drops.begin() + 2);
    });
    testing::Game game(content.options("none"));
    ASSERT_TRUE(game.start("SpaScene"));
    game.frame();
    spa::SpaScene& scene = game.get("spascene").getBehaviour<spa::SpaScene>();
    scene.move2();
    game.frames(181);
    spa::showerparticlecollision& sensor = game.get("shower_particl").getBehaviour<spa::showerparticlecollision>();
    for (int i = 0; i < 5; ++i)
        game.world().guarded(&sensor, engine::CallbackKind::ParticleCollision,
                             [&] { sensor.onParticleCollision(game.get("buble1")); });
    GameManager::Instance().waterdropalpha = true;
    game.frames(100);
    std::vector<std::string> errors;
    for (const auto& e : game.rec.of("log", std::nullopt, "error")) errors.push_back(e.name);
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "error in scene \"SpaScene\": showerparticlecollision on \"shower_particl\", "
                          "onParticleCollision: no active object named \"drp3\"",
                          "error in scene \"SpaScene\": SpaScene on \"spascene\", update: no active object named "
                          "\"drp3\""}));
    game.back(1);
    EXPECT_EQ(game.world().sceneName(), "SelectionScene");
}

TEST_F(Spa, AColourOutsideTheSpriteListsIsOneErrorLineAndChangesNothing) {
    for (int colour : {6, -1}) {
        game.rec.clear();
        world().sendMessage(game.get("spascene"), "colr_btn1", colour);
        const auto errors = game.rec.of("log", std::nullopt, "error");
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].name, "SpaScene: colr_btn1(" + std::to_string(colour) + "): no entry " +
                                      std::to_string(colour) +
                                      " in brushUse (6 entries, 0 to 5); the choice is ignored");
        EXPECT_EQ(game.rec.count("sound", "clicksnd", "play"), 1u);
    }
    game.frames(70);
    EXPECT_FALSE(gm().colralpha1);
    EXPECT_FALSE(game.get("nextbtn").get<engine::Image>().enabled);
    EXPECT_EQ(game.get("hair1").get<engine::SpriteRenderer>().sprite->name, "spa/hair_pink.svg");
    EXPECT_NEAR(game.get("bushes").transform().localPosition().x, 5.04f, 1e-4f);
    game.back(1);
    EXPECT_EQ(world().sceneName(), "SelectionScene");
}

}  // namespace
}  // namespace game
