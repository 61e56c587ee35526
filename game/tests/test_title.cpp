// The title scene with the common scene behaviour, the
// music and the exit prompt, on the real MainScene.json.

#include <gtest/gtest.h>

#include "core/music_and_exit.h"
#include "engine/components.h"
#include "game/store_links.h"
#include "harness.h"

namespace game {
namespace {

using testing::Game;
using testing::near;

constexpr const char* kListing = "https://apps.store.example/store/apps/details?id=com.glowkids.salon";
constexpr const char* kPublisher = "https://apps.store.example/store/apps/developer?id=Glow%20Kids%20Studio";

engine::GameObject& overlayOf(Game& game, std::string_view script) { return game.get(script).child(1); }

TEST(TitleScene, StartSequenceOpening) {
    Game game;
    ASSERT_TRUE(game.start("MainScene"));
    game.world().camera().aspect = 1.0f;
    engine::GameObject& text = game.get("text");
    const engine::Vec3 authored = text.transform().localPosition();

    game.frame();  // frame 1, t = 0: step 1
    EXPECT_EQ(game.rec.inFrame(1),
              (std::vector<std::string>{"ads ShowBanner TopLeft", "sound bg_snd play", "particles title_p play",
                                        "particles rate_p play", "particles more_p play", "particles play_p play",
                                        "particles bg_p play"}));
    EXPECT_FLOAT_EQ(game.world().camera().aspect, 0.6666667f);
    EXPECT_EQ(game.rec.count("store", "load", "0"), 1u);
    EXPECT_EQ(game.load(), 0);
    EXPECT_FALSE(overlayOf(game, "mainscene").activeSelf());
    EXPECT_TRUE(near(text.transform().localPosition(), authored));

    // Step 2 at 1 s (frame 61): the welcome line, the caption slides in.
    game.untilFrame(60);
    EXPECT_EQ(game.rec.count("sound", "wlcm_snd"), 0u);
    game.frame();
    EXPECT_EQ(game.rec.firstFrame("sound", "wlcm_snd", "play"), 61u);
    game.untilFrame(122);  // the tween ran its second
    EXPECT_TRUE(near(text.transform().localPosition(), {0, 0, 0}));

    // Step 3 at 4 s (frame 241): the caption slides out to (9.37, 0.63, 0).
    game.untilFrame(241);
    EXPECT_TRUE(near(text.transform().localPosition(), {0, 0, 0}));
    game.frame();
    EXPECT_GT(text.transform().localPosition().x, 0.0f);
    game.untilFrame(302);
    EXPECT_TRUE(near(text.transform().localPosition(), {9.37f, 0.63f, 0}));
    EXPECT_EQ(game.rec.count("sound", "wlcm_snd"), 1u);
    EXPECT_EQ(game.rec.count("scene-request"), 1u);  // only the first load
}

TEST(TitleScene, ButtonsRockTheTitleShakesTheEyeBlinks) {
    Game game;
    ASSERT_TRUE(game.start("MainScene"));
    engine::GameObject& eye = game.get("eye");
    engine::GameObject& title = game.get("title");
    game.frame();
    EXPECT_FALSE(eye.activeSelf());  // eyework: closed at once
    for (const char* b : {"playbtn", "ratebtn", "morebtn"})
        EXPECT_EQ(game.world().tweens().activeCountOf(game.get(b)), 1u) << b;
    EXPECT_EQ(game.world().tweens().activeCountOf(title), 1u);

    // Rotating to -20 at 50 degrees a second, linear: 0.4 s a leg.
    game.untilFrame(13);  // 0.2 s
    EXPECT_NEAR(game.get("playbtn").transform().localEulerAngles().z, -10.0f, 0.01f);
    game.untilFrame(25);  // 0.4 s: the end of the first leg
    EXPECT_NEAR(game.get("ratebtn").transform().localEulerAngles().z, -20.0f, 0.01f);
    game.untilFrame(36);
    EXPECT_FALSE(eye.activeSelf());
    game.frame();  // 37: t = 0.6, half way back; the eye opens
    EXPECT_NEAR(game.get("morebtn").transform().localEulerAngles().z, -10.0f, 0.01f);
    EXPECT_TRUE(eye.activeSelf());

    // The eye: closed 0.6 s, open 0.6 s, for ever.
    game.untilFrame(72);
    EXPECT_TRUE(eye.activeSelf());
    game.frame();  // 73: t = 1.2, eyework started again by name
    EXPECT_FALSE(eye.activeSelf());
    game.untilFrame(109);
    EXPECT_TRUE(eye.activeSelf());
    // The title shakes within its amount.
    const engine::Vec3 r = title.transform().localEulerAngles();
    EXPECT_LE(std::fabs(r.z), 1.0f + 1e-4f);
}

TEST(TitleScene, PlayShowsTheOverlayAfterTwoSecondsAndLoadsTheSelectionWhenTheBarIsFull) {
    Game game;
    ASSERT_TRUE(game.start("MainScene"));
    game.frames(30);
    const std::uint64_t click = game.tap("playbtn");
    EXPECT_EQ(game.rec.firstFrame("sound", "clicksnd", "play"), click);
    engine::GameObject& overlay = overlayOf(game, "mainscene");
    engine::Image& bar = overlay.child(1).get<engine::Image>();

    game.untilFrame(click + 119);
    EXPECT_FALSE(overlay.activeSelf());
    EXPECT_EQ(game.rec.count("sound", "scmp"), 0u);
    game.frame();  // playwork: 2 s after the click
    const std::uint64_t shown = click + 120;
    EXPECT_TRUE(overlay.activeSelf());
    EXPECT_EQ(game.rec.firstFrame("sound", "scmp", "play"), shown);

    // The bar starts the next frame and fills 0.005 a frame: full at its 201st frame.
    game.untilFrame(shown + 200);
    EXPECT_LT(bar.fillAmount(), 1.0f);
    EXPECT_EQ(game.load(), 0);
    game.frame();
    EXPECT_EQ(bar.fillAmount(), 1.0f);
    EXPECT_EQ(game.load(), 1);
    EXPECT_EQ(game.rec.count("scene-request", "SelectionScene"), 0u);
    // The title's per-frame check runs before the bar's in a frame: it sees
    // the flag the next frame, writes 0 and loads, without an interstitial
    // (the bar, still full, writes 1 again before the load takes effect).
    game.frame();
    EXPECT_EQ(game.rec.firstFrame("scene-request", "SelectionScene"), shown + 202);
    EXPECT_EQ(game.rec.inFrame(shown + 202, true),
              (std::vector<std::string>{"store load 0", "scene-request SelectionScene", "store load 1",
                                        "scene SelectionScene"}));
    EXPECT_EQ(game.rec.count("ads", "Show_Interstatial"), 0u);
    EXPECT_EQ(game.world().sceneName(), "SelectionScene");
}

TEST(TitleScene, ASecondPressStartsASecondPlayworkAndPlaysTheChimeTwice) {
    Game game;
    ASSERT_TRUE(game.start("MainScene"));
    game.frame();
    const std::uint64_t first = game.tap("playbtn");
    game.frames(28);
    const std::uint64_t second = game.tap("playbtn");  // during the intro and the first wait
    game.untilFrame(second + 121);
    auto chimes = game.rec.of("sound", "scmp", "play");
    ASSERT_EQ(chimes.size(), 2u);
    EXPECT_EQ(chimes[0].frame, first + 120);
    EXPECT_EQ(chimes[1].frame, second + 120);
    // The overlay showed from the first; the load still comes 202 frames after it.
    game.untilFrame(first + 120 + 202);
    EXPECT_EQ(game.rec.firstFrame("scene-request", "SelectionScene"), first + 120 + 202);
}

TEST(TitleScene, RateAndMoreOpenTheStorePagesAndStayOnTheTitle) {
    Game game;
    ASSERT_TRUE(game.start("MainScene"));
    game.frame();
    const std::uint64_t rate = game.tap("ratebtn");
    EXPECT_EQ(game.rec.inFrame(rate),
              (std::vector<std::string>{"sound clicksnd play", "log rate info", std::string("url ") + kListing}));
    const std::uint64_t more = game.tap("morebtn");
    EXPECT_EQ(game.rec.inFrame(more),
              (std::vector<std::string>{"sound clicksnd play", std::string("url ") + kPublisher}));
    game.frames(400);
    EXPECT_EQ(game.world().sceneName(), "MainScene");
    EXPECT_EQ(game.rec.count("scene-request"), 1u);
    EXPECT_EQ(game.world().app().openedUrls(), (std::vector<std::string>{kListing, kPublisher}));
}

TEST(TitleScene, WithoutStoreSettingsRateLogsAnErrorAndOpensNothing) {
    Game game;
    ASSERT_TRUE(game.start("MainScene"));
    game.frame();
    game.get("ads").removeBehaviour<StoreLinks>();
    game.frame();
    const std::uint64_t rate = game.tap("ratebtn");
    EXPECT_EQ(
        game.rec.inFrame(rate),
        (std::vector<std::string>{"sound clicksnd play", "log rate info",
                                  "log no StoreLinks settings in the game: the store page cannot be opened error"}));
    EXPECT_EQ(game.rec.count("url"), 0u);
}

bool titleButtonsEnabled(Game& game, bool enabled) {
    for (const char* b : {"playbtn", "ratebtn", "morebtn"})
        if (game.get(b).get<engine::Button>().enabled != enabled) return false;
    return true;
}

TEST(ExitPrompt, TheBackKeyOpensThePromptAndDisablesTheTitleButtons) {
    Game game;
    ASSERT_TRUE(game.start("MainScene"));
    game.frames(10);
    EXPECT_EQ(game.world().find("exitpanel"), nullptr);  // hidden as authored
    game.back(3);
    engine::GameObject& panel = game.get("exitpanel");
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_TRUE(titleButtonsEnabled(game, false));
    // Released: nothing changes; the title does not leave (no back-key test there).
    game.frames(30);
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_TRUE(titleButtonsEnabled(game, false));
    EXPECT_EQ(game.rec.count("scene-request"), 1u);
    // A disabled play button does not react.
    game.tap("playbtn");
    EXPECT_EQ(game.rec.count("sound", "clicksnd"), 0u);
}

struct ExitChoice {
    int arg;
    std::vector<std::string> events;  // in the frame of the tap
    bool promptOpenAfter;
};

TEST(ExitPrompt, EachChoice) {
    const std::vector<ExitChoice> table = {
        {1, {"log rate info", std::string("url ") + kListing}, true},
        {2, {"log no info", "quit "}, true},
        {3, {"log nthng info"}, false},
        {4, {"log more info", std::string("url ") + kPublisher}, true},
    };
    for (const ExitChoice& choice : table) {
        SCOPED_TRACE("exit_btns(" + std::to_string(choice.arg) + ")");
        Game game;
        ASSERT_TRUE(game.start("MainScene"));
        game.frame();
        game.back(1);
        const std::uint64_t at = game.tapBound("exit_btns", choice.arg);
        EXPECT_EQ(game.rec.inFrame(at), choice.events);
        EXPECT_EQ(game.get("exitprompt").getBehaviour<exit_script>().exit->activeSelf(), choice.promptOpenAfter);
        EXPECT_TRUE(titleButtonsEnabled(game, !choice.promptOpenAfter));
    }
}

TEST(ExitPrompt, OtherArgumentsDoNothing) {
    Game game;
    ASSERT_TRUE(game.start("MainScene"));
    game.frame();
    game.back(1);
    game.rec.clear();
    auto& prompt = game.get("exitprompt").getBehaviour<exit_script>();
    prompt.exit_btns(0);
    prompt.exit_btns(5);
    prompt.exit_btns(-1);
    EXPECT_TRUE(game.rec.events.empty());
    EXPECT_TRUE(prompt.exit->activeSelf());
}

TEST(ExitPrompt, APlayworkAlreadyUnderWayStillLeavesWithThePromptOpen) {
    Game game;
    ASSERT_TRUE(game.start("MainScene"));
    game.frame();
    const std::uint64_t click = game.tap("playbtn");
    game.back(1);
    game.untilFrame(click + 120 + 202);
    EXPECT_EQ(game.rec.count("scene-request", "SelectionScene"), 1u);
}

TEST(Music, StartedOnceNotRestartedOnReturnAndNeverASecondCopy) {
    Game game;
    ASSERT_TRUE(game.start("MainScene"));
    game.frame();
    engine::GameObject* music = game.world().find("bg_snd");
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(music->keptAcrossLoads());
    EXPECT_TRUE(music->get<engine::AudioSource>().isPlaying());
    engine::GameObject* ads = game.world().find("ads");

    // To the selection and back with the back key.
    game.world().loadScene("SelectionScene");
    game.frames(5);
    ASSERT_EQ(game.world().sceneName(), "SelectionScene");
    EXPECT_EQ(game.world().find("bg_snd"), music);
    game.back(1);
    game.frames(3);
    ASSERT_EQ(game.world().sceneName(), "MainScene");
    EXPECT_EQ(game.rec.count("scene", "MainScene"), 2u);
    EXPECT_EQ(game.rec.count("ads", "ShowBanner"), 3u);  // the title's start ran again

    EXPECT_EQ(game.rec.count("sound", "bg_snd"), 1u);  // not restarted
    EXPECT_EQ(testing::countObjects(game.world(), "bg_snd"), 1);
    EXPECT_EQ(testing::countObjects(game.world(), "ads"), 1);
    EXPECT_EQ(game.world().find("bg_snd"), music);
    EXPECT_EQ(game.world().find("ads"), ads);
    EXPECT_TRUE(music->get<engine::AudioSource>().isPlaying());
    // And again: still one.
    game.world().loadScene("MainScene");
    game.frames(3);
    EXPECT_EQ(testing::countObjects(game.world(), "bg_snd"), 1);
    EXPECT_EQ(testing::countObjects(game.world(), "ads"), 1);
}

TEST(Music, MusicThatIsNotPlayingIsStartedByTheTitle) {
    Game game;
    ASSERT_TRUE(game.start("MainScene"));
    game.frame();
    engine::AudioSource& music = game.get("bg_snd").get<engine::AudioSource>();
    music.stop();
    game.world().loadScene("MainScene");
    game.frames(2);
    EXPECT_EQ(game.rec.count("sound", "bg_snd", "play"), 2u);
    EXPECT_TRUE(music.isPlaying());
}

}  // namespace
}  // namespace game
