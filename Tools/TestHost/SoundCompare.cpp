/*
 * Plays one generated mono signal through two effects in turn and reduces both recordings to a
 * single number, their largest sample difference. The signal is computed from a fixed seed, so
 * both effects get identical input. play returns the left channel followed by the right in one
 * vector, which lets soundDifference cover both channels in one loop.
 */
#include "SoundCompare.h"

#include "VST/VSTOpcodes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace testhost {

namespace {

using namespace zul::vst;

constexpr int kSeconds = 2;
constexpr double kTwoPi = 6.283185307179586;

// Noise and tones at 100 Hz and 3 kHz, the same for every call.
std::vector<float> testSignal(int frames, int rate)
{
    std::vector<float> signal(static_cast<size_t>(frames));
    uint32_t seed = 12345;
    for (int i = 0; i < frames; ++i) {
        // Unsigned arithmetic wraps at 32 bits. The upper 24 bits give 0 to 16777215, which the
        // next line maps to -1 up to just below 1 and scales to a tenth.
        seed = seed * 1664525u + 1013904223u;
        const double noise = (static_cast<double>(seed >> 8) / 8388608.0 - 1.0) * 0.1;
        const double t = static_cast<double>(i) / rate;
        signal[static_cast<size_t>(i)] =
            static_cast<float>(noise + 0.3 * std::sin(kTwoPi * 100 * t) + 0.2 * std::sin(kTwoPi * 3000 * t));
    }
    return signal;
}

std::vector<float> play(AEffect* effect, const std::vector<float>& input, int rate, int blockFrames)
{
    // Processing is switched off while rate and block length change, then on again, as VST 2
    // effects expect.
    effect->dispatcher(effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    effect->dispatcher(effect, effSetBlockSize, 0, blockFrames, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    // The left channel, then the right.
    std::vector<float> output(input.size() * 2), in(static_cast<size_t>(blockFrames));
    std::vector<float> left(in.size()), right(in.size());
    // Only whole blocks are played: 96000 frames in blocks of 512 make 187 blocks, and the last
    // 256 frames stay zero in both recordings.
    for (size_t at = 0; at + blockFrames <= input.size(); at += static_cast<size_t>(blockFrames)) {
        std::copy(input.begin() + static_cast<long>(at), input.begin() + static_cast<long>(at) + blockFrames,
                  in.begin());
        float* ins[2] = {in.data(), in.data()};
        float* outs[2] = {left.data(), right.data()};
        effect->processReplacing(effect, ins, outs, blockFrames);
        std::copy(left.begin(), left.end(), output.begin() + static_cast<long>(at));
        std::copy(right.begin(), right.end(), output.begin() + static_cast<long>(input.size() + at));
    }
    return output;
}

} // namespace

double soundDifference(AEffect* a, AEffect* b, int rate, int blockFrames)
{
    const std::vector<float> input = testSignal(rate * kSeconds, rate);
    const std::vector<float> first = play(a, input, rate, blockFrames), second = play(b, input, rate, blockFrames);
    double largest = 0;
    for (size_t i = 0; i < first.size(); ++i)
        largest = std::max(largest, std::fabs(double(first[i]) - second[i]));
    return largest;
}

} // namespace testhost
