/*
 * Turns a WAV file into a two-channel float signal and a signal back into a WAV file. Reading
 * loads the whole file, walks its chunks in order, and decodes the first audio data chunk once a
 * format chunk has been parsed and checked. Decoding does no checks of its own: it relies on
 * readChunks for the bounds and on checkFormat for the sample type and frame size. A step that
 * fails returns false and leaves its reason in problem. Writing builds the complete file in memory
 * before it touches the disk.
 */
#include "Wav.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace testhost {

namespace {

constexpr int kChannels = 2;
constexpr uint32_t kFormatPcm = 1;
constexpr uint32_t kFormatFloat = 3;
constexpr uint32_t kFormatExtensible = 0xFFFE;
constexpr uint32_t kPlainFormatBytes = 16;
constexpr uint32_t kExtensibleFormatBytes = 40;

// Filled by readFormat. For an extensible file, code ends up holding the sub-format's code, so the
// later steps need to know only PCM and float.
struct Format {
    bool seen = false;
    uint32_t code = 0;
    uint32_t channels = 0;
    uint32_t rate = 0;
    uint32_t blockAlign = 0;
    uint32_t bits = 0;
};

uint32_t readU16(const unsigned char* p)
{
    return p[0] | p[1] << 8;
}

uint32_t readU32(const unsigned char* p)
{
    // The top byte is widened to unsigned first, because as an int a value of 128 or more would be
    // shifted into the sign bit. The bytes 44 AC 00 00 (hex) give 44100.
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24;
}

void putU32(std::vector<unsigned char>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void putU16(std::vector<unsigned char>& out, uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}

// The whole file; a file that cannot be opened says why.
bool readFile(const std::string& path, std::vector<unsigned char>& bytes, std::string& problem)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        problem = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    unsigned char piece[65536];
    // fread returns 0 both at the end of the file and on an error, so ferror has to tell them
    // apart before the file is closed.
    for (size_t got; (got = std::fread(piece, 1, sizeof(piece), file)) > 0;)
        bytes.insert(bytes.end(), piece, piece + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        problem = "cannot read " + path;
    return !failed;
}

bool readFormat(const unsigned char* body, uint32_t size, Format& format, std::string& problem)
{
    // The caller has checked that size bytes are present; this checks that they cover the fields
    // read below, the last of which ends at byte 16.
    if (size < kPlainFormatBytes) {
        problem = "its format chunk has " + std::to_string(size) + " bytes, fewer than 16";
        return false;
    }
    format.seen = true;
    format.code = readU16(body);
    format.channels = readU16(body + 2);
    format.rate = readU32(body + 4);
    format.blockAlign = readU16(body + 12);
    format.bits = readU16(body + 14);
    if (format.code != kFormatExtensible)
        return true;
    if (size < kExtensibleFormatBytes) {
        problem = "its extensible format chunk has " + std::to_string(size) + " bytes, fewer than 40";
        return false;
    }
    // The sub-format starts at byte 24 with a two-byte format code; the bytes from 26 on must
    // match the fixed tail before that code can be trusted to mean PCM or float.
    if (std::memcmp(body + 26, kWavSubformatTail, sizeof(kWavSubformatTail)) != 0) {
        problem = "its extensible format names a sub-format that is not PCM or float";
        return false;
    }
    format.code = readU16(body + 24);
    return true;
}

// Passing also guarantees that blockAlign is not zero, which decode divides by: 16-bit stereo must
// have frames of 2 * 2 = 4 bytes.
bool checkFormat(const Format& format, std::string& problem)
{
    const bool pcm16 = format.code == kFormatPcm && format.bits == 16;
    const bool float32 = format.code == kFormatFloat && format.bits == 32;
    if (!pcm16 && !float32)
        problem = "it holds format " + std::to_string(format.code) + " with " + std::to_string(format.bits) +
                  " bits; only 16-bit PCM and 32-bit float WAV files are read";
    else if (format.channels < 1 || format.channels > kChannels)
        problem = "it has " + std::to_string(format.channels) + " channels; only mono and stereo files are read";
    else if (format.rate < kMinWavRate || format.rate > kMaxWavRate)
        problem = "its sample rate is " + std::to_string(format.rate) + " Hz; rates from " +
                  std::to_string(kMinWavRate) + " to " + std::to_string(kMaxWavRate) + " Hz are read";
    else if (format.blockAlign != format.channels * (format.bits / 8))
        problem = "its frames of " + std::to_string(format.blockAlign) + " bytes do not hold " +
                  std::to_string(format.channels) + " channels of " + std::to_string(format.bits) + " bits";
    else
        return true;
    return false;
}

// A trailing part of a frame is not audio and is left out.
void decode(const unsigned char* body, uint32_t size, const Format& format, Signal& signal)
{
    const size_t sampleBytes = format.bits / 8;
    const size_t frames = size / format.blockAlign;
    signal.rate = format.rate;
    for (int c = 0; c < kChannels; ++c)
        signal.channels[c].resize(frames);
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < kChannels; ++c) {
            // The remainder picks the source channel: with one channel both outputs read sample 0,
            // with two they read samples 0 and 1. A mono file thus fills both sides.
            const unsigned char* p = body + f * format.blockAlign + (uint32_t(c) % format.channels) * sampleBytes;
            float v;
            // The cast to int16_t restores the sign: 0x8000 becomes -32768 and so -1.0, while
            // 0x7FFF stays just below 1.0.
            if (format.code == kFormatPcm)
                v = static_cast<int16_t>(readU16(p)) / 32768.0f;
            else
                std::memcpy(&v, p, 4);
            signal.channels[c][f] = v;
        }
}

// The chunks in turn until the audio data; false with what is wrong.
bool readChunks(const std::vector<unsigned char>& data, Signal& signal, std::string& problem)
{
    Format format;
    // Chunks start after the 12-byte RIFF WAVE header. Fewer than 8 bytes left cannot hold a chunk
    // header and end the walk.
    for (size_t at = 12; at + 8 <= data.size();) {
        const std::string id(reinterpret_cast<const char*>(&data[at]), 4);
        const uint32_t size = readU32(&data[at + 4]);
        const size_t body = at + 8;
        const bool isData = id == "data";
        // Comparing with the bytes that remain avoids a sum that could overflow. The loop
        // condition keeps body within the file, so the subtraction cannot wrap.
        if (size > data.size() - body) {
            problem = (isData ? "its audio data chunk claims " : "its '" + id + "' chunk claims ") +
                      std::to_string(size) + " bytes, but the file ends " + std::to_string(data.size() - body) +
                      " bytes after its start";
            return false;
        }
        // A later format chunk replaces an earlier one, as long as it comes before the audio data.
        if (id == "fmt " && (!readFormat(&data[body], size, format, problem) || !checkFormat(format, problem)))
            return false;
        if (isData) {
            if (!format.seen) {
                problem = "its audio data comes before its format chunk";
                return false;
            }
            decode(&data[body], size, format, signal);
            return true;
        }
        // Chunks are padded to an even length, and the padding is not counted in size: a chunk of
        // 5 bytes is followed by the next one 6 bytes after its body starts.
        at = body + size + (size & 1);
    }
    problem = format.seen ? "it holds no audio data chunk" : "it holds no format chunk and no audio data";
    return false;
}

} // namespace

bool readWav(const std::string& path, Signal& signal, std::string& problem)
{
    std::vector<unsigned char> data;
    if (!readFile(path, data, problem))
        return false;
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) || std::memcmp(data.data() + 8, "WAVE", 4)) {
        problem = path + " is not a WAV file (it does not start with a RIFF WAVE header)";
        return false;
    }
    // Decoding into a local signal leaves the caller's one untouched when the file is refused.
    Signal read;
    if (!readChunks(data, read, problem)) {
        problem = path + ": " + problem;
        return false;
    }
    signal = std::move(read);
    return true;
}

bool writeWav(const std::string& path, const Signal& signal, std::string& problem)
{
    // The left channel sets the length; the right one must hold at least as many samples.
    const size_t frames = signal.channels[0].size();
    constexpr uint32_t kFrameBytes = kChannels * 4;
    // What the RIFF size counts besides the samples: 4 bytes for WAVE, 8 + 16 for the format chunk
    // and 8 for the data chunk's header.
    constexpr uint32_t kHeaderBytes = 36;
    // Both size fields are 32 bits wide, so at 8 bytes a frame the limit is 536870907 frames;
    // beyond it the sums below would wrap.
    if (frames > (UINT32_MAX - kHeaderBytes) / kFrameBytes) {
        problem = std::to_string(frames) + " frames are too many for a WAV file of 32-bit float stereo";
        return false;
    }
    const uint32_t rate = static_cast<uint32_t>(signal.rate);
    const uint32_t dataBytes = static_cast<uint32_t>(frames) * kFrameBytes;
    std::vector<unsigned char> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    putU32(out, kHeaderBytes + dataBytes);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    putU32(out, kPlainFormatBytes);
    putU16(out, kFormatFloat);
    putU16(out, kChannels);
    putU32(out, rate);
    // Bytes per second: 48000 Hz gives 384000.
    putU32(out, rate * kFrameBytes);
    putU16(out, kFrameBytes);
    putU16(out, 32);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    putU32(out, dataBytes);
    for (size_t f = 0; f < frames; ++f)
        for (int c = 0; c < kChannels; ++c) {
            unsigned char bytes[4];
            std::memcpy(bytes, &signal.channels[c][f], 4);
            out.insert(out.end(), bytes, bytes + 4);
        }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // Closing flushes what is still buffered, so the test that follows also sees a write that
    // fails only then.
    file.close();
    if (file)
        return true;
    // A file cut short on a full disk would pass for a rendering.
    std::remove(path.c_str());
    problem = "cannot write " + path;
    return false;
}

} // namespace testhost
