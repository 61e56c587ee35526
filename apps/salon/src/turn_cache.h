#pragma once

// Turned and mirrored copies of pictures, for SDL's software renderer, which
// otherwise turns a picture into a temporary surface on every copy (four times
// the cost of an upright copy, and a dozen heap allocations). The copy for an
// angle bucket is made once, by that renderer's own turning code into a
// target texture, and then copied upright like any picture; unused copies are
// dropped after kKeepFrames frames.
//
// The bucket step depends on the picture's size: its corners are never more
// than a pixel from where the exact angle would put them, about as far as
// the renderer's own rounding to whole pixels moves them (1 degree while the
// corners are up to 115 pixels from the centre, finer for larger pictures,
// at least kMinStep), so a rocking button still moves every frame and looks
// the same.
// Only renderers that turn slowly use it; a GPU turns as it draws.

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace frontend {

// The renderer is SDL's software one.
bool drawsInSoftware(SDL_Renderer* renderer);

// A copy of `texture` (width x height) with the same pixels, in a texture of
// its own; nullptr when it cannot be made.
SDL_Texture* copyTexture(SDL_Renderer* renderer, SDL_Texture* texture, int width, int height);
// A copy of `texture` with `tint` (colour and alpha) multiplied into its
// pixels, as SDL tints a copy; nullptr when it cannot be made.
SDL_Texture* tintedCopy(SDL_Renderer* renderer, SDL_Texture* texture, int width, int height, SDL_Color tint);

class TurnCache {
public:
    explicit TurnCache(SDL_Renderer* renderer);
    ~TurnCache();
    TurnCache(const TurnCache&) = delete;
    TurnCache& operator=(const TurnCache&) = delete;

    // What a texture shows, so a copy outlives the texture it was made from
    // (a sprite and the size it was rasterised at).
    struct Source {
        const void* id = nullptr;
        int width = 0;
        int height = 0;
        friend bool operator==(const Source&, const Source&) = default;
    };

    // Where `source` of `texture` drawn into `dst` turned `angle` degrees
    // clockwise about its centre and flipped by `flip`, as SDL_RenderCopyExF
    // would draw it, comes from: `copy` copied whole into `to`, tinted as
    // the picture is (the copy is made now when it is missing, and counts as
    // used this frame). False when there is none (off, over its memory
    // budget, or the copy cannot be made): draw it exactly then.
    bool place(SDL_Texture* texture, Source what, const SDL_Rect& source, const SDL_FRect& dst, double angle,
               SDL_RendererFlip flip, SDL_Texture*& copy, SDL_Rect& to);
    void endFrame();

    // Used by the renderer: on for software renderers that have target
    // textures. Tests turn it off to compare with the exact drawing.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on && usable_; }

    // The bucket step in degrees for a picture of w x h pixels.
    static double stepDegrees(int width, int height);
    static constexpr double kMinStep = 0.25;
    static constexpr double kMaxStep = 1.0;
    static constexpr std::uint64_t kKeepFrames = 600;
    // Past this many bytes of copies, new angles are drawn exactly.
    static constexpr std::size_t kBudgetBytes = std::size_t{128} << 20;

    std::uint64_t copiesMade() const { return made_; }
    std::size_t copyCount() const { return copies_.size(); }
    std::size_t bytes() const { return bytes_; }
    // Copies destroyed so far (a new texture may come at the same address).
    std::uint64_t texturesDropped() const { return dropped_; }

private:
    struct Key {
        Source what;
        SDL_Rect source;
        int width;  // the drawn size, in whole pixels
        int height;
        int bucket;
        int flip;
        friend bool operator==(const Key& a, const Key& b) {
            return a.what == b.what && a.source.x == b.source.x && a.source.y == b.source.y &&
                   a.source.w == b.source.w && a.source.h == b.source.h && a.width == b.width && a.height == b.height &&
                   a.bucket == b.bucket && a.flip == b.flip;
        }
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Copy {
        SDL_Texture* texture = nullptr;
        int x = 0;  // where the drawn rectangle's top-left corner is in it
        int y = 0;
        int width = 0;
        int height = 0;
        std::uint64_t lastUsed = 0;
    };
    Copy* make(SDL_Texture* texture, const Key& key, const SDL_FRect& dst, double angle);
    void drop(const Copy& copy);

    SDL_Renderer* renderer_;
    bool usable_ = false;
    bool enabled_ = false;
    std::unordered_map<Key, Copy, KeyHash> copies_;
    std::size_t bytes_ = 0;
    std::uint64_t frame_ = 1;
    std::uint64_t made_ = 0;
    std::uint64_t dropped_ = 0;
};

}  // namespace frontend
