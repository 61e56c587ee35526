#pragma once

// Draws a World with SDL_Renderer: the camera's background in the letterboxed
// 2:3 view, the draw list (draw_list.h) clipped to the view, black bars
// outside it, and the advert overlay on top of everything.
//
// A frame first has every missing sprite texture made at once (in parallel,
// sprite_cache.h), then draws. A picture whose texture was rasterised for the
// size it is drawn at is copied at the texture's own size, never rescaled by
// a fraction of a pixel; turned and mirrored pictures go through the turn
// cache (turn_cache.h) when the renderer is the software one.

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "backdrop.h"
#include "draw_list.h"
#include "draw_op.h"
#include "overlay.h"
#include "sprite_cache.h"
#include "text_cache.h"
#include "turn_cache.h"

namespace engine {
class World;
}

namespace frontend {

class NoticeBoard;

class WorldRenderer {
public:
    // `rasterThreads`: see SpriteCache (1: rasterise on the main thread only).
    WorldRenderer(SDL_Renderer* renderer, NoticeBoard& notices, int rasterThreads = SpriteCache::kAutoThreads);
    ~WorldRenderer();
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    // Draws a whole frame into the back buffer (not shown). `sceneOnly`: the
    // world pass alone, without the canvas (buttons, grids) and the overlay
    // (a kept picture of the scene).
    void draw(const engine::World& world, std::span<const OverlayShape> overlay = {}, bool sceneOnly = false);
    // The back buffer as it is, as a PNG.
    bool savePng(const std::filesystem::path& file, std::string& error);
    // The part of the back buffer inside `view` (pixels), as a PNG's bytes.
    bool encodePng(const engine::Rect& view, std::string& png, int& width, int& height, std::string& error);
    // The back buffer as it is, as rows of RGB bytes.
    struct Pixels {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> rgb;  // width * height * 3, rows top to bottom
    };
    bool readPixels(Pixels& out, std::string& error);

    const DrawList& lastDrawList() const { return list_; }
    // Every text of the last frame drawn, where it went (the overlay's labels
    // with no object).
    struct DrawnText {
        const engine::GameObject* object = nullptr;
        Quad quad;       // the rendered text's rectangle on the screen
        Quad box;        // the box it was fitted into
        int pixels = 0;  // its font size
    };
    const std::vector<DrawnText>& lastTexts() const { return drawnTexts_; }
    SpriteCache& sprites() { return sprites_; }
    TextCache& texts() { return texts_; }
    TurnCache& turns() { return turns_; }
    // The software renderer's kept bottom of the frame (backdrop.h).
    Backdrop& backdrop() { return backdrop_; }

private:
    // How a picture may be copied.
    struct CopyHints {
        int width = 0;  // > 0: at this whole-pixel size (the texture's own)
        int height = 0;
        const TurnCache::Source* turnable = nullptr;  // what it shows, when turned copies may be kept
    };
    // What drawing the item takes (its textures made or found now).
    DrawOp resolve(const DrawItem& item);
    DrawOp copyOp(SDL_Texture* texture, const SDL_Rect& source, const Quad& quad, engine::Color color,
                  const CopyHints& hints);
    // Whether the renderer would scale `source` to `dst`.
    bool scaled(const SDL_Rect& source, const SDL_FRect& dst) const;
    // `source` of `texture` drawn onto the quad's corners as two triangles.
    DrawOp trianglesOp(SDL_Texture* texture, const SDL_Rect& source, const Quad& quad, engine::Color color);
    DrawOp fillOp(const Quad& quad, engine::Color color);
    DrawOp textOp(const std::string& text, float pixels, const Quad& box, engine::Color color,
                  const engine::GameObject* object);

    SDL_Renderer* renderer_;
    NoticeBoard& notices_;
    SpriteCache sprites_;
    TextCache texts_;
    TurnCache turns_;
    Backdrop backdrop_;
    bool software_ = false;       // SDL's software renderer
    SDL_Texture* dot_ = nullptr;  // a soft round dot for particles without a sprite
    DrawListBuilder builder_;
    DrawList list_;
    std::vector<SpriteCache::Request> requests_;
    std::vector<Layer> layers_;
    std::uint64_t texturesDropped_ = 0;  // by the caches, as of the last frame kept
    std::vector<DrawnText> drawnTexts_;
};

}  // namespace frontend
