/*
 * Fits a string into a pixel box and hands back a white texture of it, kept in a map keyed by
 * size, box and text. A miss runs the layout at the asked size, searches smaller sizes if that
 * fails, then renders the lines found; a hit only refreshes the entry's last-used frame. Measuring
 * and rendering share one font whose current size is state, so both set it first. The end-of-frame
 * call must run once per frame, as it is the clock by which unused entries age out.
 */
#include "text_cache.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "notices.h"
#include "sprite_cache.h"

namespace frontend {

std::vector<std::string> TextCache::candidates() {
    std::vector<std::string> out;
    // A font named by the player is the only one tried.
    if (const char* env = std::getenv("SALON_FONT"); env != nullptr && *env != '\0') return {env};
    for (const char* p : {
             "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",  // Debian, Ubuntu
             "/usr/share/fonts/dejavu/DejaVuSans-Bold.ttf",           // Fedora
             "/usr/share/fonts/TTF/DejaVuSans-Bold.ttf",              // Arch
             "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
             "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
             "/usr/share/fonts/truetype/freefont/FreeSansBold.ttf",
             "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
         })
        out.emplace_back(p);
    return out;
}

TextCache::TextCache(SDL_Renderer* renderer, NoticeBoard& notices) : renderer_(renderer), notices_(notices) {
    if (TTF_Init() != 0) {  // counted: every successful init is paired with a quit
        notices_.once("font", std::string("no text: SDL2_ttf cannot start: ") + TTF_GetError());
        return;
    }
    // Remembered apart from font_, so the destructor balances a successful init even when no font
    // was opened.
    ttfStarted_ = true;
    for (const std::string& path : candidates()) {
        std::error_code ec;
        // The error_code form does not throw: a path that cannot be examined is passed over like a
        // missing one.
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        font_ = TTF_OpenFont(path.c_str(), 32);
        if (font_ != nullptr) {
            fontPath_ = path;
            fontPixels_ = 32;
            TTF_SetFontWrappedAlign(font_, TTF_WRAPPED_ALIGN_CENTER);
            break;
        }
    }
    if (font_ == nullptr)
        notices_.once("font",
                      "no font found (install fonts-dejavu-core, or set SALON_FONT to a .ttf file): text is not drawn");
}

// Textures belong to renderer_, so it must still exist here; the font is closed before TTF_Quit,
// while the library is still up.
TextCache::~TextCache() {
    for (auto& [k, e] : cache_)
        if (e.rendered.texture != nullptr) SDL_DestroyTexture(e.rendered.texture);
    if (font_ != nullptr) TTF_CloseFont(font_);
    if (ttfStarted_) TTF_Quit();
}

// fontPixels_ mirrors the size font_ is really at. Needs a font: text() returns early without one,
// before anything reaches here.
void TextCache::setSize(int pixels) {
    if (fontPixels_ == pixels) return;
    TTF_SetFontSize(font_, pixels);
    fontPixels_ = pixels;
}

int TextCache::width(const std::string& line) {
    int w = 0, h = 0;
    if (line.empty() || TTF_SizeUTF8(font_, line.c_str(), &w, &h) != 0) return 0;
    return w;
}

bool TextCache::layout(const std::string& text, int pixels, int boxWidth, int boxHeight, std::string& lines) {
    setSize(pixels);
    lines.clear();
    int count = 0;
    const auto emit = [&](const std::string& line) {
        if (count++ > 0) lines += '\n';
        lines += line;
    };
    // Each paragraph (the text's own line breaks) broken at blanks, greedily:
    // as many words on a line as fit.
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(text.find('\n', start), text.size());
        std::string line;
        for (size_t at = start; at < end;) {
            if (text[at] == ' ') {
                ++at;
                continue;
            }
            const size_t stop = std::min(text.find(' ', at), end);
            std::string word = text.substr(at, stop - at);
            at = stop;
            std::string longer = line;
            if (!longer.empty()) longer += ' ';
            longer += word;
            if (width(longer) <= boxWidth) {
                line = std::move(longer);
                continue;
            }
            // With an empty line, `longer` was the word alone, so it is already known not to fit.
            // Past this check the word fits by itself and can begin the next line.
            if (line.empty() || width(word) > boxWidth) return false;  // a word wider than the box
            emit(line);
            line = std::move(word);
        }
        // Also emits an empty paragraph, so "a\n\nb" takes three lines and a trailing break adds
        // one.
        emit(line);
        if (end >= text.size()) break;
        start = end + 1;
    }
    // The first line takes the font's height, each further one the line skip: with height 30 and
    // skip 28, three lines need 30 + 2 * 28 = 86 pixels.
    return TTF_FontHeight(font_) + (count - 1) * TTF_FontLineSkip(font_) <= boxHeight;
}

TextCache::Rendered TextCache::render(const std::string& lines, int pixels) {
    setSize(pixels);
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = lines.find('\n') != std::string::npos
                         ? TTF_RenderUTF8_Blended_Wrapped(font_, lines.c_str(), white, 0)  // at the breaks only
                         : TTF_RenderUTF8_Blended(font_, lines.c_str(), white);
    Rendered r;
    if (s == nullptr) {
        notices_.once("text-render", std::string("cannot render text: ") + TTF_GetError());
        return r;
    }
    r.texture = textureFrom(renderer_, s);
    r.width = s->w;
    r.height = s->h;
    r.pixels = pixels;
    SDL_FreeSurface(s);
    if (r.texture != nullptr) SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
    return r;
}

TextCache::Rendered TextCache::text(const std::string& text, int pixels, int boxWidth, int boxHeight) {
    if (font_ == nullptr || text.empty() || boxWidth <= 0 || boxHeight <= 0) return {};
    pixels = std::clamp(pixels, kMinPixels, kMaxPixels);
    // Built after the clamp, so requests for 600 and 512 share an entry. The text comes last, as
    // in "32/200x50/Hello", so its own digits or slashes cannot be mistaken for the numbers.
    key_.clear();
    key_ += std::to_string(pixels);
    key_ += '/';
    key_ += std::to_string(boxWidth);
    key_ += 'x';
    key_ += std::to_string(boxHeight);
    key_ += '/';
    key_ += text;
    auto it = cache_.find(key_);
    if (it == cache_.end()) {
        // The largest size that fits, by halving the range (the sizes that
        // fit are, to a pixel of hinting, all those below one size).
        std::string lines;
        int size = pixels;
        if (!layout(text, pixels, boxWidth, boxHeight, lines)) {
            // `fits` is a size that fits, or 3 when none has yet; `tooBig` is one that does not.
            // From 32 with 20 the largest that fits: 17 fits, 24 does not, 20 fits, 22 and 21 do
            // not, leaving 20. If nothing fits, size stays 3 and the render loop is skipped.
            int fits = kMinPixels - 1, tooBig = pixels;
            while (tooBig - fits > 1) {
                const int mid = fits + (tooBig - fits) / 2;
                (layout(text, mid, boxWidth, boxHeight, lines) ? fits : tooBig) = mid;
            }
            size = fits;
        }
        // Rendered as laid out; should the surface come out larger all the
        // same, the next size down is tried.
        Rendered r;
        for (; size >= kMinPixels && r.texture == nullptr; --size) {
            // Laid out again because `lines` holds the last size probed, which may be one that was
            // too big.
            if (!layout(text, size, boxWidth, boxHeight, lines)) continue;
            r = render(lines, size);
            if (r.texture != nullptr && (r.width > boxWidth || r.height > boxHeight)) {
                SDL_DestroyTexture(r.texture);
                r = {};
            }
        }
        // An empty result is stored too, so text that fits at no size is not searched for again on
        // every frame.
        it = cache_.emplace(key_, Entry{r, frame_}).first;
    }
    it->second.lastUsed = frame_;
    // The texture stays owned by the cache; asking for it each frame keeps it from being dropped.
    return it->second.rendered;
}

void TextCache::endFrame() {
    ++frame_;
    if (frame_ % 60 != 0) return;
    for (auto it = cache_.begin(); it != cache_.end();) {
        // Checked on every 60th frame only: an entry last used in frame 10 survives the sweep at
        // 300 (290 frames old) and goes at 360.
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.rendered.texture != nullptr) {
                SDL_DestroyTexture(it->second.rendered.texture);
                ++dropped_;
            }
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace frontend
