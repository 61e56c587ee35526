#pragma once

// Text for SDL_Renderer through SDL2_ttf, in one font found at run time
// (DejaVu Sans Bold from fonts-dejavu-core, or another common sans font; the
// SALON_FONT environment variable names the one to use instead). Text is
// fitted into its box: at its own size when it fits there, on one line or
// broken at blanks into centred lines, else at the largest smaller size at
// which it does, so it never spills out of its box at any window size. Each
// (text, size, box) is laid out and rendered once in white and tinted when
// drawn; unused ones are dropped after a while. Without any font, text is not
// drawn and the log says so once.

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
        int width = 0;  // within the box
        int height = 0;
        int pixels = 0;  // the font size it was rendered at
    };
    // `text` at font size `pixels`, or smaller, fitted into boxWidth x
    // boxHeight pixels. No texture when it fits at no size of kMinPixels or
    // more (or there is no font).
    Rendered text(const std::string& text, int pixels, int boxWidth, int boxHeight);
    void endFrame();
    bool hasFont() const { return font_ != nullptr; }
    // Textures destroyed so far (a new one may come at the same address).
    std::uint64_t texturesDropped() const { return dropped_; }
    const std::string& fontPath() const { return fontPath_; }

    // Where fonts are looked for, in order.
    static std::vector<std::string> candidates();

    static constexpr std::uint64_t kKeepFrames = 300;
    static constexpr int kMinPixels = 4;
    static constexpr int kMaxPixels = 512;

private:
    struct Entry {
        Rendered rendered;
        std::uint64_t lastUsed = 0;
    };
    void setSize(int pixels);
    int width(const std::string& line);
    // The lines of `text` at font size `pixels` for a box of that size,
    // joined by '\n'; false when they do not fit it.
    bool layout(const std::string& text, int pixels, int boxWidth, int boxHeight, std::string& lines);
    Rendered render(const std::string& lines, int pixels);

    SDL_Renderer* renderer_;
    NoticeBoard& notices_;
    bool ttfStarted_ = false;
    TTF_Font* font_ = nullptr;
    std::string fontPath_;
    int fontPixels_ = 0;
    std::unordered_map<std::string, Entry> cache_;
    std::string key_;
    std::uint64_t frame_ = 0;
    std::uint64_t dropped_ = 0;
};

}  // namespace frontend
