#include "sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/assets.h"
#include "engine/object.h"
#include "notices.h"

namespace frontend {

SdlAudio::SdlAudio(NoticeBoard& notices) : notices_(notices) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        notices_.once("audio", std::string("no audio device: the game runs silent (") + SDL_GetError() + ")");
        return;
    }
    subsystem_ = true;
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        notices_.once("audio", std::string("no audio device: the game runs silent (") + Mix_GetError() + ")");
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kChannels);
    voices_.resize(kChannels);
}

SdlAudio::~SdlAudio() {
    if (open_) {
        Mix_HaltChannel(-1);
        for (auto& [clip, c] : chunks_)
            if (c != nullptr) Mix_FreeChunk(c);
        Mix_CloseAudio();
    }
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mix_Chunk* SdlAudio::chunk(const engine::SoundAsset& clip) {
    auto it = chunks_.find(&clip);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = Mix_LoadWAV(clip.path.string().c_str());
    if (c == nullptr)
        notices_.once("sound:" + clip.name, "cannot play the sound " + clip.path.string() + ": " + Mix_GetError());
    chunks_.emplace(&clip, c);
    return c;
}

void SdlAudio::halt(int channel) {
    Voice& v = voices_[static_cast<size_t>(channel)];
    if (v.owner != nullptr && Mix_Playing(channel) != 0 && Mix_GetChunk(channel) == v.chunk) Mix_HaltChannel(channel);
    v = Voice{};
}

void SdlAudio::play(const engine::GameObject& owner, const engine::SoundAsset& clip, bool loop, float volume) {
    if (!open_) return;
    stop(owner);  // playing again restarts
    Mix_Chunk* c = chunk(clip);
    if (c == nullptr) return;
    const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) {
        notices_.once("channels", "too many sounds at once: some are not heard");
        return;
    }
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    voices_[static_cast<size_t>(channel)] = Voice{&owner, owner.lifetime(), c};
}

void SdlAudio::stop(const engine::GameObject& owner) {
    if (!open_) return;
    for (int ch = 0; ch < kChannels; ++ch)
        if (voices_[static_cast<size_t>(ch)].owner == &owner) halt(ch);
}

bool SdlAudio::playing(const engine::GameObject& owner) const {
    if (!open_) return false;
    for (int ch = 0; ch < kChannels; ++ch) {
        const Voice& v = voices_[static_cast<size_t>(ch)];
        if (v.owner == &owner && Mix_Playing(ch) != 0 && Mix_GetChunk(ch) == v.chunk) return true;
    }
    return false;
}

void SdlAudio::update() {
    if (!open_) return;
    for (int ch = 0; ch < kChannels; ++ch) {
        Voice& v = voices_[static_cast<size_t>(ch)];
        if (v.owner == nullptr) continue;
        auto life = v.life.lock();
        if (!life || !life->alive)
            halt(ch);
        else if (Mix_Playing(ch) == 0)
            v = Voice{};
    }
}

}  // namespace frontend
