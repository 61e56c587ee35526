/*
 * Maps the ad enums to the words used for them, and result words back to the enum, through tables
 * indexed by enum value. The order of each table must therefore follow its enum. It also joins a
 * request's extras into one text and hands out the AdNetworks a world keeps among its host
 * services.
 */
#include "ads/networks.h"

#include <array>

#include "engine/world.h"

namespace engine::ads {

AdNetworks& networks(World& world) { return world.hostService<AdNetworks>(); }

std::string AdRequest::extrasText() const {
    std::string text;
    for (const auto& [key, value] : extras_) {
        // Even an empty pair leaves "=", so just the first pair goes without "&": (a, 1), (b, 2)
        // gives "a=1&b=2".
        if (!text.empty()) text += '&';
        text += key;
        text += '=';
        text += value;
    }
    return text;
}

namespace {

// Names by enum value.
constexpr std::array<std::string_view, 2> kSizeNames{"standard", "smart"};
constexpr std::array<std::string_view, 6> kPlaceNames{"top",       "bottom",      "top-left",
                                                      "top-right", "bottom-left", "bottom-right"};
constexpr std::array<std::string_view, 3> kResultNames{"failed", "skipped", "finished"};

template <size_t N, class E>
std::string_view nameOf(const std::array<std::string_view, N>& names, E value) {
    // A negative value becomes a huge size_t, so it fails the same bound test and gives "?".
    const auto i = static_cast<size_t>(value);
    return i < N ? names[i] : std::string_view("?");
}

}  // namespace

std::string_view bannerSizeName(BannerSize size) { return nameOf(kSizeNames, size); }

std::string_view bannerPlaceName(BannerPlace place) { return nameOf(kPlaceNames, place); }

std::string_view showResultName(ShowResult result) { return nameOf(kResultNames, result); }

// The match is exact; without one, `result` keeps its old value.
bool parseShowResult(std::string_view text, ShowResult& result) {
    for (size_t i = 0; i < kResultNames.size(); ++i)
        if (text == kResultNames[i]) {
            result = static_cast<ShowResult>(i);
            return true;
        }
    return false;
}

}  // namespace engine::ads
