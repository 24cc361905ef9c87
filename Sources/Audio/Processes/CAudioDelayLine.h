#pragma once

#include "Core/Allocator.h"
#include "Core/CArray.h"

#include <cstdint>

namespace zul {

class CTRVEKContext;

// Delays one channel by a length in samples through a ring of buffer slots of
// the kernel context. A change of length while audio runs crossfades from
// the old delay to the new one; a change during a crossfade waits for its
// end. Ring buffers are made when first read or written, filled with the
// held first input sample (hold fill) or with the fill value, so nothing is
// ever read from memory the line did not write.
class CAudioDelayLine : public CBlockAllocated {
public:
    // At most this many samples per kernel job.
    static constexpr int32_t kPiece = 256;

    CAudioDelayLine(CTRVEKContext* context, int32_t bufferSize, int32_t crossfadeLength, double fillValue,
                    bool holdFill);
    ~CAudioDelayLine();
    CAudioDelayLine(const CAudioDelayLine&) = delete;
    CAudioDelayLine& operator=(const CAudioDelayLine&) = delete;

    // The delay to run at: at once while fresh, else by a crossfade (or
    // pending until the running crossfade ends).
    void setDelay(int32_t length);
    // Rebuilds the ring with n buffers, starting at the write buffer.
    void setLength(int32_t bufferCount);
    // Writes count samples of input into the ring and the delayed signal to
    // output (which may be the input's buffer).
    void process(int32_t input, int32_t output, int32_t count);
    // Copies the first sample of input into the hold slot (hold fill).
    void holdFirstSample(int32_t input);
    // Releases the ring, clears the write position and makes the line fresh;
    // a pending length is taken at once.
    void empty();

    bool isFresh() const { return m_fresh; }
    bool isCrossfading() const { return m_crossfading; }
    bool holdsFill() const { return m_holdFill; }
    int32_t length() const { return m_length; }
    int32_t previousLength() const { return m_previousLength; }
    int32_t pendingLength() const { return m_pendingLength; }
    int32_t bufferCount() const { return m_ring.count(); }
    int32_t capacity() const { return m_capacity; }
    int32_t bufferSize() const { return m_bufferSize; }
    // The ring buffer i, -1 when not made yet.
    int32_t ringBuffer(int32_t i) const { return m_ring[i]; }
    void setMinimumCapacity(int32_t samples) { m_minimumCapacity = samples; }

private:
    int32_t buffersFor(int32_t length) const;
    void resizeFor(int32_t length);
    void growFor(int32_t length);
    void startCrossfade(int32_t length);
    void endCrossfadePiece(int32_t samples);
    // The ring buffer that holds position, made and filled when missing; kNone when out of slots.
    int32_t readBuffer(int32_t index);
    void releaseRing();

    CTRVEKContext* m_context;
    int32_t m_bufferSize;
    int32_t m_crossfadeLength;
    double m_fillValue;
    int32_t m_holdSlot;
    bool m_holdFill;
    int32_t m_capacity = 0;
    int32_t m_minimumCapacity = 0;
    int32_t m_length = 0;
    int32_t m_previousLength = 0;
    int32_t m_pendingLength = -1;
    bool m_crossfading = false;
    int32_t m_crossfadeState = -1;
    int32_t m_crossfadeLeft = 0;
    bool m_fresh = true;
    CArray<int32_t, 8> m_ring;
    int32_t m_writeBuffer = 0;
    int32_t m_writePosition = 0;
};

} // namespace zul
