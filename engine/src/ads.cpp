/*
 * Turns ad data into text: the extras of a request joined as key=value pairs, and a fixed name for
 * a banner size, a banner place or a show result.
 */
#include "engine/ads.h"

namespace engine::ads {

std::string AdRequest::extrasText() const {
    std::string text;
    for (const auto& [key, value] : extras_) {
        // The separator goes before each pair but the first. A pair adds at least its '=', so text
        // is empty only at the start: a=1 and b=2 give "a=1&b=2".
        if (!text.empty()) text += '&';
        text += key;
        text += '=';
        text += value;
    }
    return text;
}

std::string_view bannerSizeName(BannerSize size) { return size == BannerSize::Smart ? "smart" : "standard"; }

std::string_view bannerPlaceName(BannerPlace place) {
    switch (place) {
        case BannerPlace::Top:
            return "top";
        case BannerPlace::Bottom:
            return "bottom";
        case BannerPlace::TopLeft:
            return "top-left";
        case BannerPlace::TopRight:
            return "top-right";
        case BannerPlace::BottomLeft:
            return "bottom-left";
        case BannerPlace::BottomRight:
            return "bottom-right";
    }
    // Reached by a value that matches no case above.
    return "?";
}

std::string_view showResultName(ShowResult result) {
    switch (result) {
        case ShowResult::Failed:
            return "failed";
        case ShowResult::Skipped:
            return "skipped";
        case ShowResult::Finished:
            return "finished";
    }
    return "?";
}

}  // namespace engine::ads
