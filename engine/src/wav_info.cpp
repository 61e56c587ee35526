#include "engine/wav_info.h"

#include <array>
#include <cstring>
#include <fstream>
#include <functional>

namespace engine {

namespace {

// Reads `n` bytes at `offset` into `out`; returns how many it got.
using ReadAt = std::function<std::size_t(std::uint64_t offset, unsigned char* out, std::size_t n)>;

std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

[[noreturn]] void fail(const std::string& label, const std::string& what) {
    throw WavError("sound file " + label + ": " + what);
}

WavInfo parse(const ReadAt& readAt, std::uint64_t fileSize, const std::string& label) {
    unsigned char header[12];
    if (readAt(0, header, 12) < 12) fail(label, "not a WAV file (shorter than a RIFF header)");
    if (std::memcmp(header, "RIFF", 4) != 0) {
        if (std::memcmp(header, "RIFX", 4) == 0) fail(label, "big-endian (RIFX) WAV files are not supported");
        fail(label, "not a WAV file (no RIFF header)");
    }
    if (std::memcmp(header + 8, "WAVE", 4) != 0) fail(label, "not a WAV file (RIFF type is not WAVE)");

    WavInfo info;
    bool haveFmt = false;
    bool haveData = false;
    bool haveFact = false;
    std::uint32_t factSamples = 0;
    std::uint64_t pos = 12;
    // A RIFF size field that is wrong (0, or 0xFFFFFFFF from a streaming
    // writer) is common: walk the chunks up to the real end of the file.
    auto pcmLike = [&info] { return info.format == 1 || info.format == 3 || info.format == 0xFFFE; };
    while (pos + 8 <= fileSize && !(haveFmt && haveData && (haveFact || pcmLike()))) {
        unsigned char chunk[8];
        if (readAt(pos, chunk, 8) < 8) break;
        std::uint32_t size = le32(chunk + 4);
        std::uint64_t body = pos + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) fail(label, "its \"fmt \" chunk is too short (" + std::to_string(size) + " bytes)");
            unsigned char fmt[16];
            if (readAt(body, fmt, 16) < 16) fail(label, "truncated inside its \"fmt \" chunk");
            info.format = le16(fmt);
            info.channels = le16(fmt + 2);
            info.sampleRate = le32(fmt + 4);
            info.byteRate = le32(fmt + 8);
            info.blockAlign = le16(fmt + 12);
            info.bitsPerSample = le16(fmt + 14);
            haveFmt = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            std::uint64_t available = fileSize - body;
            info.dataBytes = size > available ? available : size;
            haveData = true;
        } else if (std::memcmp(chunk, "fact", 4) == 0 && size >= 4) {
            unsigned char fact[4];
            if (readAt(body, fact, 4) == 4) {
                factSamples = le32(fact);
                haveFact = true;
            }
        }
        pos = body + size + (size & 1u);  // chunks are padded to an even size
    }
    if (!haveFmt) fail(label, "no \"fmt \" chunk");
    if (!haveData) fail(label, "no \"data\" chunk");
    if (info.sampleRate == 0) fail(label, "its sample rate is 0");
    if (info.channels == 0) fail(label, "it has 0 channels");

    if (!pcmLike() && haveFact) {
        info.lengthSeconds = static_cast<double>(factSamples) / info.sampleRate;
    } else if (info.blockAlign != 0) {
        std::uint64_t frames = info.dataBytes / info.blockAlign;
        info.lengthSeconds = static_cast<double>(frames) / info.sampleRate;
    } else if (info.byteRate != 0) {
        info.lengthSeconds = static_cast<double>(info.dataBytes) / info.byteRate;
    } else {
        fail(label, "its block size and byte rate are both 0");
    }
    return info;
}

}  // namespace

WavInfo parseWavInfo(std::span<const unsigned char> bytes, const std::string& label) {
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
    if (ec) fail(label, "cannot be read (" + ec.message() + ")");
    std::ifstream in(file, std::ios::binary);
    if (!in) fail(label, "cannot be opened");
    ReadAt readAt = [&in](std::uint64_t offset, unsigned char* out, std::size_t n) -> std::size_t {
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        if (!in) return 0;
        in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
        return static_cast<std::size_t>(in.gcount());
    };
    return parse(readAt, size, label);
}

}  // namespace engine
