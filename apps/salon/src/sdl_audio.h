#pragma once

// Sound through SDL2_mixer: WAVs loaded once per sound asset (Mix_LoadWAV),
// each audio source on a channel of its own while it plays (looping ones with
// loop -1), stop halts that source's channel, and a destroyed object's sound
// stops. Without an audio device every call does nothing and the log says so
// once.

#include <SDL_mixer.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/lifetime.h"
#include "platform.h"

namespace frontend {

class NoticeBoard;

class SdlAudio : public AudioOutput {
public:
    explicit SdlAudio(NoticeBoard& notices);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    bool available() const override { return open_; }
    void play(const engine::GameObject& owner, const engine::SoundAsset& clip, bool loop, float volume) override;
    void stop(const engine::GameObject& owner) override;
    bool playing(const engine::GameObject& owner) const override;
    void update() override;

    static constexpr int kChannels = 32;

private:
    struct Voice {
        const engine::GameObject* owner = nullptr;
        std::weak_ptr<engine::Lifetime> life;
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* chunk(const engine::SoundAsset& clip);
    void halt(int channel);

    NoticeBoard& notices_;
    bool subsystem_ = false;
    bool open_ = false;
    std::unordered_map<const engine::SoundAsset*, Mix_Chunk*> chunks_;
    std::vector<Voice> voices_;
};

}  // namespace frontend
