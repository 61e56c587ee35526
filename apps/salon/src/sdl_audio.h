#pragma once

// Sound through SDL2_mixer: WAVs loaded once per sound asset (Mix_LoadWAV),
// each audio source on a channel of its own while it plays (looping ones with
// loop -1), stop halts that source's channel, and a destroyed object's sound
// stops. Without the sound library or an audio device every call does
// nothing and the log says so once.
//
// The device is opened once the first frame has been shown (frameShown())
// and the library, mapped on a worker thread meanwhile, is in; without
// threads (the browser, where a frame is on the screen only once the
// callback that drew it has returned, and opening the device takes 60 to
// 170 ms), once the second frame has been drawn. What is asked
// to play before then waits for it, and counts as playing: a looping sound
// (the title's music) starts when the device opens; a sound played once
// starts then only if it would not have ended already (a click heard late
// would be heard out of step with what made it), and the log says how many
// were left out.
//
// A long clip (music: more than kBackgroundBytes of file) is loaded on a
// worker thread, so that the first frame does not wait for it to be
// converted; it starts as soon as it is loaded, and counts as playing from
// the moment it was asked for. Short clips load at once and play that frame.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/lifetime.h"
#include "mixer_library.h"
#include "platform.h"

namespace frontend {

class NoticeBoard;

class SdlAudio : public AudioOutput {
public:
    // `background`: long clips load on a worker thread. Without it (no
    // threads: the browser) a long clip asked for in one frame is loaded in
    // the next frame's update(), once the frame that asked has been shown,
    // so that the music of a scene's start does not hold up its first frame.
    // `library`: where the mixer's functions come from (the process's own
    // by default; tests give one that fails or comes late). `clock`: the
    // time a play waiting for the device is asked for and the device opens
    // (the steady clock; tests give their own).
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    explicit SdlAudio(NoticeBoard& notices, bool background = true,
                      std::shared_ptr<MixerLibrary> library = MixerLibrary::shared(),
                      Clock clock = std::chrono::steady_clock::now);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Until the device is opened, whether it may yet be.
    bool available() const override { return device_ != Device::None; }
    void play(const engine::GameObject& owner, const engine::SoundAsset& clip, bool loop, float volume) override;
    void stop(const engine::GameObject& owner) override;
    bool playing(const engine::GameObject& owner) const override;
    void update() override;
    void release() override;

    // After a frame has been shown: opens the device, if the library is in
    // (without waiting for it) and, without threads, this is not the first.
    void frameShown();
    // Opens the device now, waiting for the library if need be; whether it is open.
    bool open();
    bool deviceOpen() const { return device_ == Device::Open; }

    // For the end of the process: silences everything at once and leaves the
    // device open, so that closing does not wait for SDL to let the device
    // drain (two buffers, about 50 ms). The process must end without SDL
    // touching audio again (no SDL_Quit; quit the other subsystems instead).
    void leaveOpenForExit();

    static constexpr int kChannels = 32;
    static constexpr std::uintmax_t kBackgroundBytes = std::uintmax_t{256} * 1024;

private:
    enum class Device { NotYet, Open, None };
    struct Voice {
        const engine::GameObject* owner = nullptr;
        std::weak_ptr<engine::Lifetime> life;
        Mix_Chunk* chunk = nullptr;
    };
    // A clip being loaded on a worker thread.
    struct Loading {
        std::thread worker;
        std::atomic<bool> done{false};
        Mix_Chunk* chunk = nullptr;
        std::string error;
    };
    // A play waiting for its clip.
    struct Waiting {
        const engine::GameObject* owner = nullptr;
        std::weak_ptr<engine::Lifetime> life;
        const engine::SoundAsset* clip = nullptr;
        bool loop = false;
        float volume = 1.0f;
    };
    // A play asked for before the device opened, and when.
    struct Early {
        Waiting play;
        std::chrono::steady_clock::time_point asked;
    };
    Mix_Chunk* chunk(const engine::SoundAsset& clip);
    void noDevice(const std::string& why);
    void playEarly();
    void start(const engine::GameObject& owner, Mix_Chunk* c, bool loop, float volume);
    void finishLoads(bool wait);
    void freeChunks();
    void halt(int channel);

    NoticeBoard& notices_;
    std::shared_ptr<MixerLibrary> library_;
    Clock clock_;
    const MixerFunctions* mix_ = nullptr;  // once the library is in
    bool subsystem_ = false;
    Device device_ = Device::NotYet;
    bool background_ = true;
    int framesShown_ = 0;
    std::vector<Early> early_;
    std::unordered_map<const engine::SoundAsset*, Mix_Chunk*> chunks_;
    std::unordered_map<const engine::SoundAsset*, std::unique_ptr<Loading>> loading_;
    std::vector<Waiting> waiting_;
    // Without a background thread: long clips to load in a later update(),
    // with the count of updates when each was asked for.
    struct Later {
        const engine::SoundAsset* clip = nullptr;
        std::uint64_t asked = 0;
    };
    std::vector<Later> later_;
    std::uint64_t updates_ = 0;
    std::vector<Voice> voices_;
};

}  // namespace frontend
