#pragma once

// Draws a World with SDL_Renderer: the camera's background in the letterboxed
// 2:3 view, the draw list (draw_list.h) clipped to the view, black bars
// outside it, and the advert overlay on top of everything.

#include <SDL.h>

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "draw_list.h"
#include "sprite_cache.h"
#include "test_ads.h"
#include "text_cache.h"

namespace engine {
class World;
}

namespace frontend {

class NoticeBoard;

class WorldRenderer {
public:
    WorldRenderer(SDL_Renderer* renderer, NoticeBoard& notices);
    ~WorldRenderer();
    WorldRenderer(const WorldRenderer&) = delete;
    WorldRenderer& operator=(const WorldRenderer&) = delete;

    // Draws a whole frame into the back buffer (not shown).
    void draw(const engine::World& world, std::span<const OverlayShape> overlay = {});
    // The back buffer as it is, as a PNG.
    bool savePng(const std::filesystem::path& file, std::string& error);
    // The back buffer as it is, as rows of RGB bytes.
    struct Pixels {
        int width = 0;
        int height = 0;
        std::vector<unsigned char> rgb;  // width * height * 3, rows top to bottom
    };
    bool readPixels(Pixels& out, std::string& error);

    const DrawList& lastDrawList() const { return list_; }
    SpriteCache& sprites() { return sprites_; }
    TextCache& texts() { return texts_; }

private:
    void drawItem(const DrawItem& item);
    void copyQuad(SDL_Texture* texture, const SDL_Rect& source, const Quad& quad, engine::Color color);
    void fillQuad(const Quad& quad, engine::Color color);
    void drawText(const std::string& text, float pixels, const Quad& box, engine::Color color);

    SDL_Renderer* renderer_;
    NoticeBoard& notices_;
    SpriteCache sprites_;
    TextCache texts_;
    SDL_Texture* dot_ = nullptr;  // a soft round dot for particles without a sprite
    DrawListBuilder builder_;
    DrawList list_;
};

}  // namespace frontend
