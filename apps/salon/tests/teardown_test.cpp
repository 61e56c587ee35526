// The end of a run, in the order things go: the game's world, then the sound
// and the window; and several windows at once, each going without the others.

#include <gtest/gtest.h>

#include <fstream>

#include "engine/log.h"
#include "mixer_library.h"
#include "sdl_audio.h"
#include "support.h"

using namespace testing_support;

namespace {

// The fixture content with the probe's sound replaced by `bytes`.
std::filesystem::path contentWithSound(const TempDir& dir, const std::string& bytes) {
    const auto content = dir.path() / "content";
    std::filesystem::copy(fixtureContent(), content, std::filesystem::copy_options::recursive);
    std::ofstream(content / "sounds" / "beep.wav", std::ios::binary | std::ios::trunc) << bytes;
    return content;
}

// A WAV file the scene loader takes (its header says how long it is) and the
// sound library cannot decode (a format it does not know), `bytes` of data.
std::string undecodableWav(std::uint32_t bytes) {
    std::string w;
    const auto u32 = [&](std::uint32_t v) { w.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&](std::uint16_t v) { w.append(reinterpret_cast<const char*>(&v), 2); };
    w += "RIFF";
    u32(4 + 24 + 12 + 8 + bytes);
    w += "WAVEfmt ";
    u32(16);
    u16(0x55);  // compressed, as no WAV the game plays is
    u16(1);
    u32(22050);
    u32(4000);
    u16(1);
    u16(0);
    w += "fact";
    u32(4);
    u32(22050 * 8);
    w += "data";
    u32(bytes);
    w.append(bytes, '\x5a');
    return w;
}

bool says(const engine::CaptureSink& log, const std::string& part) {
    for (const auto& line : log.lines())
        if (line.message.find(part) != std::string::npos) return true;
    return false;
}

// `mixer`: the sound library (none: the process's own, waited for, so that
// the device opens as the first frame is shown).
std::unique_ptr<frontend::SdlPlatform> softwarePlatform(bool audio = true,
                                                        std::shared_ptr<frontend::MixerLibrary> mixer = nullptr,
                                                        bool endsWithProcess = false) {
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    frontend::SdlSettings s;
    s.width = 200;
    s.height = 300;
    s.renderDriver = "software";
    s.audio = audio;
    s.mixer = mixer;
    s.endsWithProcess = endsWithProcess;
    std::string error;
    auto p = frontend::SdlPlatform::create(s, error);
    EXPECT_NE(p, nullptr) << error;
    if (!mixer) frontend::MixerLibrary::shared()->wait();
    return p;
}

}  // namespace

TEST(Teardown, ASoundStillLoadingWhenTheGameEndsIsDoneWithBeforeItsWorldGoes) {
    // A clip long enough to load in the background that fails to load, asked
    // for just before the end: the platform's sound once finished the load
    // after the world (and the clip's asset) had been freed, and read it.
    TempDir dir;
    const auto content = contentWithSound(dir, undecodableWav(300 * 1024));
    ASSERT_GT(std::filesystem::file_size(content / "sounds" / "beep.wav"), frontend::SdlAudio::kBackgroundBytes);
    auto platform = softwarePlatform();
    ASSERT_NE(platform, nullptr);
    ASSERT_TRUE(platform->audio().available());
    engine::CaptureSink log;
    frontend::LoopHooks hooks;
    hooks.extraRegistration = registerProbe;
    hooks.logToStderr = false;
    hooks.simulatedClock = true;
    hooks.attach = [&](engine::World& w) { w.log().addSink(&log); };
    frontend::Options o = shapes(200, 300);
    o.contentDirectory = content;
    o.dataDirectory = dir.path() / "data";
    o.fast = true;
    {
        frontend::GameLoop loop(o, *platform, hooks);
        ASSERT_TRUE(loop.start()) << loop.error();
        ASSERT_TRUE(loop.frame());
        loop.world().sendMessage(*loop.world().find("probe"), "playButton");
        ASSERT_TRUE(platform->audio().playing(*loop.world().find("probe"))) << "loading in the background";
    }  // the game ends at once, its clip still loading
    EXPECT_TRUE(says(log, "cannot play the sound")) << "said while the world was there to say it";
    platform.reset();
}

TEST(Teardown, TwoWindowsAtOnceEachGoesWithoutTheOther) {
    // The render benchmark keeps a window per renderer and scene: the first
    // one destroyed stopped SDL under the others, and the next one crashed
    // freeing its textures.
    auto first = softwarePlatform(false);
    auto second = softwarePlatform(false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    engine::World world;
    world.camera().setScreenSize(200, 300);
    first->drawer().draw(world);
    second->drawer().draw(world);
    first.reset();
    EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "SDL stopped under the other window";
    second->drawer().draw(world);
    frontend::WorldRenderer::Pixels pixels;
    std::string error;
    EXPECT_TRUE(second->drawer().readPixels(pixels, error)) << error;
    EXPECT_EQ(pixels.width, 200);
    second.reset();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u) << "the last window stops SDL";
}

TEST(Teardown, TheWindowGoesCleanlyWhileTheSoundLibraryLoadsBeforeTheDeviceOpensAndAfter) {
    enum class Moment { Loading, LibraryIn, DeviceOpen };
    struct Case {
        const char* name;
        Moment moment;
        bool endsWithProcess;
    };
    const Case cases[] = {
        {"the library still loading", Moment::Loading, false},
        {"the library still loading, at the process end", Moment::Loading, true},
        {"the library in, no frame shown yet", Moment::LibraryIn, false},
        {"the library in, no frame shown yet, at the process end", Moment::LibraryIn, true},
        {"the device open", Moment::DeviceOpen, false},
        {"the device open, at the process end", Moment::DeviceOpen, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The library comes in only when the test lets it.
        testing_support::HeldMixerLibrary held;
        const auto& library = held.library();
        if (c.moment != Moment::Loading) {
            held.letIn();
            ASSERT_NE(library->wait(), nullptr) << library->error();
        }
        auto platform = softwarePlatform(true, library, c.endsWithProcess);
        ASSERT_NE(platform, nullptr);
        auto& audio = dynamic_cast<frontend::SdlAudio&>(platform->audio());
        engine::World world;
        world.camera().setScreenSize(200, 300);
        engine::GameObject& music = world.createObject("music");
        const engine::SoundAsset clip{"beep.wav", fixtureContent() / "sounds" / "beep.wav", 0.25};
        audio.play(music, clip, true, 1.0f);
        if (c.moment != Moment::LibraryIn) platform->present(world, {});  // does not wait for the library
        EXPECT_EQ(audio.deviceOpen(), c.moment == Moment::DeviceOpen);
        EXPECT_TRUE(audio.playing(music));
        audio.release();  // as the game does before its world goes
        for (const auto& n : platform->takeNotices())
            EXPECT_EQ(n.message.find("sound"), std::string::npos) << n.message;
        platform.reset();
        if (c.moment == Moment::Loading) held.letIn();
        EXPECT_NE(library->wait(), nullptr) << library->error();
        const bool leftOpen = c.moment == Moment::DeviceOpen && c.endsWithProcess;
        EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO) != 0, leftOpen);
        if (leftOpen) {
            // This process goes on to other cases: close it after all.
            library->wait()->closeAudio();
            SDL_Quit();
        }
    }
}
