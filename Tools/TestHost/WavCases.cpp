/*
 * Builds small WAV files byte by byte, valid and damaged, and checks what readWav and renderFile
 * make of them. A WavForm says how a file is laid out, bytesOf turns it into bytes, and kCases
 * pairs forms with the refusal expected of them. wavCasesMode writes each case into the folder and
 * hands it to runCase, which compares samples for valid files and the reason for refused ones.
 * Checks return their complaint as text, empty for success, and the mode turns the number of
 * complaints into its exit code.
 */
#include "WavCases.h"

#include "Render.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace testhost {

namespace {

// How one case's file is written; the defaults make a valid stereo file.
struct WavForm {
    // Chooses how samples are encoded: 3 for float, otherwise integers. The header of an
    // extensible file carries subformat instead, so a float one must set both.
    uint32_t code = 1;
    uint32_t channels = 2;
    uint32_t rate = 44100;
    uint32_t bits = 16;
    uint32_t frames = 300;
    bool extensible = false;
    uint32_t subformat = 1;
    // What the data chunk's size field claims beyond the bytes that follow.
    uint32_t claimedExtra = 0;
    // An odd-sized chunk, with its pad byte, before the format chunk.
    bool oddChunkFirst = false;
    bool riff = true;
    bool dataChunk = true;
};

struct WavCase {
    const char* name;
    WavForm form;
    // Empty for a file that must render; otherwise a piece of the reason it
    // is refused with.
    const char* refusal;
};

// Appends the low bytes of v, least significant first: 0xFFFE in 2 bytes gives FE FF. At most 4
// bytes, since shifting a 32-bit value by 32 or more is undefined.
void put(std::vector<unsigned char>& out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

void putChunkHead(std::vector<unsigned char>& out, const char* id, uint32_t size)
{
    out.insert(out.end(), id, id + 4);
    put(out, size, 4);
}

// The sample of frame f of channel c, different on every channel.
float sampleOf(uint32_t f, uint32_t c)
{
    // Whole multiples of 1/32768 from -10000 to 9999, which 16-bit PCM and float both hold
    // exactly, so checkSamples can compare without a tolerance. Frame 0 is -10000 on channel 0 and
    // -9000 on channel 1.
    return static_cast<float>(static_cast<int>((f * 37 + c * 1000) % 20000) - 10000) / 32768.0f;
}

void putFormat(std::vector<unsigned char>& out, const WavForm& form)
{
    const uint32_t blockAlign = form.channels * (form.bits / 8);
    // The extensible record adds 24 bytes to the plain 16: the extension's size, then the 22 bytes
    // it announces, which are 2 of valid bits, 4 of speaker mask and 16 of sub-format.
    putChunkHead(out, "fmt ", form.extensible ? 40 : 16);
    put(out, form.extensible ? 0xFFFE : form.code, 2);
    put(out, form.channels, 2);
    put(out, form.rate, 4);
    put(out, form.rate * blockAlign, 4);
    put(out, blockAlign, 2);
    put(out, form.bits, 2);
    if (!form.extensible)
        return;
    put(out, 22, 2);
    put(out, form.bits, 2);
    put(out, form.channels == 1 ? 0x4 : 0x3, 4);
    put(out, form.subformat, 2);
    out.insert(out.end(), kWavSubformatTail, kWavSubformatTail + sizeof(kWavSubformatTail));
}

std::vector<unsigned char> bytesOf(const WavForm& form)
{
    std::vector<unsigned char> out;
    const unsigned char lastLetter = form.riff ? 'F' : 'X';
    out.insert(out.end(), {'R', 'I', 'F', lastLetter});
    // Holds the place of the RIFF size, known only once the chunks are written.
    put(out, 0, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    if (form.oddChunkFirst) {
        // The size leaves out the pad byte, so a reader that does not round 3 up to 4 looks for
        // the format chunk one byte early.
        putChunkHead(out, "LIST", 3);
        out.insert(out.end(), {'a', 'b', 'c', 0});
    }
    putFormat(out, form);
    if (form.dataChunk) {
        const uint32_t bytes = form.frames * form.channels * (form.bits / 8);
        // Only the size field grows: 300 stereo frames of 16 bits are 1200 bytes, and 4000 extra
        // make it claim 5200.
        putChunkHead(out, "data", bytes + form.claimedExtra);
        for (uint32_t f = 0; f < form.frames; ++f)
            for (uint32_t c = 0; c < form.channels; ++c) {
                const float v = sampleOf(f, c);
                if (form.code == 3) {
                    uint32_t word;
                    std::memcpy(&word, &v, 4);
                    put(out, word, 4);
                } else {
                    // Going through a signed integer keeps the two's complement bits, so -10000 is
                    // stored as F0 D8 in 16 bits.
                    put(out, static_cast<uint32_t>(static_cast<int32_t>(v * 32768.0f)), form.bits / 8);
                }
            }
    }
    // The size excludes the 8 bytes of the RIFF head: 1236 for the default form's 1244 bytes.
    const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + size_t(i)] = static_cast<unsigned char>(riffSize >> (8 * i));
    return out;
}

WavForm with(void (*change)(WavForm&))
{
    WavForm form;
    change(form);
    return form;
}

// Names become file names, so they must differ. Each refusal follows the wording of readWav's
// reason, with figures that come from the form, such as 85 for sub-format 0x55.
const WavCase kCases[] = {
    {"stereo-pcm16", WavForm(), ""},
    {"mono-float32", with([](WavForm& f) { f.channels = 1, f.code = 3, f.bits = 32; }), ""},
    {"extensible-pcm16", with([](WavForm& f) { f.extensible = true; }), ""},
    {"extensible-float32", with([](WavForm& f) { f.extensible = true, f.code = 3, f.subformat = 3, f.bits = 32; }), ""},
    {"odd-chunk-before-format", with([](WavForm& f) { f.oddChunkFirst = true; }), ""},
    {"rate-1e9", with([](WavForm& f) { f.rate = 1000000000; }), "sample rate is 1000000000 Hz"},
    {"rate-0", with([](WavForm& f) { f.rate = 0; }), "sample rate is 0 Hz"},
    {"eight-channels", with([](WavForm& f) { f.channels = 8; }), "it has 8 channels"},
    {"data-size-past-the-end", with([](WavForm& f) { f.claimedExtra = 4000; }), "audio data chunk claims 5200 bytes"},
    {"pcm24", with([](WavForm& f) { f.bits = 24; }), "format 1 with 24 bits"},
    {"extensible-unknown-subformat", with([](WavForm& f) { f.extensible = true, f.subformat = 0x55; }), "format 85"},
    {"not-riff", with([](WavForm& f) { f.riff = false; }), "is not a WAV file"},
    {"no-data-chunk", with([](WavForm& f) { f.dataChunk = false; }), "no audio data chunk"},
};

bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// The samples read are those written; a mono file's on both channels.
std::string checkSamples(const WavForm& form, const Signal& signal)
{
    if (signal.rate != form.rate || signal.channels[0].size() != form.frames)
        return "read " + std::to_string(signal.channels[0].size()) + " frames at " + std::to_string(signal.rate);
    for (uint32_t f = 0; f < form.frames; ++f)
        for (uint32_t c = 0; c < 2; ++c) {
            // With one channel, c % 1 is 0, so both channels are held against channel 0.
            float expected = sampleOf(f, c % form.channels);
            if (form.code != 3)
                expected = static_cast<float>(static_cast<int16_t>(expected * 32768.0f)) / 32768.0f;
            if (signal.channels[c][f] != expected)
                return "sample " + std::to_string(f) + " of channel " + std::to_string(c) + " reads wrong";
        }
    return "";
}

// A valid file renders into one of its rate, its frames and a second of tail.
std::string checkRendered(const WavForm& form, const std::string& out)
{
    Signal output;
    std::string problem;
    if (!readWav(out, output, problem))
        return "its rendering does not read: " + problem;
    // The tail of one second is as many frames as the rate: 300 + 44100 = 44400 for the default
    // form.
    if (output.rate != form.rate || output.channels[0].size() != form.frames + form.rate)
        return "its rendering has " + std::to_string(output.channels[0].size()) + " frames";
    return "";
}

// What is wrong with one case's outcome; empty when it is as expected.
std::string runCase(const std::string& library, const WavCase& wavCase, const std::string& in, const std::string& out)
{
    // A rendering left by an earlier run would otherwise count as written by this one.
    std::remove(out.c_str());
    Signal signal;
    std::string problem;
    // Read here as well as in renderFile, because the checks below need the samples and the text
    // of the reason.
    const bool read = readWav(in, signal, problem);
    const bool rendered = renderFile(library, in, out) == 0;
    const bool written = std::filesystem::exists(out);
    if (*wavCase.refusal == 0) {
        if (!read)
            return "refused: " + problem;
        if (!rendered || !written)
            return "did not render";
        const std::string wrong = checkSamples(wavCase.form, signal);
        return wrong.empty() ? checkRendered(wavCase.form, out) : wrong;
    }
    if (read || rendered)
        return "was accepted";
    if (written)
        return "was refused but left " + out;
    // The reason must hold the expected piece and also the path of the file it is about.
    if (problem.find(wavCase.refusal) == std::string::npos || problem.find(in) == std::string::npos)
        return "was refused with '" + problem + "'";
    return "";
}

} // namespace

int wavCasesMode(const std::string& library, const std::string& folder)
{
    std::error_code made;
    // The error is not looked at here: without the folder, the cases below report that they cannot
    // write.
    std::filesystem::create_directories(folder, made);
    int failures = 0;
    for (const WavCase& wavCase : kCases) {
        const std::string in = folder + "/" + wavCase.name + ".wav";
        const std::string out = folder + "/" + wavCase.name + "-out.wav";
        std::string wrong =
            writeBytes(in, bytesOf(wavCase.form)) ? runCase(library, wavCase, in, out) : "cannot write " + in;
        std::printf("%s %s%s%s\n", wrong.empty() ? "ok  " : "FAIL", wavCase.name, wrong.empty() ? "" : ": ",
                    wrong.c_str());
        failures += !wrong.empty();
    }
    // A file that is not there says so, and no rendering appears either.
    const std::string missing = folder + "/missing.wav";
    const std::string missingOut = folder + "/missing-out.wav";
    std::remove(missing.c_str());
    std::remove(missingOut.c_str());
    Signal signal;
    std::string problem;
    // The reason must start with these words, not just contain them. Rendering is tried only after
    // the read was refused this way.
    const bool missingRefused = !readWav(missing, signal, problem) && problem.find("cannot open " + missing) == 0 &&
                                renderFile(library, missing, missingOut) != 0 && !std::filesystem::exists(missingOut);
    std::printf("%s missing-file: %s\n", missingRefused ? "ok  " : "FAIL", problem.c_str());
    failures += !missingRefused;
    if (failures)
        std::fprintf(stderr, "FAIL: %d WAV cases came out wrong\n", failures);
    else
        std::printf("OK: every WAV case was read or refused as it should be\n");
    return failures ? 1 : 0;
}

} // namespace testhost
