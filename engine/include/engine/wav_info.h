#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>

namespace engine {

// Thrown when a WAV file cannot be read or is not a WAV file; the message
// names the file and what is wrong with it.
class WavError : public std::runtime_error {
public:
    explicit WavError(const std::string& what) : std::runtime_error(what) {}
};

// What a WAV file's header says. Only the header chunks are read, never the
// samples.
struct WavInfo {
    std::uint16_t format = 0;  // 1 PCM, 3 IEEE float, 0xFFFE extensible, ...
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t byteRate = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint64_t dataBytes = 0;  // of the data chunk (clamped to what the file holds)
    double lengthSeconds = 0.0;   // what an audio source plays for
};

// Reads a RIFF/WAVE header: the "fmt " and "data" chunks, in any order, with
// any other chunks ("LIST", "fact", ...) skipped. The length is the data
// chunk's sample frames over the sample rate (for compressed formats with a
// "fact" chunk: its sample count over the rate). Throws WavError naming the
// file for an unreadable, truncated or non-WAV file.
WavInfo readWavInfo(const std::filesystem::path& file);
// The same over bytes already in memory; `label` names them in errors.
WavInfo parseWavInfo(std::span<const unsigned char> bytes, const std::string& label);

}  // namespace engine
