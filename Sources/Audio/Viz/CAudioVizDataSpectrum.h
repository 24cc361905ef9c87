#pragma once

#include "Audio/Viz/CAudioVizData.h"

namespace zul {

class CAudioVizValuePool;

// What the analyser measured in one frame: a linear magnitude per bin, bin
// i standing for i x sampleRate / fftLength Hz, so the last one is the
// Nyquist bin. Short frames keep their values in the item itself; others
// point at memory the item owns: a heap block of its own, or a block
// borrowed from the producer's value pool, which goes back to the pool
// (with the item's reference on it) when the item dies.
class CAudioVizDataSpectrum : public CAudioVizData {
public:
    static constexpr int32_t kInlineValues = 4;

    CAudioVizDataSpectrum() : CAudioVizData(kKindSpectrum) {}
    ~CAudioVizDataSpectrum() override;

    // A kept item, else a new one; null when memory ran out. Producers,
    // which lend their items pooled values, take one without values;
    // readers take one that kept the room of its own values, which a frame
    // of the same size fills again without a new block.
    static CAudioVizDataSpectrum* create();
    static CAudioVizDataSpectrum* createReader();

    CError* save(COutputStream& stream) const override;
    // A count below 0 or beyond what the stream still holds fails as a short
    // read before anything is allocated.
    CError* load(CInputStream& stream) override;
    // Null when memory ran out. A source with a pool lends the copy its
    // values' room from that pool too, so copying for an export on the audio
    // thread never reaches the heap (null when the pool has no block left).
    static CAudioVizDataSpectrum* copyOf(const CAudioVizDataSpectrum& source);

    int32_t count() const { return m_count; }
    double* values() { return m_values; }
    const double* values() const { return m_values; }
    // The pool the values were borrowed from, or null.
    CAudioVizValuePool* pool() const { return m_pool; }

    // Room for count values of undefined content, inline or in a heap block;
    // false (and no values) when memory is exhausted or count is negative.
    bool allocateValues(int32_t count);
    // As allocateValues, but keeps the values' room (and their content) when
    // it already holds exactly count values of the item's own, so an item
    // refilled with frames of one size reaches the heap only once.
    bool resizeValues(int32_t count);
    // Takes the source's header, values, rate, length, mode and duration,
    // keeping this item's room for the values where resizeValues can. False
    // (and no values) when memory is exhausted.
    bool assignFrom(const CAudioVizDataSpectrum& source);
    // Borrows room for count values (no more than the pool's block size)
    // from pool and holds a reference on it. False, with no values, when the
    // pool is out of memory.
    bool takePooledValues(CAudioVizValuePool& pool, int32_t count);

    double sampleRate = 0.0;
    int32_t fftLength = 0;
    int32_t mode = 0;
    // Seconds.
    double duration = 0.0;

protected:
    void dispose() override;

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
