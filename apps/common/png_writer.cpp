/*
 * Builds a PNG in memory from palette indices, packing two pixels into each byte. encodePng lays
 * out the rows, wraps them in a zlib stream and frames each part as a chunk. Decoders rely on the
 * chunk order: header, palette, data, end.
 */
#include "common/png_writer.h"

#include <algorithm>
#include <string_view>

#include "engine/photo_album.h"

namespace apps {

namespace {

void put32(std::string& out, std::uint32_t v) {
    out += static_cast<char>((v >> 24) & 0xffu);
    out += static_cast<char>((v >> 16) & 0xffu);
    out += static_cast<char>((v >> 8) & 0xffu);
    out += static_cast<char>(v & 0xffu);
}

void chunk(std::string& out, std::string_view type, std::string_view data) {
    // The length counts the data alone, while the CRC covers type and data but not the length, so
    // start is taken after the length is written.
    put32(out, static_cast<std::uint32_t>(data.size()));
    const size_t start = out.size();
    out += type;
    out += data;
    put32(out, engine::crc32(std::string_view(out).substr(start)));
}

std::uint32_t adler32(std::string_view bytes) {
    std::uint32_t a = 1, b = 0;
    for (const char ch : bytes) {
        a = (a + static_cast<unsigned char>(ch)) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

// A zlib stream of stored blocks.
std::string storedZlib(std::string_view raw) {
    std::string out;
    out += '\x78';
    out += '\x01';
    size_t at = 0;
    // A block's length field has 16 bits, so 70000 bytes become a block of 65535 and a final one
    // of 4465. Testing at the end gives empty input its one final block.
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(n & 0xffu);
        out += static_cast<char>((n >> 8) & 0xffu);
        out += static_cast<char>(~n & 0xffu);
        out += static_cast<char>((~n >> 8) & 0xffu);
        out.append(raw.substr(at, n));
        at += n;
    } while (at < raw.size());
    put32(out, adler32(raw));
    return out;
}

}  // namespace

// pixels must hold width * height entries, as the loops index it directly. An index above 15 keeps
// only its low four bits.
std::string encodePng(const IndexedImage& image) {
    const size_t w = static_cast<size_t>(image.width), h = static_cast<size_t>(image.height);
    const size_t rowBytes = (w + 1) / 2;
    std::string raw;
    raw.reserve(h * (rowBytes + 1));
    for (size_t y = 0; y < h; ++y) {
        raw += '\0';  // no filter
        for (size_t x = 0; x < w; x += 2) {
            const std::uint8_t hi = image.pixels[y * w + x] & 0x0fu;
            // With an odd width the last byte's low half is zero: indices 1, 2, 3 become 0x12,
            // 0x30.
            const std::uint8_t lo = x + 1 < w ? image.pixels[y * w + x + 1] & 0x0fu : 0;
            raw += static_cast<char>((hi << 4) | lo);
        }
    }
    std::string header;
    put32(header, static_cast<std::uint32_t>(w));
    put32(header, static_cast<std::uint32_t>(h));
    header += '\x04';  // bit depth
    header += '\x03';  // palette colours
    header += std::string(3, '\0');
    std::string palette;
    for (const auto& c : image.palette) palette.append(reinterpret_cast<const char*>(c.data()), 3);

    std::string out("\x89PNG\r\n\x1a\n", 8);
    chunk(out, "IHDR", header);
    chunk(out, "PLTE", palette);
    chunk(out, "IDAT", storedZlib(raw));
    chunk(out, "IEND", {});
    return out;
}

}  // namespace apps
