// The peer equalizer's cost per block, stereo at 44.1 kHz in IIR mode, with
// 1 to 32 bell bands at log-spaced frequencies, alternating +6 and -6 dB,
// one octave wide, on noise. Our equalizer's benchmarks use the same band
// settings (PeerBandSettings.h) so that their figures read as ratios to
// these.

#include "CBenchVSTHost.h"
#include "PeerEqualizer.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

void BM_PeerEqualizer(benchmark::State& state)
{
    const int bands = static_cast<int>(state.range(0));
    const int block = static_cast<int>(state.range(1));
    CBenchVSTHost host;
    std::string error;
    if (!host.load(peerLibrary(bands))) {
        state.SkipWithError(("peer not installed (scripts/setup bench): " + host.error()).c_str());
        return;
    }
    if (!setPeerBands(host, bands, error)) {
        state.SkipWithError(("peer refused " + error).c_str());
        return;
    }
    host.start(kPeerSampleRate, block);

    std::vector<float> in[2], out[2];
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (int ch = 0; ch < 2; ++ch) {
        in[ch].resize(block);
        out[ch].resize(block);
        for (float& x : in[ch])
            x = noise(random);
    }
    float* inputs[2] = {in[0].data(), in[1].data()};
    float* outputs[2] = {out[0].data(), out[1].data()};
    for (auto _ : state) {
        host.process(inputs, outputs, block);
        benchmark::DoNotOptimize(out[0].data());
    }
    state.SetItemsProcessed(state.iterations() * block);
}

} // namespace

BENCHMARK(BM_PeerEqualizer)->ArgsProduct({{1, 8, 16, 32}, {64, 512, 4096}})->ArgNames({"bands", "block"});

BENCHMARK_MAIN();
