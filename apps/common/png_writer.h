#pragma once

// A small PNG writer with no library under it: an image of palette indices
// (at most 16 colours, 4 bits a pixel), its data kept in stored (not
// compressed) deflate blocks. For the headless driver's pictures, which are
// flat shapes; the window writes its frames through its image library.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace apps {

struct IndexedImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;                  // width * height indices, rows top to bottom
    std::vector<std::array<std::uint8_t, 3>> palette;  // 1 to 16 colours (RGB)
};

// The whole file's bytes.
std::string encodePng(const IndexedImage& image);

}  // namespace apps
