#pragma once

#include "Audio/FFT/Primitives/CRealFFT.h"

#include <benchmark/benchmark.h>

#include <vector>

// One of our real-FFT set-ups with its memory and data, run as forward plus
// inverse transform pairs.
struct TransformPair {
    std::vector<char> spec, work;
    std::vector<double> data;
    zul::CRealFFT* fft;

    TransformPair(int order,
                  zul::CSignalRunners::Runner widest = zul::CSignalRunners::best(zul::CSignalRunners::kRealFFT))
        : data(size_t(1) << order)
    {
        zul::CRealFFT::Sizes sizes;
        zul::CRealFFT::getSizes(order, sizes, widest);
        spec.resize(size_t(sizes.specBytes));
        work.resize(size_t(sizes.workBytes));
        fft = zul::CRealFFT::init(order, spec.data(), nullptr, widest);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = double((i * 7919) % 1000) / 500.0 - 1.0;
    }
    void run(int pairs)
    {
        const double scale = 1.0 / double(data.size());
        for (int i = 0; i < pairs; ++i) {
            fft->forward(data.data(), work.data());
            fft->inverse(data.data(), work.data());
            data[0] *= scale; // keeps values bounded without a full pass
        }
        benchmark::DoNotOptimize(data.data());
    }
};
