// "Did you mean" hints: the closest candidate by edit distance, when it is
// close enough for the word's length.

#include "scene_suggest.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "scene_desc.h"

namespace engine::scene {

namespace {

// Edit distance counting a swap of neighbours as one edit (optimal string
// alignment).
std::size_t editDistance(std::string_view a, std::string_view b) {
    const std::size_t w = b.size() + 1;
    std::vector<std::size_t> d((a.size() + 1) * w);
    for (std::size_t i = 0; i <= a.size(); ++i) d[i * w] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            std::size_t v = std::min({d[(i - 1) * w + j] + 1, d[i * w + j - 1] + 1, d[(i - 1) * w + j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                v = std::min(v, d[(i - 2) * w + j - 2] + 1);
            d[i * w + j] = v;
        }
    }
    return d[a.size() * w + b.size()];
}

}  // namespace

std::string didYouMean(std::string_view word, std::span<const std::string_view> candidates) {
    if (word.size() > kMaxHintedWord) return {};
    std::string_view best;
    std::size_t bestDistance = SIZE_MAX;
    for (std::string_view c : candidates) {
        if (c.size() > kMaxHintedWord) continue;
        std::size_t d = editDistance(word, c);
        if (d < bestDistance) {
            bestDistance = d;
            best = c;
        }
    }
    std::size_t limit = word.size() <= 4 ? 1 : (word.size() <= 8 ? 2 : 3);
    if (best.empty() || bestDistance > limit) return {};
    return "; did you mean " + quote(best) + "?";
}

}  // namespace engine::scene
