/*
 * Plays each object's sound on a mixer channel, through a device that opens only after the start.
 * Until open() succeeds, play() queues in early_, and playEarly() later sends those requests
 * through play() again. Once open, a clip that is cached or short starts at once, while a long one
 * leaves its play in waiting_ until the clip reaches chunks_. update() has to run regularly, since
 * it starts waiting plays and clears ended voices. Worker threads write only to their own Loading
 * entry.
 */
#include "sdl_audio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "engine/assets.h"
#include "engine/object.h"
#include "notices.h"

namespace frontend {

SdlAudio::SdlAudio(NoticeBoard& notices, bool background, std::shared_ptr<MixerLibrary> library, Clock clock)
    : notices_(notices), library_(std::move(library)), clock_(std::move(clock)), background_(background) {}

// None is final: open() tries only from NotYet, so a failed device is not tried again. The queue
// is emptied because playing() would go on reporting its sounds.
void SdlAudio::noDevice(const std::string& why) {
    notices_.once("audio", why);
    device_ = Device::None;
    early_.clear();
}

bool SdlAudio::open() {
    if (device_ != Device::NotYet) return device_ == Device::Open;
    mix_ = library_ ? library_->wait() : nullptr;
    if (mix_ == nullptr) {
        noDevice("no sound library: the game runs silent (" +
                 (library_ ? library_->error() : std::string("none given")) + ")");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        noDevice(std::string("no audio device: the game runs silent (") + SDL_GetError() + ")");
        return false;
    }
    // Set before the mixer opens, so that the destructor gives the subsystem back even when
    // openAudio() fails.
    subsystem_ = true;
    if (mix_->openAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        noDevice(std::string("no audio device: the game runs silent (") + Mix_GetError() + ")");
        return false;
    }
    device_ = Device::Open;
    mix_->allocateChannels(kChannels);
    voices_.resize(kChannels);
    // The state must be Open and voices_ sized by now: play() would otherwise queue these again,
    // and start() writes voices_ by channel number.
    playEarly();
    return true;
}

void SdlAudio::frameShown() {
    if (device_ != Device::NotYet) return;
    if (framesShown_ < 2) ++framesShown_;
    if (!background_ && framesShown_ < 2) return;
    if (!library_ || library_->ready()) open();
}

void SdlAudio::playEarly() {
    const auto now = clock_();
    int late = 0;
    std::vector<Early> asked;
    // play() calls stop(), which erases from early_, so the loop walks a list of its own.
    asked.swap(early_);
    for (const Early& e : asked) {
        auto life = e.play.life.lock();
        if (!life || !life->alive) continue;
        const std::chrono::duration<double> since = now - e.asked;
        // With 0.5 s gone by, a 0.3 s click is dropped and counted, while a 2 s sound still
        // starts, from its beginning.
        if (!e.play.loop && since.count() >= e.play.clip->lengthSeconds) {
            ++late;
            continue;
        }
        play(*e.play.owner, *e.play.clip, e.play.loop, e.play.volume);
    }
    if (late > 0)
        notices_.once("audio-late", "the audio device opened late: " + std::to_string(late) +
                                        " short sound(s) asked for before then were left out");
}

SdlAudio::~SdlAudio() {
    // What the world asked to play was let go of with it (release()); a
    // clip loading still is waited for, and freed without a word, since the
    // asset it was for may be gone.
    for (auto& [clip, l] : loading_) {
        // Joining comes first: only then is l->chunk surely written, and destroying a thread still
        // joinable would end the process.
        l->worker.join();
        if (l->chunk != nullptr) mix_->freeChunk(l->chunk);
    }
    loading_.clear();
    if (device_ == Device::Open) {
        mix_->haltChannel(-1);
        freeChunks();
        mix_->closeAudio();
    }
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::freeChunks() {
    for (auto& [clip, c] : chunks_)
        if (c != nullptr) mix_->freeChunk(c);
    chunks_.clear();
}

// Forgets what is keyed by the address of an object or asset, since a later one may get the same
// address. Unfinished loads are waited for first, so that their chunks are freed with the rest.
// The assets must still exist here: a failed load reads the clip's name and path.
void SdlAudio::release() {
    finishLoads(true);
    waiting_.clear();
    later_.clear();
    early_.clear();
    if (device_ != Device::Open) return;
    mix_->haltChannel(-1);
    for (Voice& v : voices_) v = Voice{};
    freeChunks();
}

void SdlAudio::leaveOpenForExit() {
    release();  // the device plays silence until the process ends
    // With None and no subsystem held, the destructor skips both closeAudio() and
    // SDL_QuitSubSystem(), and later plays are ignored.
    device_ = Device::None;
    subsystem_ = false;
}

void SdlAudio::finishLoads(bool wait) {
    for (auto it = loading_.begin(); it != loading_.end();) {
        Loading& l = *it->second;
        // The acquire pairs with the worker's release store: once done reads true, chunk and error
        // are complete.
        if (!wait && !l.done.load(std::memory_order_acquire)) {
            ++it;
            continue;
        }
        l.worker.join();
        const engine::SoundAsset* clip = it->first;
        if (l.chunk == nullptr)
            notices_.once("sound:" + clip->name, "cannot play the sound " + clip->path.string() + ": " + l.error);
        // A null chunk is stored too, which marks the clip as failed so that later plays do not
        // load it again.
        chunks_[clip] = l.chunk;
        it = loading_.erase(it);
    }
}

Mix_Chunk* SdlAudio::chunk(const engine::SoundAsset& clip) {
    auto it = chunks_.find(&clip);
    if (it != chunks_.end()) return it->second;
    Mix_Chunk* c = mix_->loadWav(clip.path.string().c_str());
    if (c == nullptr)
        notices_.once("sound:" + clip.name, "cannot play the sound " + clip.path.string() + ": " + Mix_GetError());
    chunks_.emplace(&clip, c);
    return c;
}

void SdlAudio::halt(int channel) {
    Voice& v = voices_[static_cast<size_t>(channel)];
    if (v.owner != nullptr && mix_->playing(channel) != 0 && mix_->chunkOn(channel) == v.chunk)
        mix_->haltChannel(channel);
    v = Voice{};
}

void SdlAudio::start(const engine::GameObject& owner, Mix_Chunk* c, bool loop, float volume) {
    // Channel -1 asks for a free one, and the result is negative when there is none; loop count -1
    // repeats without end, 0 plays once.
    const int channel = mix_->playChannel(-1, c, loop ? -1 : 0);
    if (channel < 0) {
        notices_.once("channels", "too many sounds at once: some are not heard");
        return;
    }
    // Rounded to the mixer's scale of 0 to 128: 0.3 gives 38, and 1.7 is clamped to 128.
    mix_->volume(channel, static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
    voices_[static_cast<size_t>(channel)] = Voice{&owner, owner.lifetime(), c};
}

void SdlAudio::play(const engine::GameObject& owner, const engine::SoundAsset& clip, bool loop, float volume) {
    if (device_ == Device::None) return;
    stop(owner);  // playing again restarts
    if (device_ == Device::NotYet) {
        early_.push_back({{&owner, owner.lifetime(), &clip, loop, volume}, clock_()});
        return;
    }
    finishLoads(false);
    if (chunks_.find(&clip) == chunks_.end()) {
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(clip.path, ec);
        const bool asked = loading_.count(&clip) != 0 ||
                           std::any_of(later_.begin(), later_.end(), [&](const Later& l) { return l.clip == &clip; });
        // A file of 262144 bytes loads at once, one byte more makes it a long clip. If the size
        // cannot be read, chunk() below tries the file and reports a failure. A clip already on
        // its way is not loaded twice; the play just joins waiting_.
        if (asked || (!ec && bytes > kBackgroundBytes)) {
            if (!asked && background_) {
                auto l = std::make_unique<Loading>();
                // The Loading stays at this address when its owner moves into the map, so the
                // worker can keep a plain pointer.
                Loading* raw = l.get();
                const std::string path = clip.path.string();
                raw->worker = std::thread([raw, path, mix = mix_] {
                    raw->chunk = mix->loadWav(path.c_str());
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
    std::erase_if(early_, [&](const Early& e) { return e.play.owner == &owner; });
    if (device_ != Device::Open) return;
    std::erase_if(waiting_, [&](const Waiting& w) { return w.owner == &owner; });
    for (int ch = 0; ch < kChannels; ++ch)
        if (voices_[static_cast<size_t>(ch)].owner == &owner) halt(ch);
}

bool SdlAudio::playing(const engine::GameObject& owner) const {
    for (const Early& e : early_)
        if (e.play.owner == &owner) return true;
    if (device_ != Device::Open) return false;
    for (const Waiting& w : waiting_)
        if (w.owner == &owner) return true;
    for (int ch = 0; ch < kChannels; ++ch) {
        const Voice& v = voices_[static_cast<size_t>(ch)];
        if (v.owner == &owner && mix_->playing(ch) != 0 && mix_->chunkOn(ch) == v.chunk) return true;
    }
    return false;
}

void SdlAudio::update() {
    // Plays waiting for the device let go of objects that have gone.
    std::erase_if(early_, [](const Early& e) {
        auto life = e.play.life.lock();
        return !life || !life->alive;
    });
    if (device_ != Device::Open) return;
    if (!loading_.empty()) finishLoads(false);
    // A clip asked for in a frame is loaded in the next frame's update:
    // after the frame that asked for it has been shown.
    ++updates_;
    std::erase_if(later_, [&](const Later& l) {
        // Asked for at count 7, a clip is left by the update() that makes it 8 and loaded by the
        // one that makes it 9.
        if (l.asked + 2 > updates_) return false;
        chunk(*l.clip);
        return true;
    });
    // Plays whose clip has come in start now, unless their object has gone.
    for (size_t i = 0; i < waiting_.size();) {
        const Waiting w = waiting_[i];
        auto life = w.life.lock();
        const auto loaded = chunks_.find(w.clip);
        // A living object gets past this only with its clip in chunks_, so loaded can be
        // dereferenced below; a gone object's entry is dropped even while its clip loads.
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
        else if (mix_->playing(ch) == 0)
            v = Voice{};
    }
}

}  // namespace frontend
