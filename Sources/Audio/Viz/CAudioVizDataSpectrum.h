#pragma once

#include "Audio/Viz/CAudioVizData.h"

namespace zul {

class CAudioVizValuePool;

// One spectrum frame: count linear bin values, bin i at i x sampleRate /
// fftLength, from 0 Hz up to half the sample rate. Up to four values live
// inside the item; longer arrays live in a block owned by the item, either
// its own heap block or one taken from a producer's value pool (given back,
// and the pool released, when the item is deleted).
class CAudioVizDataSpectrum : public CAudioVizData {
public:
    static constexpr int32_t kInlineValues = 4;

    CAudioVizDataSpectrum() : CAudioVizData(kKindSpectrum) {}
    ~CAudioVizDataSpectrum() override;

    CError* save(COutputStream& stream) const override;
    // A count below 0 or beyond what the stream still holds fails as a short
    // read before anything is allocated.
    CError* load(CInputStream& stream) override;
    // Null when memory ran out. The values come from the source's pool when
    // it has one, so an export copy made on the audio thread asks no heap.
    static CAudioVizDataSpectrum* copyOf(const CAudioVizDataSpectrum& source);

    int32_t count() const { return m_count; }
    double* values() { return m_values; }
    const double* values() const { return m_values; }

    // Room for count values of undefined content, inline or in a heap block;
    // false (and no values) when memory is exhausted or count is negative.
    bool allocateValues(int32_t count);
    // Room for count values in a block of the pool (count at most the pool's
    // block size); the item takes a reference on the pool. False when the pool
    // has no memory left; the item then has no values.
    bool takePooledValues(CAudioVizValuePool& pool, int32_t count);

    double sampleRate = 0.0;
    int32_t fftLength = 0;
    int32_t mode = 0;
    // Seconds.
    double duration = 0.0;

private:
    void releaseValues();
    // Room for count values like the source's: from its pool, else inline or
    // a block of this item's own.
    bool allocateLike(const CAudioVizDataSpectrum& source, int32_t count);

    int32_t m_count = 0;
    double* m_values = m_inline;
    // The pool m_values came from, or null.
    CAudioVizValuePool* m_pool = nullptr;
    double m_inline[kInlineValues] = {};
};

} // namespace zul
