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
    ttfStarted_ = true;
    for (const std::string& path : candidates()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        font_ = TTF_OpenFont(path.c_str(), 32);
        if (font_ != nullptr) {
            fontPath_ = path;
            fontPixels_ = 32;
            break;
        }
    }
    if (font_ == nullptr)
        notices_.once("font",
                      "no font found (install fonts-dejavu-core, or set SALON_FONT to a .ttf file): text is not drawn");
}

TextCache::~TextCache() {
    for (auto& [k, e] : cache_)
        if (e.rendered.texture != nullptr) SDL_DestroyTexture(e.rendered.texture);
    if (font_ != nullptr) TTF_CloseFont(font_);
    if (ttfStarted_) TTF_Quit();
}

TextCache::Rendered TextCache::text(const std::string& text, int pixels, int wrapWidth) {
    if (font_ == nullptr || text.empty()) return {};
    pixels = std::clamp(pixels, 4, 512);
    wrapWidth = std::max(0, wrapWidth);
    key_.clear();
    key_ += std::to_string(pixels);
    key_ += '/';
    key_ += std::to_string(wrapWidth);
    key_ += '/';
    key_ += text;
    auto it = cache_.find(key_);
    if (it == cache_.end()) {
        if (fontPixels_ != pixels) {
            TTF_SetFontSize(font_, pixels);
            fontPixels_ = pixels;
        }
        const SDL_Color white{255, 255, 255, 255};
        SDL_Surface* s =
            wrapWidth > 0 ? TTF_RenderUTF8_Blended_Wrapped(font_, text.c_str(), white, static_cast<Uint32>(wrapWidth))
                          : TTF_RenderUTF8_Blended(font_, text.c_str(), white);
        Rendered r;
        if (s != nullptr) {
            r.texture = textureFrom(renderer_, s);
            r.width = s->w;
            r.height = s->h;
            SDL_FreeSurface(s);
            if (r.texture != nullptr) SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
        } else {
            notices_.once("text-render", std::string("cannot render text: ") + TTF_GetError());
        }
        it = cache_.emplace(key_, Entry{r, frame_}).first;
    }
    it->second.lastUsed = frame_;
    return it->second.rendered;
}

void TextCache::endFrame() {
    ++frame_;
    if (frame_ % 60 != 0) return;
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame_ - it->second.lastUsed > kKeepFrames) {
            if (it->second.rendered.texture != nullptr) SDL_DestroyTexture(it->second.rendered.texture);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace frontend
