#pragma once

// Text for SDL_Renderer through SDL2_ttf, in one font found at run time
// (DejaVu Sans Bold from fonts-dejavu-core, or another common sans font; the
// SALON_FONT environment variable names the one to use instead). Each (text, pixel size, wrap
// width) is rendered once in white and tinted when drawn; unused ones are
// dropped after a while. Without any font, text is not drawn and the log
// says so once.

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace frontend {

class NoticeBoard;

class TextCache {
public:
    TextCache(SDL_Renderer* renderer, NoticeBoard& notices);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Rendered {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
    };
    // `pixels` is the font size; `wrapWidth` > 0 wraps lines at that width.
    Rendered text(const std::string& text, int pixels, int wrapWidth);
    void endFrame();
    bool hasFont() const { return font_ != nullptr; }
    const std::string& fontPath() const { return fontPath_; }

    // Where fonts are looked for, in order.
    static std::vector<std::string> candidates();

    static constexpr std::uint64_t kKeepFrames = 300;

private:
    struct Entry {
        Rendered rendered;
        std::uint64_t lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    NoticeBoard& notices_;
    bool ttfStarted_ = false;
    TTF_Font* font_ = nullptr;
    std::string fontPath_;
    int fontPixels_ = 0;
    std::unordered_map<std::string, Entry> cache_;
    std::string key_;
    std::uint64_t frame_ = 0;
};

}  // namespace frontend
