/*
 * Runs the window, renderer, input, sound and clock on SDL2. create() starts them in an order that
 * later steps rely on, and the destructor takes down whatever had been reached. In each frame
 * pollInput() passes the queued events through handle() into pointer_, back_ and quit_ and reads
 * one frame's input from them; present() then draws and shows the world and tells the sound, which
 * may open its device at that point.
 */
#include "sdl_platform.h"

#include "engine/photo_album.h"
#include "engine/world.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "mixer_library.h"
#include "sdl_audio.h"
#include "world_renderer.h"

namespace frontend {

namespace {
// Audio is absent because SdlAudio starts that subsystem itself, when its device is opened.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;
int livePlatforms = 0;  // made and not yet destroyed, on the main thread
}  // namespace

bool headlessVideo(std::string_view videoDriver) { return videoDriver == "offscreen" || videoDriver == "dummy"; }

// A named driver outranks the video driver: offscreen with no name gives Software, offscreen with
// opengl gives Accelerated, and a desktop with software gives Software.
RendererKind firstRenderer(std::string_view videoDriver, std::string_view namedDriver) {
    if (!namedDriver.empty()) return namedDriver == "software" ? RendererKind::Software : RendererKind::Accelerated;
    return headlessVideo(videoDriver) ? RendererKind::Software : RendererKind::Accelerated;
}

std::unique_ptr<SdlPlatform> SdlPlatform::create(const SdlSettings& settings, std::string& error) {
    // Owned from the start, so each early return below runs the destructor, which goes by the
    // flags and pointers set so far.
    std::unique_ptr<SdlPlatform> p(new SdlPlatform());
    p->endsWithProcess_ = settings.endsWithProcess;
    // Touch is handled as touch; no mouse events made up from it, nor the
    // other way round.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // On Android this makes the back button arrive as the AC_BACK key, which handle() passes to
    // back_, instead of leaving the app.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    if (!settings.renderDriver.empty()) SDL_SetHint(SDL_HINT_RENDER_DRIVER, settings.renderDriver.c_str());
    // Counted before SDL can fail, since the destructor takes one off even after a failed start.
    ++livePlatforms;
    if (SDL_InitSubSystem(kSubsystems) != 0) {
        error = std::string("cannot start SDL: ") + SDL_GetError();
        return nullptr;
    }
    p->sdlStarted_ = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    p->desktop_ = driver == nullptr || !headlessVideo(driver);
    if (!p->desktop_) {
        // No display (tests, screenshots): draw in software, straight into
        // the window's own surface, without probing for a GPU.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    IMG_Init(IMG_INIT_PNG);
    p->imageStarted_ = true;

    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (settings.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    p->window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  settings.width, settings.height, flags);
    if (p->window_ == nullptr) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_SetWindowMinimumSize(p->window_, 120, 180);
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);  // the setting, or SDL_RENDER_DRIVER
    if (firstRenderer(driver != nullptr ? driver : "", named != nullptr ? named : "") == RendererKind::Accelerated)
        p->renderer_ = SDL_CreateRenderer(p->window_, -1, SDL_RENDERER_ACCELERATED);
    // Reached both when software was the first choice and when no accelerated renderer could be
    // made.
    if (p->renderer_ == nullptr) p->renderer_ = SDL_CreateRenderer(p->window_, -1, SDL_RENDERER_SOFTWARE);
    if (p->renderer_ == nullptr) {
        error = std::string("cannot make a renderer: ") + SDL_GetError();
        return nullptr;
    }
    p->drawer_ = std::make_unique<WorldRenderer>(p->renderer_, p->notices_,
                                                 settings.parallelStartup ? SpriteCache::kAutoThreads : 1);
    if (settings.audio) {
        // The sound library starts to be mapped on a worker thread now, while
        // the fonts, the scene and the first frame are made; the device is
        // opened once that frame has been shown. Not before SDL has started
        // and made the window: the program loader maps one library at a
        // time, and SDL loads its back ends (and looks for the desktop's
        // message bus) as it starts, which would wait for the whole mapping.
        p->audio_ = std::make_unique<SdlAudio>(p->notices_, settings.parallelStartup,
                                               settings.mixer ? settings.mixer : MixerLibrary::shared());
    }
    {
        // Nor can the window be made larger than the renderer draws, in
        // window coordinates (a dense screen has more pixels than those).
        int lw = 0, lh = 0, ww = 1, wh = 1, dw = 1, dh = 1;
        p->drawableLimit(lw, lh);
        SDL_GetWindowSize(p->window_, &ww, &wh);
        // Without a usable output size the window's own size stands in, which makes the scale 1 in
        // the divisions below.
        if (SDL_GetRendererOutputSize(p->renderer_, &dw, &dh) != 0 || dw <= 0 || dh <= 0) dw = ww, dh = wh;
        // An oversized window does not fail create(); the text is kept for drawableFits() to
        // report.
        if (dw > lw || dh > lh)
            p->oversize_ = "a window of " + std::to_string(dw) + "x" + std::to_string(dh) +
                           " pixels is larger than the " + p->rendererName() + " renderer draws (" +
                           std::to_string(lw) + "x" + std::to_string(lh) + " at most)";
        // The pixel limit is scaled back to window coordinates: a limit of 4096 with a window 800
        // wide and 1600 pixels across gives 2048. The product is taken in long long so that it
        // cannot overflow int, and SDL refuses a maximum below 1.
        SDL_SetWindowMaximumSize(p->window_, std::max(1, static_cast<int>(static_cast<long long>(lw) * ww / dw)),
                                 std::max(1, static_cast<int>(static_cast<long long>(lh) * wh / dh)));
    }
    p->counterStart_ = SDL_GetPerformanceCounter();
    int w = 0, h = 0;
    p->screenSize(w, h);
    p->notices_.once("window",
                     "window " + std::to_string(w) + "x" + std::to_string(h) + " on the " +
                         (driver != nullptr ? driver : "?") + " video driver, drawn by the " + p->rendererName() +
                         " renderer (" + (p->accelerated() ? "accelerated" : "software") + ")",
                     false);
    return p;
}

// Order matters: the sound goes while SDL still runs, the drawer before the renderer it was given,
// the renderer before its window. This also runs after a failed create(), so each of them may be
// null.
SdlPlatform::~SdlPlatform() {
    const bool leaveAudio = endsWithProcess_ && audio_ && audio_->deviceOpen();
    if (leaveAudio) audio_->leaveOpenForExit();
    audio_.reset();
    drawer_.reset();
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    // Another platform may still be open (the benchmarks keep several): SDL
    // counts who started each subsystem, so this one gives back only its own
    // share, and SDL and the image library stop with the last platform.
    --livePlatforms;
    if (imageStarted_ && livePlatforms == 0) IMG_Quit();
    if (!sdlStarted_) return;
    SDL_QuitSubSystem(kSubsystems);
    // The last one: SDL's own state too (unless the sound is left open for
    // the process's end, which SDL_Quit would close).
    if (!leaveAudio && SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void SdlPlatform::drawableLimit(int& width, int& height) const {
    // Set first, so both are filled even if the renderer tells nothing: a report of 0x0 leaves
    // 4096x4096, one of 16384x16384 replaces it.
    width = height = kSoftwareMaxSide;
    SDL_RendererInfo info;
    if (renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0 && info.max_texture_width > 0 &&
        info.max_texture_height > 0) {
        width = info.max_texture_width;
        height = info.max_texture_height;
    }
}

// Tells of the window as create() made it; a later resize does not change the answer, and error is
// left alone when it fits.
bool SdlPlatform::drawableFits(std::string& error) const {
    if (oversize_.empty()) return true;
    error = oversize_;
    return false;
}

bool SdlPlatform::accelerated() const {
    SDL_RendererInfo info;
    return renderer_ != nullptr && SDL_GetRendererInfo(renderer_, &info) == 0 &&
           (info.flags & SDL_RENDERER_ACCELERATED) != 0;
}

std::string SdlPlatform::rendererName() const {
    SDL_RendererInfo info;
    if (renderer_ == nullptr || SDL_GetRendererInfo(renderer_, &info) != 0) return "";
    return info.name;
}

// Gives the renderer's output in pixels, or the window's size if that fails, and never less than
// 1, so callers can divide by it.
void SdlPlatform::screenSize(int& width, int& height) {
    width = 1;
    height = 1;
    if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0) {
        SDL_GetWindowSize(window_, &width, &height);
    }
    if (width <= 0) width = 1;
    if (height <= 0) height = 1;
}

// Both sizes are read anew for each event, since the window may have been resized or moved to a
// screen of another density.
engine::Vec2 SdlPlatform::mapWindow(float x, float y) const {
    int ww = 1, wh = 1, sw = 1, sh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    if (SDL_GetRendererOutputSize(renderer_, &sw, &sh) != 0) sw = ww, sh = wh;
    return windowToScreen(x, y, ww, wh, sw, sh);
}

void SdlPlatform::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            // Not set back anywhere, so later calls of pollInput() report quit as well.
            quit_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                pointer_.mouseDown(mapWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                pointer_.mouseUp(mapWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID)
                pointer_.mouseMove(mapWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions are fractions of the window.
            int sw = 1, sh = 1;
            screenSize(sw, sh);
            // A touch at 0.5, 0.25 on a 1080x1620 output becomes 540, 405, so it needs no
            // mapWindow().
            const engine::Vec2 p{e.tfinger.x * static_cast<float>(sw), e.tfinger.y * static_cast<float>(sh)};
            const auto id = static_cast<std::int64_t>(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN)
                pointer_.fingerDown(id, p);
            else if (e.type == SDL_FINGERMOTION)
                pointer_.fingerMove(id, p);
            else
                pointer_.fingerUp(id, p);
            break;
        }
        case SDL_KEYDOWN:
            // Escape and the back button share one state. SDL repeats key-down events while a key
            // is held, and the repeats are passed on too.
            if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
                back_.keyDown();
            break;
        case SDL_KEYUP:
            if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE || e.key.keysym.scancode == SDL_SCANCODE_AC_BACK)
                back_.keyUp();
            break;
        default:
            break;
    }
}

// Empties the event queue before nextFrame(), so that one frame's input covers what came in since
// the last call. The size is read afterwards and so takes in a resize among those events.
DeviceInput SdlPlatform::pollInput() {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) handle(e);
    DeviceInput in;
    in.quit = quit_;
    pointer_.nextFrame(in.pointerDown, in.pointer);
    in.backHeld = back_.nextFrame();
    screenSize(in.screenWidth, in.screenHeight);
    return in;
}

void SdlPlatform::present(engine::World& world, std::span<const OverlayShape> overlay) {
    drawer_->draw(world, overlay);
    SDL_RenderPresent(renderer_);
    // Told last, because opening the device can take long and the finished frame should be on the
    // screen by then.
    if (audio_) audio_->frameShown();
}

// Draws the frame anew but does not present it, so the sound does not count it as shown.
bool SdlPlatform::saveScreenshot(engine::World& world, std::span<const OverlayShape> overlay,
                                 const std::filesystem::path& file, std::string& error) {
    drawer_->draw(world, overlay);
    return drawer_->savePng(file, error);
}

bool SdlPlatform::takePicture(engine::World& world, engine::Picture& picture, std::string& error) {
    drawer_->draw(world, {}, true);
    return drawer_->encodePng(world.camera().viewport(), picture.png, picture.width, picture.height, error);
}

namespace {
// Sound for a platform without audio.
class Silence : public AudioOutput {
public:
    bool available() const override { return false; }
    void play(const engine::GameObject&, const engine::SoundAsset&, bool, float) override {}
    void stop(const engine::GameObject&) override {}
    bool playing(const engine::GameObject&) const override { return false; }
    void update() override {}
};
}  // namespace

// Callers get a usable object even without audio. The silent one holds no state, so platforms can
// share it; the other lives only as long as this platform.
AudioOutput& SdlPlatform::audio() {
    static Silence silence;
    if (audio_) return *audio_;
    return silence;
}

void SdlPlatform::openUrl(std::string_view url) {
    // Noted before the attempt, so urlsOpened() also lists addresses that could not be opened.
    urls_.emplace_back(url);
    if (!desktop_) {
        notices_.once("url:" + std::string(url), "no desktop to open " + std::string(url) + " on", false);
        return;
    }
    if (SDL_OpenURL(std::string(url).c_str()) != 0)
        notices_.once("url:" + std::string(url), "cannot open " + std::string(url) + ": " + SDL_GetError());
}

void SdlPlatform::setCursorVisible(bool visible) {
    cursorVisible_ = visible;
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void SdlPlatform::keepPicturesIn(const std::filesystem::path& directory) {
    drawer_->sprites().keepRastersIn(directory);
}

std::filesystem::path SdlPlatform::defaultDataDirectory() {
    // SDL makes the directory if it is missing and allocates the string, which SDL_free must
    // release. A failure gives an empty path.
    char* p = SDL_GetPrefPath("glowkids", "salon");
    if (p == nullptr) return {};
    std::filesystem::path out(p);
    SDL_free(p);
    return out;
}

double SdlPlatform::now() {
    // Ticks are subtracted as integers before the conversion, so a large counter value costs no
    // precision.
    return static_cast<double>(SDL_GetPerformanceCounter() - counterStart_) /
           static_cast<double>(SDL_GetPerformanceFrequency());
}

// Sleeps until about a millisecond is left, as the system may wake the thread late, then yields
// until the time has come. With 16.5 ms left it asks for 15 ms of sleep and measures again. A time
// already past returns at once.
void SdlPlatform::waitUntil(double seconds) {
    for (;;) {
        const double left = seconds - now();
        if (left <= 0.0) return;
        if (left > 0.002)
            SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
        else
            std::this_thread::yield();
    }
}

}  // namespace frontend
