// WAV lengths from the header: the chunks in any order, extra chunks skipped,
// odd chunks padded, a data size past the end clamped, and bad files named.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/wav_info.h"
#include "test_scene_loader_support.h"

namespace engine {
namespace {

using Bytes = std::vector<unsigned char>;

// Writes the low byte first by shifting, so the bytes come out the same on any host. 8000 (0x1F40)
// becomes 40 1F 00 00.
void put32(Bytes& b, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(v >> (8 * k)));
}
void put16(Bytes& b, std::uint16_t v) {
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
// Copies exactly four characters, so t must have at least four; short ids carry their trailing
// space, as in "fmt " and "cue ".
void tag(Bytes& b, const char* t) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(t[k]));
}

// UINT32_MAX as sizeField stands for "use the real body size", so that one value cannot itself be
// written as a size. The zero added after an odd body is not counted in the size field.
Bytes chunk(const char* id, const Bytes& body, std::uint32_t sizeField = UINT32_MAX) {
    Bytes b;
    tag(b, id);
    put32(b, sizeField == UINT32_MAX ? static_cast<std::uint32_t>(body.size()) : sizeField);
    b.insert(b.end(), body.begin(), body.end());
    if (body.size() % 2 == 1) b.push_back(0);
    return b;
}

// Builds the 16-byte body. The block size is a whole-number division: 2 channels of 16 bits give 4
// bytes, but 1 channel of 4 bits gives 0, and the byte rate is then 0 too.
Bytes fmt(std::uint16_t format, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits) {
    Bytes b;
    std::uint16_t block = static_cast<std::uint16_t>(channels * bits / 8);
    put16(b, format);
    put16(b, channels);
    put32(b, rate);
    put32(b, rate * block);
    put16(b, block);
    put16(b, bits);
    return chunk("fmt ", b);
}

// The outer size counts "WAVE" and the chunks but not the eight bytes before them. With no chunks
// the result is the bare 12-byte header.
Bytes riff(const std::vector<Bytes>& chunks) {
    Bytes body;
    tag(body, "WAVE");
    for (const Bytes& c : chunks) body.insert(body.end(), c.begin(), c.end());
    Bytes b;
    tag(b, "RIFF");
    put32(b, static_cast<std::uint32_t>(body.size()));
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes zeros(std::size_t n) { return Bytes(n, 0); }

TEST(WavInfo, PlainPcm) {
    // Four bytes per sample frame at 22050 frames a second: 22050 * 4 bytes last exactly one
    // second.
    WavInfo info = parseWavInfo(riff({fmt(1, 2, 22050, 16), chunk("data", zeros(22050 * 4))}), "x.wav");
    EXPECT_EQ(info.format, 1);
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.sampleRate, 22050u);
    EXPECT_EQ(info.bitsPerSample, 16);
    EXPECT_EQ(info.dataBytes, 22050u * 4);
    EXPECT_DOUBLE_EQ(info.lengthSeconds, 1.0);
}

TEST(WavInfo, ExtraChunksInAnyOrderWithPadding) {
    Bytes odd = {'a', 'b', 'c'};  // an odd size, padded to 4
    // A parser that forgot the pad byte after "LIST" would read the next id one byte off and miss
    // what follows. 2000 one-byte samples at 8000 a second give 0.25 s.
    WavInfo info = parseWavInfo(riff({chunk("LIST", odd), chunk("junk", zeros(10)), fmt(1, 1, 8000, 8),
                                      chunk("cue ", odd), chunk("data", zeros(2000))}),
                                "x.wav");
    EXPECT_DOUBLE_EQ(info.lengthSeconds, 0.25);
    // The data chunk before the format chunk.
    info = parseWavInfo(riff({chunk("data", zeros(4000)), fmt(1, 1, 8000, 16)}), "x.wav");
    // 4000 bytes at 8000 * 2 bytes a second.
    EXPECT_DOUBLE_EQ(info.lengthSeconds, 0.25);
}

TEST(WavInfo, DataSizePastTheEndIsClamped) {
    // The header claims 0xFFFFFFFE bytes where 500 follow. The value is one below UINT32_MAX
    // because chunk() would replace that one with the real size.
    Bytes b = riff({fmt(1, 1, 1000, 8), chunk("data", zeros(500), 0xFFFFFFFF - 1)});
    WavInfo info = parseWavInfo(b, "x.wav");
    EXPECT_EQ(info.dataBytes, 500u);
    EXPECT_DOUBLE_EQ(info.lengthSeconds, 0.5);
}

TEST(WavInfo, CompressedFormatsUseTheFactChunk) {
    Bytes fact;
    // 16000 sample frames at 8000 a second give the 2.0 s expected below. The byte rate that fmt()
    // writes for 4-bit mono is 0, so the length cannot come from dividing the data size by it.
    put32(fact, 16000);
    WavInfo info =
        parseWavInfo(riff({fmt(0x11, 1, 8000, 4), chunk("fact", fact), chunk("data", zeros(1000))}), "x.wav");
    EXPECT_DOUBLE_EQ(info.lengthSeconds, 2.0);
}

TEST(WavInfo, BadFilesAreNamed) {
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
    };
    Bytes noWave = riff({});
    // Byte 8 is the first letter after "RIFF" and the size, so "WAVE" turns into "AAVE".
    noWave[8] = 'A';
    Bytes rifx = riff({fmt(1, 1, 8000, 8), chunk("data", zeros(8))});
    rifx[3] = 'X';
    Bytes truncatedFmt = riff({fmt(1, 1, 8000, 8)});
    // The file is 12 + 8 + 16 = 36 bytes; cut to 30, it keeps the whole chunk header but 10 of the
    // 16 body bytes.
    truncatedFmt.resize(truncatedFmt.size() - 6);
    // The text case is 12 bytes long, just enough to get past the length check and fail on the
    // missing RIFF id instead.
    const Case cases[] = {
        {"empty", {}, "sound file x.wav: not a WAV file (shorter than a RIFF header)"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'},
         "sound file x.wav: not a WAV file (no RIFF header)"},
        {"not WAVE", noWave, "sound file x.wav: not a WAV file (RIFF type is not WAVE)"},
        {"big-endian", rifx, "sound file x.wav: big-endian (RIFX) WAV files are not supported"},
        {"no fmt", riff({chunk("data", zeros(8))}), "sound file x.wav: no \"fmt \" chunk"},
        {"no data", riff({fmt(1, 1, 8000, 8)}), "sound file x.wav: no \"data\" chunk"},
        {"truncated fmt", truncatedFmt, "sound file x.wav: truncated inside its \"fmt \" chunk"},
        {"short fmt", riff({chunk("fmt ", zeros(8)), chunk("data", zeros(8))}),
         "sound file x.wav: its \"fmt \" chunk is too short (8 bytes)"},
        {"zero rate", riff({fmt(1, 1, 0, 8), chunk("data", zeros(8))}), "sound file x.wav: its sample rate is 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            parseWavInfo(c.bytes, "x.wav");
            // Reached when parsing succeeds; the failure is recorded and the loop goes on to the
            // remaining cases.
            ADD_FAILURE() << "no error";
        } catch (const WavError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(WavInfo, FilesOnDisk) {
    auto dir = loader_test::fixtures() / "sounds";
    EXPECT_DOUBLE_EQ(readWavInfo(dir / "click.wav").lengthSeconds, 0.25);  // with a LIST chunk before the data
    EXPECT_DOUBLE_EQ(readWavInfo(dir / "chime.wav").lengthSeconds, 0.5);
    try {
        readWavInfo(dir / "absent.wav");
        ADD_FAILURE() << "no error";
    } catch (const WavError& e) {
        // rfind with position 0 matches at the start only, so this is a prefix test; the reason
        // inside the parentheses is left open.
        EXPECT_EQ(std::string(e.what()).rfind("sound file " + (dir / "absent.wav").string() + ": cannot be read (", 0),
                  0u)
            << e.what();
    }
}

}  // namespace
}  // namespace engine
