/*
 * Works out the format and playing length of a WAV sound by walking its RIFF chunks, without
 * decoding samples. One entry point takes bytes in memory and the other a file on disk; both wrap
 * their source in a ReadAt function and pass it to parse. The walk steps over sample data instead
 * of reading it, and stops once it has what the length calculation needs. Malformed input ends in
 * a WavError carrying the caller's label.
 */
#include "engine/wav_info.h"

#include <array>
#include <cstring>
#include <fstream>
#include <functional>

namespace engine {

namespace {

// Reads `n` bytes at `offset` into `out`; returns how many it got.
using ReadAt = std::function<std::size_t(std::uint64_t offset, unsigned char* out, std::size_t n)>;

// Built byte by byte, so neither host byte order nor alignment matters: the bytes 44 AC give
// 0xAC44, which is 44100.
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const unsigned char* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would
    // shift into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

[[noreturn]] void fail(const std::string& label, const std::string& what) {
    throw WavError("sound file " + label + ": " + what);
}

// For these format tags the length comes from the block size. Other formats prefer the sample
// count of a "fact" chunk, so the walk keeps looking for one.
bool pcmLike(const WavInfo& info) { return info.format == 1 || info.format == 3 || info.format == 0xFFFE; }

void checkRiffHeader(const ReadAt& readAt, const std::string& label) {
    unsigned char header[12];
    if (readAt(0, header, 12) < 12) fail(label, "not a WAV file (shorter than a RIFF header)");
    if (std::memcmp(header, "RIFF", 4) != 0) {
        // RIFX has the same layout with its numbers reversed, which le16 and le32 would misread,
        // so it gets a message of its own.
        if (std::memcmp(header, "RIFX", 4) == 0) fail(label, "big-endian (RIFX) WAV files are not supported");
        fail(label, "not a WAV file (no RIFF header)");
    }
    if (std::memcmp(header + 8, "WAVE", 4) != 0) fail(label, "not a WAV file (RIFF type is not WAVE)");
}

// What the walk over the chunks has found so far.
struct Chunks {
    bool fmt = false;
    bool data = false;
    bool fact = false;
    // Holds a value from the sound only when fact is true.
    std::uint32_t factSamples = 0;
    // The fmt test comes first because info.format means nothing until that chunk is read. A sound
    // that needs "fact" but has none is walked to its end.
    bool complete(const WavInfo& info) const { return fmt && data && (fact || pcmLike(info)); }
};

void readFmt(const ReadAt& readAt, std::uint64_t body, std::uint32_t size, const std::string& label, WavInfo& info) {
    // The fields read below fill exactly 16 bytes; anything after them in a longer chunk is
    // skipped by the caller's step.
    if (size < 16) fail(label, "its \"fmt \" chunk is too short (" + std::to_string(size) + " bytes)");
    unsigned char fmt[16];
    if (readAt(body, fmt, 16) < 16) fail(label, "truncated inside its \"fmt \" chunk");
    info.format = le16(fmt);
    info.channels = le16(fmt + 2);
    info.sampleRate = le32(fmt + 4);
    info.byteRate = le32(fmt + 8);
    info.blockAlign = le16(fmt + 12);
    info.bitsPerSample = le16(fmt + 14);
}

// Reads the chunk whose body starts at `body` (its id and size given).
void readChunk(const ReadAt& readAt, std::uint64_t fileSize, const unsigned char* id, std::uint32_t size,
               std::uint64_t body, const std::string& label, WavInfo& info, Chunks& found) {
    if (std::memcmp(id, "fmt ", 4) == 0) {
        readFmt(readAt, body, size, label, info);
        found.fmt = true;
    } else if (std::memcmp(id, "data", 4) == 0) {
        // Cannot wrap below zero: the walk reads a chunk header only if it fits in the file, so
        // body is at most fileSize.
        const std::uint64_t available = fileSize - body;
        // A size of 0xFFFFFFFF with the body at 44 in a 1044-byte file is cut to the 1000 bytes
        // really there.
        info.dataBytes = size > available ? available : size;
        found.data = true;
    } else if (std::memcmp(id, "fact", 4) == 0 && size >= 4) {
        unsigned char fact[4];
        // A short read leaves fact unset, and the length then falls back to the block size or byte
        // rate.
        if (readAt(body, fact, 4) == 4) {
            found.factSamples = le32(fact);
            found.fact = true;
        }
    }
}

// Relies on parse having refused a sample rate of 0. With 176400 data bytes, a block of 4 and
// 44100 Hz, it finds 44100 frames and returns 1.0.
double lengthSeconds(const WavInfo& info, const Chunks& found, const std::string& label) {
    if (!pcmLike(info) && found.fact) return static_cast<double>(found.factSamples) / info.sampleRate;
    if (info.blockAlign != 0) {
        // Whole-number division drops an incomplete last frame: 10 bytes in blocks of 4 count as 2
        // frames.
        const std::uint64_t frames = info.dataBytes / info.blockAlign;
        return static_cast<double>(frames) / info.sampleRate;
    }
    if (info.byteRate != 0) return static_cast<double>(info.dataBytes) / info.byteRate;
    fail(label, "its block size and byte rate are both 0");
}

WavInfo parse(const ReadAt& readAt, std::uint64_t fileSize, const std::string& label) {
    checkRiffHeader(readAt, label);
    WavInfo info;
    Chunks found;
    std::uint64_t pos = 12;
    // A RIFF size field that is wrong (0, or 0xFFFFFFFF from a streaming
    // writer) is common: walk the chunks up to the real end of the file.
    while (pos + 8 <= fileSize && !found.complete(info)) {
        unsigned char chunk[8];
        if (readAt(pos, chunk, 8) < 8) break;
        const std::uint32_t size = le32(chunk + 4);
        const std::uint64_t body = pos + 8;
        readChunk(readAt, fileSize, chunk, size, body, label, info, found);
        // With a body at 20 and a size of 5, the next chunk starts at 26. The 64-bit sum lets a
        // huge size carry pos past the end of the file, which ends the loop, instead of wrapping
        // around to an earlier chunk.
        pos = body + size + (size & 1u);  // chunks are padded to an even size
    }
    // Checked after the walk because chunks may come in either order and the file may end before
    // both are seen.
    if (!found.fmt) fail(label, "no \"fmt \" chunk");
    if (!found.data) fail(label, "no \"data\" chunk");
    if (info.sampleRate == 0) fail(label, "its sample rate is 0");
    if (info.channels == 0) fail(label, "it has 0 channels");
    info.lengthSeconds = lengthSeconds(info, found, label);
    return info;
}

}  // namespace

WavInfo parseWavInfo(std::span<const unsigned char> bytes, const std::string& label) {
    // The capture copies the view, not the bytes; they need to last only until parse returns.
    ReadAt readAt = [bytes](std::uint64_t offset, unsigned char* out, std::size_t n) -> std::size_t {
        if (offset >= bytes.size()) return 0;
        std::size_t got = std::min<std::uint64_t>(n, bytes.size() - offset);
        std::memcpy(out, bytes.data() + offset, got);
        return got;
    };
    return parse(readAt, bytes.size(), label);
}

WavInfo readWavInfo(const std::filesystem::path& file) {
    std::string label = file.string();
    std::error_code ec;
    std::uint64_t size = std::filesystem::file_size(file, ec);
    // The error_code overload keeps a missing file from throwing a filesystem error, so the caller
    // gets a WavError here too.
    if (ec) fail(label, "cannot be read (" + ec.message() + ")");
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(label, "cannot be opened");
    ReadAt readAt = [&in](std::uint64_t offset, unsigned char* out, std::size_t n) -> std::size_t {
        // A read that ran into the end of the file leaves the stream failed, and the next seek
        // would fail with it.
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        if (!in) return 0;
        in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
        return static_cast<std::size_t>(in.gcount());
    };
    return parse(readAt, size, label);
}

}  // namespace engine
