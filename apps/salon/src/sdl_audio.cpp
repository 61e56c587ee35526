#include "sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/assets.h"
#include "engine/object.h"
#include "notices.h"

namespace frontend {

SdlAudio::SdlAudio(NoticeBoard& notices, bool background) : notices_(notices), background_(background) {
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
    // What the world asked to play was let go of with it (release()); a
    // clip loading still is waited for, and freed without a word, since the
    // asset it was for may be gone.
    for (auto& [clip, l] : loading_) {
        l->worker.join();
        if (l->chunk != nullptr) Mix_FreeChunk(l->chunk);
    }
    loading_.clear();
    if (open_) {
        Mix_HaltChannel(-1);
        freeChunks();
        Mix_CloseAudio();
    }
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::freeChunks() {
    for (auto& [clip, c] : chunks_)
        if (c != nullptr) Mix_FreeChunk(c);
    chunks_.clear();
}

void SdlAudio::release() {
    finishLoads(true);
    waiting_.clear();
    later_.clear();
    if (!open_) return;
    Mix_HaltChannel(-1);
    for (Voice& v : voices_) v = Voice{};
    freeChunks();
}

void SdlAudio::leaveOpenForExit() {
    release();  // the device plays silence until the process ends
    open_ = false;
    subsystem_ = false;
}

void SdlAudio::finishLoads(bool wait) {
    for (auto it = loading_.begin(); it != loading_.end();) {
        Loading& l = *it->second;
        if (!wait && !l.done.load(std::memory_order_acquire)) {
            ++it;
            continue;
        }
        l.worker.join();
        const engine::SoundAsset* clip = it->first;
        if (l.chunk == nullptr)
            notices_.once("sound:" + clip->name, "cannot play the sound " + clip->path.string() + ": " + l.error);
        chunks_[clip] = l.chunk;
        it = loading_.erase(it);
    }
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

void SdlAudio::start(const engine::GameObject& owner, Mix_Chunk* c, bool loop, float volume) {
    const int channel = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) {
        notices_.once("channels", "too many sounds at once: some are not heard");
        return;
    }
    Mix_Volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    voices_[static_cast<size_t>(channel)] = Voice{&owner, owner.lifetime(), c};
}

void SdlAudio::play(const engine::GameObject& owner, const engine::SoundAsset& clip, bool loop, float volume) {
    if (!open_) return;
    stop(owner);  // playing again restarts
    finishLoads(false);
    if (chunks_.find(&clip) == chunks_.end()) {
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(clip.path, ec);
        const bool asked = loading_.count(&clip) != 0 ||
                           std::any_of(later_.begin(), later_.end(), [&](const Later& l) { return l.clip == &clip; });
        if (asked || (!ec && bytes > kBackgroundBytes)) {
            if (!asked && background_) {
                auto l = std::make_unique<Loading>();
                Loading* raw = l.get();
                const std::string path = clip.path.string();
                raw->worker = std::thread([raw, path] {
                    raw->chunk = Mix_LoadWAV(path.c_str());
                    if (raw->chunk == nullptr) raw->error = Mix_GetError();
                    raw->done.store(true, std::memory_order_release);
                    SDL_TLSCleanup();  // SDL's error text of this thread, which is not SDL's own
                });
                loading_.emplace(&clip, std::move(l));
            } else if (!asked) {
                later_.push_back({&clip, updates_});
            }
            waiting_.push_back({&owner, owner.lifetime(), &clip, loop, volume});
            return;
        }
    }
    Mix_Chunk* c = chunk(clip);
    if (c != nullptr) start(owner, c, loop, volume);
}

void SdlAudio::stop(const engine::GameObject& owner) {
    if (!open_) return;
    std::erase_if(waiting_, [&](const Waiting& w) { return w.owner == &owner; });
    for (int ch = 0; ch < kChannels; ++ch)
        if (voices_[static_cast<size_t>(ch)].owner == &owner) halt(ch);
}

bool SdlAudio::playing(const engine::GameObject& owner) const {
    if (!open_) return false;
    for (const Waiting& w : waiting_)
        if (w.owner == &owner) return true;
    for (int ch = 0; ch < kChannels; ++ch) {
        const Voice& v = voices_[static_cast<size_t>(ch)];
        if (v.owner == &owner && Mix_Playing(ch) != 0 && Mix_GetChunk(ch) == v.chunk) return true;
    }
    return false;
}

void SdlAudio::update() {
    if (!open_) return;
    if (!loading_.empty()) finishLoads(false);
    // A clip asked for in a frame is loaded in the next frame's update:
    // after the frame that asked for it has been shown.
    ++updates_;
    std::erase_if(later_, [&](const Later& l) {
        if (l.asked + 2 > updates_) return false;
        chunk(*l.clip);
        return true;
    });
    // Plays whose clip has come in start now, unless their object has gone.
    for (size_t i = 0; i < waiting_.size();) {
        const Waiting w = waiting_[i];
        auto life = w.life.lock();
        const auto loaded = chunks_.find(w.clip);
        if (life && life->alive && loaded == chunks_.end()) {
            ++i;
            continue;
        }
        waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
        if (life && life->alive && loaded->second != nullptr) start(*w.owner, loaded->second, w.loop, w.volume);
    }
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
