#pragma once

// The sound library (SDL2_mixer), reached through a table of the functions
// the game uses. The window does not link it: the library and the codec
// libraries it needs (a score of them, for formats the game never plays)
// are mapped on a worker thread while the window and the first frame are
// made, instead of by the program loader before main. It is looked for by
// its soname only (kSonames, as the system looks for shared libraries),
// every function of the table must be there, and its major version must be
// the one the game was built with; otherwise the game runs silent. The
// browser links the library into the program and fills the table at once.

#include <SDL_mixer.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace frontend {

// Each function of the table: its member, then the library's name for it.
#define SALON_MIXER_FUNCTIONS(X)              \
    X(linkedVersion, Mix_Linked_Version)      \
    X(openAudio, Mix_OpenAudio)               \
    X(closeAudio, Mix_CloseAudio)             \
    X(allocateChannels, Mix_AllocateChannels) \
    X(loadWav, Mix_LoadWAV)                   \
    X(freeChunk, Mix_FreeChunk)               \
    X(playChannel, Mix_PlayChannel)           \
    X(haltChannel, Mix_HaltChannel)           \
    X(playing, Mix_Playing)                   \
    X(chunkOn, Mix_GetChunk)                  \
    X(volume, Mix_Volume)

struct MixerFunctions {
#define SALON_MIXER_MEMBER(member, function) decltype(&function) member = nullptr;
    SALON_MIXER_FUNCTIONS(SALON_MIXER_MEMBER)
#undef SALON_MIXER_MEMBER
};

class MixerLibrary {
public:
    // Fills the table, or says why it cannot.
    using Loader = std::function<bool(MixerFunctions& table, std::string& error)>;

    // Runs `load` on a worker thread (`background`), or at once.
    explicit MixerLibrary(Loader load, bool background = true);
    // Waits for the load. A library mapped stays mapped until the process ends.
    ~MixerLibrary();
    MixerLibrary(const MixerLibrary&) = delete;
    MixerLibrary& operator=(const MixerLibrary&) = delete;

    // Whether the load has ended, in or failed; never waits.
    bool ready() const { return done_.load(std::memory_order_acquire); }
    // Waits for the load: the table, or nullptr when it failed (error() says why).
    const MixerFunctions* wait();
    // Why the load failed (after wait()).
    const std::string& error() const { return error_; }

    // The game's loader: the first of kSonames the system has; in the
    // browser, the functions linked in.
    static Loader system();
#ifndef __EMSCRIPTEN__
    // A loader of the first of `sonames` the system has.
    static Loader bySoname(std::vector<std::string> sonames);
#endif
    // The game's own, one for the process: mapped from the first call on.
    static std::shared_ptr<MixerLibrary> shared();
    // The names the library goes by on the system, in the order tried.
    static constexpr std::array<const char*, 1> kSonames = {"libSDL2_mixer-2.0.so.0"};

private:
    Loader load_;
    MixerFunctions table_;
    std::string error_;
    bool ok_ = false;
    std::atomic<bool> done_{false};
    std::mutex joining_;
    std::thread worker_;
    void run();
};

}  // namespace frontend
