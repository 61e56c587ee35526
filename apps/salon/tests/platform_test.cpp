// The SDL platform on its own: sound, re-rasterising after a resize, the
// cursor flag, web addresses, quit, --offline.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/components.h"
#include "mixer_library.h"
#include "notices.h"
#include "sdl_audio.h"
#include "support.h"

using namespace testing_support;

namespace {

// Blocks until the shared mixer library has finished loading and hands back its function table.
// Throwing on a failed load makes the calling test fail with the loader's reason, where a null
// table would crash the whole run.
const frontend::MixerFunctions& mixer() {
    const frontend::MixerFunctions* mix = frontend::MixerLibrary::shared()->wait();
    if (mix == nullptr) throw std::runtime_error("no sound library: " + frontend::MixerLibrary::shared()->error());
    return *mix;
}

// Asks the mixer itself, channel by channel, so it counts only sound that has really started.
// SdlAudio::playing() differs: it is also true for a request still waiting for its clip or for the
// device.
int channelsPlaying() {
    int n = 0;
    for (int ch = 0; ch < frontend::SdlAudio::kChannels; ++ch) n += mixer().playing(ch);
    return n;
}

// Polls every 10 ms for about `ms` milliseconds. The last call after the loop catches a condition
// that came true during the final sleep. The time spent inside done() is not counted, so the limit
// is approximate.
bool waitFor(const std::function<bool()>& done, int ms) {
    for (int t = 0; t < ms; t += 10) {
        if (done()) return true;
        SDL_Delay(10);
    }
    return done();
}

}  // namespace

// Goes the whole way from a mouse click to the mixer: the log shows the message reached the probe,
// and playing() shows the source started. The device has to be open before the click, hence the
// single frame first.
TEST(Sound, AClickPlaysTheSourceLoopingUntilStopped) {
    Harness h(shapes());
    ASSERT_TRUE(h.ok());
    auto& audio = dynamic_cast<frontend::SdlAudio&>(h.platform().audio());
    EXPECT_FALSE(audio.deviceOpen()) << "the device opens once the first frame has been shown";
    EXPECT_TRUE(audio.available());
    h.frames(1);
    ASSERT_TRUE(audio.deviceOpen()) << "the dummy audio driver should open";
    engine::GameObject& probe = *h.world().find("probe");
    h.mouse(true, 200, 267);
    h.mouse(false, 200, 267);
    h.frames(2);
    ASSERT_TRUE(h.log().contains("probe playButton"));
    EXPECT_TRUE(h.platform().audio().playing(probe));
    // The clip is a quarter of a second; it loops.
    SDL_Delay(600);
    // The 600 ms just slept are more than two lengths of the 0.25 s clip, so a single pass would
    // be over by now and only a looping sound can still be playing.
    h.frames(1);
    EXPECT_TRUE(h.platform().audio().playing(probe));
    h.world().sendMessage(probe, "stopSound");
    EXPECT_FALSE(h.platform().audio().playing(probe));
}

// Uses one source twice, first without the loop, then looping, because only a sound that never
// ends by itself can prove that a restart and a destruction act on its channel.
TEST(Sound, OnceThroughThenSilentAndDestroyedObjectsStop) {
    Harness h(shapes());
    ASSERT_TRUE(h.ok());
    h.frames(1);
    engine::GameObject& probe = *h.world().find("probe");
    auto& source = probe.get<engine::AudioSource>();
    source.loop = false;
    source.play();
    EXPECT_TRUE(h.platform().audio().playing(probe));
    // The mixer plays in real time, so the end is waited for. The 3 seconds are a generous
    // ceiling, and the wait returns as soon as the clip is over.
    EXPECT_TRUE(waitFor([&] { return !h.platform().audio().playing(probe); }, 3000)) << "a 0.25 s clip should end";
    source.loop = true;
    source.play();
    EXPECT_TRUE(h.platform().audio().playing(probe));
    // Playing again restarts: still one channel for the object.
    source.play();
    // The count covers every channel, so a restart that left the first voice running would show up
    // here as 2.
    EXPECT_EQ(channelsPlaying(), 1);
    h.world().destroy(probe);
    // The silence is checked after a frame has run, so this test does not promise that destroy()
    // stops the channel by itself.
    h.frames(1);
    EXPECT_EQ(channelsPlaying(), 0) << "a destroyed object's sound goes on";
}

// Forces the device to fail by naming a driver SDL does not have. The failure must give one
// notice, and later calls must be harmless and add no more.
TEST(Sound, WithoutAnAudioDeviceTheGameRunsSilentAndSaysSoOnce) {
    const char* before = std::getenv("SDL_AUDIODRIVER");
    // Copied into a string because the pointer from getenv() may no longer be valid once setenv()
    // changes the variable.
    const std::string saved = before != nullptr ? before : "";
    ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
    {
        // The inner scope destroys the audio object before SDL_Quit() takes SDL away from under
        // it. The other tests that call SDL_Init() themselves are built the same way.
        frontend::NoticeBoard notices;
        frontend::SdlAudio audio(notices);
        EXPECT_FALSE(audio.open());
        EXPECT_FALSE(audio.available());
        const auto said = notices.take();
        ASSERT_EQ(said.size(), 1u);
        // rfind with position 0 matches only at the start, so this is a prefix test. What follows
        // the prefix is left open.
        EXPECT_EQ(said[0].message.rfind("no audio device: the game runs silent", 0), 0u) << said[0].message;
        engine::World w;
        engine::GameObject& o = w.createObject("x");
        engine::SoundAsset clip{"beep.wav", fixtureContent() / "sounds" / "beep.wav", 0.25};
        audio.play(o, clip, true, 1.0f);
        EXPECT_FALSE(audio.playing(o));
        audio.update();
        EXPECT_TRUE(notices.take().empty());
    }
    // The driver variable is put back after SDL is down, ready for the next test's start. If it
    // was unset or empty before, it becomes "dummy", so later tests do not need real sound
    // hardware.
    SDL_Quit();
    ::setenv("SDL_AUDIODRIVER", saved.empty() ? "dummy" : saved.c_str(), 1);
}

namespace {

// A WAV of `seconds` of a quiet tone, 22050 Hz mono, 16 bits.
void writeWav(const std::filesystem::path& file, double seconds) {
    // For example, 8 seconds give 176,400 samples, which is 352,800 bytes of sound and 352,844
    // bytes with the 44-byte header.
    const auto samples = static_cast<std::uint32_t>(seconds * 22050);
    std::ofstream out(file, std::ios::binary);
    // Both helpers write a number's bytes as they lie in memory. RIFF is little-endian, so the
    // file is valid when the host is too.
    const auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus two bytes a sample.
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    // Format 1 is plain PCM, and the next field is the one channel.
    u16(1);
    u16(1);
    u32(22050);
    // Bytes a second: 22,050 samples of 2 bytes. This and the block size of 2 have to agree with
    // the rate, the channel count and the 16 bits.
    u32(44100);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    // A step of 0.1 radian a sample is a tone of about 351 Hz, and 800 of a possible 32,767 keeps
    // it quiet. The value is made signed first, so that negative samples keep their bit pattern
    // when written as unsigned.
    for (std::uint32_t i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(800 * std::sin(i * 0.1))));
}

}  // namespace

// Two objects ask for the same large clip, and one is destroyed before it arrives. One channel
// must start, and a request stopped while loading must never turn into sound.
TEST(Sound, ALongClipLoadsInTheBackgroundAndPlaysWhenLoaded) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
    TempDir dir;
    writeWav(dir.path() / "music.wav", 8.0);  // 350 KB
    // Guards the premise of the test: if the threshold were raised above this file's size, the
    // clip would no longer take the background path and the checks below would prove nothing.
    ASSERT_GT(std::filesystem::file_size(dir.path() / "music.wav"), frontend::SdlAudio::kBackgroundBytes);
    {
        frontend::NoticeBoard notices;
        frontend::SdlAudio audio(notices);
        ASSERT_TRUE(audio.open());
        engine::World w;
        engine::GameObject& music = w.createObject("music");
        engine::GameObject& gone = w.createObject("gone");
        const engine::SoundAsset clip{"music.wav", dir.path() / "music.wav", 8.0};
        audio.play(music, clip, true, 0.6f);
        audio.play(gone, clip, false, 1.0f);
        EXPECT_TRUE(audio.playing(music)) << "asked for, it counts as playing while it loads";
        w.destroy(gone);
        w.runFrame(0);  // `gone` is destroyed before its clip comes in
        // No game loop runs here, so the condition calls update() itself. A clip that has finished
        // loading is started from there, not from the loading thread.
        EXPECT_TRUE(waitFor(
            [&] {
                audio.update();
                return channelsPlaying() > 0;
            },
            3000));
        EXPECT_TRUE(audio.playing(music));
        EXPECT_EQ(channelsPlaying(), 1) << "the destroyed object's sound never starts";
        EXPECT_TRUE(notices.take().empty());
        audio.stop(music);
        EXPECT_FALSE(audio.playing(music));
        EXPECT_EQ(channelsPlaying(), 0);
        // Stopped before it is loaded, it never starts.
        const engine::SoundAsset other{"again.wav", dir.path() / "music.wav", 8.0};
        audio.play(music, other, true, 1.0f);
        audio.stop(music);
        // There is no event to wait for when nothing should happen, so a fixed pause gives the
        // load time to finish. The update() after it is then the chance at which a wrongly kept
        // request would start.
        SDL_Delay(300);
        audio.update();
        EXPECT_EQ(channelsPlaying(), 0);
    }
    SDL_Quit();
}

// The same loading with threads turned off, both for the clips and for the library. Work is put
// off by a frame instead, so the order of the frameShown() and update() calls is what is being
// tested.
TEST(Sound, WithoutAWorkerALongClipLoadsInTheFrameAfterTheOneThatAskedForIt) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
    TempDir dir;
    writeWav(dir.path() / "music.wav", 8.0);  // 350 KB
    {
        frontend::NoticeBoard notices;
        frontend::SdlAudio audio(notices, false,
                                 std::make_shared<frontend::MixerLibrary>(frontend::MixerLibrary::system(), false));
        audio.frameShown();
        EXPECT_FALSE(audio.deviceOpen()) << "with no threads, the first frame is on the screen once it is over";
        audio.frameShown();
        ASSERT_TRUE(audio.deviceOpen()) << "and the device opens as the second is shown";
        engine::World w;
        engine::GameObject& music = w.createObject("music");
        engine::GameObject& again = w.createObject("again");
        engine::GameObject& click = w.createObject("click");
        const engine::SoundAsset clip{"music.wav", dir.path() / "music.wav", 8.0};
        const engine::SoundAsset beep{"beep.wav", fixtureContent() / "sounds" / "beep.wav", 0.25};
        audio.play(music, clip, true, 0.6f);
        EXPECT_TRUE(audio.playing(music)) << "asked for, it counts as playing while it waits";
        // This one loops so that its channel is still in use at the later counts, however long the
        // test takes.
        audio.play(click, beep, true, 1.0f);
        EXPECT_EQ(channelsPlaying(), 1) << "a short clip plays at once";
        audio.update();  // the end of the frame that asked: it is shown without waiting for the load
        EXPECT_EQ(channelsPlaying(), 1);
        audio.play(again, clip, false, 1.0f);  // asked for again while it waits: one load
        audio.update();                        // the next frame
        // The looping beep and the two requests for the long clip, which both start in the same
        // update().
        EXPECT_EQ(channelsPlaying(), 3);
        EXPECT_TRUE(audio.playing(music));
        EXPECT_TRUE(audio.playing(again));
        EXPECT_TRUE(notices.take().empty());
    }
    SDL_Quit();
}

// Covers leaving the process quickly: channels fall silent and play() is ignored from then on,
// while the device stays open.
TEST(Sound, AtTheProcessEndTheSoundStopsAtOnceWithoutClosingTheDevice) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
    {
        frontend::NoticeBoard notices;
        frontend::SdlAudio audio(notices);
        ASSERT_TRUE(audio.open());
        engine::World w;
        engine::GameObject& o = w.createObject("x");
        const engine::SoundAsset clip{"beep.wav", fixtureContent() / "sounds" / "beep.wav", 0.25};
        audio.play(o, clip, true, 1.0f);
        ASSERT_EQ(channelsPlaying(), 1);
        audio.leaveOpenForExit();
        EXPECT_EQ(channelsPlaying(), 0);
        EXPECT_FALSE(audio.available());
        audio.play(o, clip, true, 1.0f);  // nothing more plays
        EXPECT_EQ(channelsPlaying(), 0);
    }
    // The audio object has been destroyed by now and the audio subsystem is still up, so its
    // destructor left the device alone as well.
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    // This process goes on to other tests: close it after all.
    mixer().closeAudio();
    SDL_Quit();
}

// A library that cannot be loaded must end like a missing device: silence and a single notice. The
// cases differ in how the loading fails.
TEST(Sound, WithoutTheSoundLibraryTheGameRunsSilentAndSaysSoOnce) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
    struct Case {
        // Tried in order. The third case shows that a missing first name leads on to the second,
        // whose own failure then appears in the message.
        std::vector<std::string> sonames;
        const char* why;  // in the log line
    };
    const Case cases[] = {
        {{"libsalon-no-such-mixer.so.0"}, "libsalon-no-such-mixer.so.0"},                    // not there
        {{"libSDL2-2.0.so.0"}, "libSDL2-2.0.so.0 has no Mix_Linked_Version"},                // not the mixer
        {{"libsalon-no-such-mixer.so.0", "libSDL2-2.0.so.0"}, "has no Mix_Linked_Version"},  // the next name
        {{}, "no library to load"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        frontend::NoticeBoard notices;
        frontend::SdlAudio audio(notices, true,
                                 std::make_shared<frontend::MixerLibrary>(frontend::MixerLibrary::bySoname(c.sonames)));
        engine::World w;
        engine::GameObject& o = w.createObject("x");
        const engine::SoundAsset clip{"beep.wav", fixtureContent() / "sounds" / "beep.wav", 0.25};
        audio.play(o, clip, true, 1.0f);
        EXPECT_TRUE(audio.playing(o)) << "asked for before the device opens, it waits";
        // The failed open() also drops what was waiting, so playing() turns from true to false
        // without any call to stop().
        EXPECT_FALSE(audio.open());
        EXPECT_FALSE(audio.available());
        EXPECT_FALSE(audio.playing(o));
        const auto said = notices.take();
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].message.rfind("no sound library: the game runs silent (", 0), 0u) << said[0].message;
        // The reason is looked for anywhere in the line, because the text around it depends on the
        // system's loader.
        EXPECT_NE(said[0].message.find(c.why), std::string::npos) << said[0].message;
        audio.play(o, clip, false, 1.0f);
        audio.frameShown();
        audio.update();
        EXPECT_FALSE(audio.playing(o));
        EXPECT_TRUE(notices.take().empty()) << "said once";
        // The library is needed before the device, so SDL's audio subsystem was never started.
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "no device was asked for";
    }
    SDL_Quit();
}

// Checks which early requests survive until the device opens. Loops do, and so does a one-shot
// that would still be sounding at that moment. One that would be over is dropped and counted in a
// notice, while stopped or destroyed ones vanish uncounted.
TEST(Sound, WhatIsAskedForBeforeTheDeviceOpensWaitsForIt) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0);
    TempDir dir;
    writeWav(dir.path() / "voice.wav", 3.0);  // short enough to load at once
    // The library comes in only when the test lets it; the time is the test's.
    testing_support::HeldMixerLibrary held;
    const auto& library = held.library();
    const auto start = std::chrono::steady_clock::now();
    auto now = start;
    // Sets the clock the audio object reads, as milliseconds after `start`. No real time has to
    // pass, so the limits below are exact.
    const auto at = [&](int ms) { now = start + std::chrono::milliseconds(ms); };
    {
        frontend::NoticeBoard notices;
        frontend::SdlAudio audio(notices, true, library, [&] { return now; });
        engine::World w;
        engine::GameObject& music = w.createObject("music");
        engine::GameObject& click = w.createObject("click");
        engine::GameObject& over = w.createObject("over");
        engine::GameObject& voice = w.createObject("voice");
        engine::GameObject& stopped = w.createObject("stopped");
        engine::GameObject& gone = w.createObject("gone");
        const engine::SoundAsset beep{"beep.wav", fixtureContent() / "sounds" / "beep.wav", 0.25};
        const engine::SoundAsset line{"voice.wav", dir.path() / "voice.wav", 3.0};
        audio.play(music, beep, true, 0.6f);   // a loop: starts whenever the device opens
        audio.play(click, beep, false, 1.0f);  // a quarter of a second: long over when the device opens
        audio.play(over, line, false, 1.0f);   // three seconds: just over when the device opens
        audio.frameShown();                    // the library is not in: the frame goes on without waiting
        EXPECT_FALSE(audio.deviceOpen());
        EXPECT_TRUE(audio.playing(music));
        EXPECT_TRUE(audio.playing(click));
        at(10);
        audio.play(voice, line, false, 1.0f);  // three seconds: not quite over when the device opens
        audio.play(stopped, beep, true, 1.0f);
        audio.stop(stopped);
        audio.play(gone, beep, true, 1.0f);
        w.destroy(gone);
        w.runFrame(0);
        audio.update();
        EXPECT_FALSE(audio.playing(stopped));
        EXPECT_FALSE(audio.playing(gone));
        // Letting the library in and then waiting for it makes sure that the next frameShown()
        // finds it loaded.
        held.letIn();
        library->wait();
        // At 3,000 ms the click (0 + 250) is long over and `over` (0 + 3,000) ends at this very
        // moment, which counts as over. `voice` (10 + 3,000 = 3,010) has 10 ms left and is played.
        at(3000);
        audio.frameShown();
        EXPECT_TRUE(audio.deviceOpen());
        EXPECT_EQ(channelsPlaying(), 2) << "the music and the voice line";
        EXPECT_TRUE(audio.playing(music));
        EXPECT_TRUE(audio.playing(voice));
        EXPECT_FALSE(audio.playing(click));
        EXPECT_FALSE(audio.playing(over));
        EXPECT_FALSE(audio.playing(stopped));
        const auto said = notices.take();
        // The two sounds left out are `click` and `over`. `stopped` and `gone` were withdrawn
        // earlier and are not part of the number.
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(said[0].message,
                  "the audio device opened late: 2 short sound(s) asked for before then were left out");
    }
    SDL_Quit();
}

// Follows the raster count through steady frames, a resize and a long time unused: it must stand
// still, rise, and then the textures of the old sizes must go.
TEST(Sprites, RasterisedAtTheDrawnSizeCachedAndAgainAfterAResize) {
    Harness h(shapes());
    ASSERT_TRUE(h.ok());
    h.frames(2);
    auto& cache = h.platform().drawer().sprites();
    const auto before = cache.rasterisations();
    h.frames(10);
    EXPECT_EQ(cache.rasterisations(), before) << "steady frames must not rasterise";
    // The red square is drawn 120 px wide: its texture is the 120 px bucket.
    engine::Sprite red = h.world().find("red")->get<engine::SpriteRenderer>().sprite;
    SDL_Texture* t = cache.texture(red, 120, 120);
    ASSERT_NE(t, nullptr);
    int tw = 0, th = 0;
    SDL_QueryTexture(t, nullptr, nullptr, &tw, &th);
    EXPECT_GE(tw, 120);
    // Sizes are rounded up in steps of a quarter octave, a factor of about 1.19. A texture for 120
    // pixels may therefore be up to 120 x 1.19 = 142.7 wide, so 143 at most.
    EXPECT_LE(tw, 143);

    SDL_SetWindowSize(h.platform().window(), 800, 1200);
    h.frames(2);
    EXPECT_EQ(h.world().camera().screenWidth(), 800);
    EXPECT_EQ(h.world().camera().screenHeight(), 1200);
    EXPECT_GT(cache.rasterisations(), before) << "a resize must rasterise the sprites at their new size";
    h.capture();
    ASSERT_EQ(h.pixels().width, 800);
    // Twice the size: 120 pixels a unit.
    EXPECT_TRUE(near(h.at(static_cast<int>(400 + 120 * -2.2f), static_cast<int>(600 - 120 * 2.5f)), {255, 0, 0}));
    SDL_Texture* big = cache.texture(red, 240, 240);
    SDL_QueryTexture(big, nullptr, nullptr, &tw, &th);
    EXPECT_GE(tw, 240);
    // The old sizes are let go once unused.
    const auto count = cache.textureCount();
    // Ages the cache by kKeepFrames + 61 frames in which no picture is asked for, without running
    // the game.
    for (std::uint64_t i = 0; i <= frontend::SpriteCache::kKeepFrames + 60; ++i) cache.endFrame();
    EXPECT_LT(cache.textureCount(), count);
}

// The sprite can be registered although its file is not there. The failure comes up when it is
// drawn, and three frames of drawing must still log only one line.
TEST(Sprites, AMissingSpriteFileIsSaidOnceAndNotDrawn) {
    Harness h(shapes());
    ASSERT_TRUE(h.ok());
    engine::Sprite ghost = h.world().assets().addSprite("ghost.svg", fixtureContent() / "sprites" / "ghost.svg");
    h.world().find("red")->get<engine::SpriteRenderer>().sprite = ghost;
    h.frames(3);
    EXPECT_EQ(h.log().count("cannot read the sprite " + (fixtureContent() / "sprites" / "ghost.svg").string() +
                            ": it is not drawn"),
              1);
    h.capture();
    // The red square normally covers x 50 to 170 here, so blue at x 60 is what lies behind it.
    EXPECT_TRUE(near(h.at(60, 150), {0, 0, 255})) << show(h.at(60, 150));
}

TEST(PlatformServices, CursorUrlQuitAndOffline) {
    // The options are changed before the harness is built from them.
    frontend::Options o = shapes();
    o.adsMode = "offline";
    o.gate = false;  // web addresses open at once
    Harness h(o);
    ASSERT_TRUE(h.ok());
    EXPECT_FALSE(h.world().app().internetReachable());
    h.frames(1);
    EXPECT_TRUE(h.platform().cursorVisible());
    h.world().input().setCursorVisible(false);
    // The flag set on the world's input reaches the platform when a frame runs, so each change is
    // followed by one before it is checked.
    h.frames(1);
    EXPECT_FALSE(h.platform().cursorVisible());
    h.world().input().setCursorVisible(true);
    h.frames(1);
    EXPECT_TRUE(h.platform().cursorVisible());

    h.world().openUrl("https://example.invalid/salon");
    h.frames(1);
    // The address is recorded even though there is no desktop to open it on, which is what lets a
    // test see it.
    ASSERT_EQ(h.platform().urlsOpened().size(), 1u);
    EXPECT_EQ(h.platform().urlsOpened()[0], "https://example.invalid/salon");
    EXPECT_TRUE(h.log().contains("no desktop to open https://example.invalid/salon on"));

    h.world().quit();
    // quit() only leaves a request. The loop reports the end from its next frame() by returning
    // false.
    EXPECT_FALSE(h.loop().frame()) << "quit ends the loop";
    EXPECT_EQ(h.loop().exitCode(), 0);
}

// Closing the window arrives as an SDL event, unlike World::quit(), but must end the loop in the
// same way, with exit code 0.
TEST(PlatformServices, TheWindowIsClosed) {
    Harness h(shapes());
    ASSERT_TRUE(h.ok());
    h.frames(1);
    SDL_Event e{};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    EXPECT_FALSE(h.loop().frame());
    EXPECT_EQ(h.loop().exitCode(), 0);
}

// An animated size must not cost a raster every frame. While it changes, rasters of the bucket
// sizes are reused, and once it has stood still for kSettleFrames the exact size is made once.
TEST(Sprites, AScaleTweenRasterisesOnlyItsSizeBucketsThenTheFinalSize) {
    Harness h(shapes());
    ASSERT_TRUE(h.ok());
    h.frames(3);
    auto& cache = h.platform().drawer().sprites();
    engine::GameObject& red = *h.world().find("red");
    const auto before = cache.rasterisations();
    // 120 px to 240 px over 60 frames: a new size every frame.
    for (int f = 1; f <= 60; ++f) {
        // From 122 pixels at f = 1 to 240 at f = 60, where the scale reaches 2.
        red.transform().setLocalScale({1.0f + f / 60.0f, 1.0f + f / 60.0f, 1});
        h.frames(1);
    }
    const auto during = cache.rasterisations() - before;
    // Doubling the size crosses four quarter-octave steps, near 143, 170, 202 and 240. The range
    // of 3 to 6 leaves room for where the bucket edges fall.
    EXPECT_GE(during, 3u);
    EXPECT_LE(during, 6u) << "one raster per quarter-octave bucket from 120 to 240 pixels";
    h.frames(frontend::SpriteCache::kSettleFrames + 2);
    EXPECT_EQ(cache.rasterisations() - before, during + 1) << "the settled size is rasterised once, exactly";
    h.frames(20);
    EXPECT_EQ(cache.rasterisations() - before, during + 1);
    // Drawn 240 px wide: from x = 110 - 120 (cut by the view's edge) to 230,
    // under the green square (order 5) from x 110.
    h.capture();
    // Neither point was red at the old size, which covered x 50 to 170 and y 90 to 210. Doubled
    // about the same centre, the square reaches from y 30 to 270 and takes in both.
    EXPECT_TRUE(near(h.at(5, 150), {255, 0, 0})) << show(h.at(5, 150));
    EXPECT_TRUE(near(h.at(100, 40), {255, 0, 0})) << show(h.at(100, 40));
}

TEST(Text, WithoutAFontTextIsNotDrawnAndTheLogSaysSoOnce) {
    ::setenv("SALON_FONT", "/nonexistent/font.ttf", 1);
    {
        // The scope ends the harness before the variable is cleared, so the missing font applies
        // for its whole life.
        Harness h(shapes());
        ASSERT_TRUE(h.ok());
        h.frames(3);
        EXPECT_EQ(h.log().count("no font found (install fonts-dejavu-core, or set SALON_FONT to a .ttf file): "
                                "text is not drawn"),
                  1);
        h.capture();
        // Where "Hi" would be, only the background.
        const int tx = sx(250 * 0.00925926f), ty = sy(-470 * 0.00925926f);
        // Counts nearly black pixels in a box of 101 by 41 around the text's place. The tolerance
        // of 40 lets softened glyph edges count too.
        int dark = 0;
        for (int y = ty - 20; y <= ty + 20; ++y)
            for (int x = tx - 50; x <= tx + 50; ++x)
                if (near(h.at(x, y), {0, 0, 0}, 40)) ++dark;
        EXPECT_EQ(dark, 0);
    }
    ::unsetenv("SALON_FONT");
}

// A size wavering around a half pixel must be treated as one size, or it would be rasterised again
// and again and never settle.
TEST(Sprites, ASizeOnAHalfPixelKeepsOneTextureAndSettles) {
    Harness h(shapes());
    ASSERT_TRUE(h.ok());
    h.frames(1);
    auto& cache = h.platform().drawer().sprites();
    engine::Sprite red = h.world().find("red")->get<engine::SpriteRenderer>().sprite;
    // Only the address matters: it tells the cache which user's size history to follow.
    const int user = 0;  // an object of its own
    const auto before = cache.rasterisations();
    frontend::SpriteCache::Picture p;
    // Rounded plainly, 100.49 gives 100 and 100.51 gives 101, so width and height would swap every
    // frame and restart the wait. The loop runs kSettleFrames + 1 times, and only the last picture
    // may be reported as steady.
    for (std::uint64_t f = 0; f <= frontend::SpriteCache::kSettleFrames; ++f) {
        // A turning picture's size wobbles about 100.5 pixels.
        p = cache.picture(red, f % 2 == 0 ? 100.49f : 100.51f, f % 2 == 0 ? 100.51f : 100.49f, &user);
        ASSERT_NE(p.texture, nullptr);
        EXPECT_EQ(p.steady, f == frontend::SpriteCache::kSettleFrames) << f;
        cache.endFrame();
    }
    EXPECT_EQ(cache.rasterisations() - before, 1u);
    // Either whole size, 100 or 101, is accepted. What matters is that the one raster served every
    // frame.
    EXPECT_NEAR(p.width, 100.5, 0.5);
}
