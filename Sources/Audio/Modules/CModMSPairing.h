#pragma once

#include "Audio/Modules/CModMSPairRecord.h"

#include <cstdint>

namespace zul {

class CAudioProcessHotLines;

// Which input channels of the mid/side coder form pairs and which pass
// through. Each channel index c has an assignment (element c of the pair
// table): 0 for none, k = 1..4 for the pair MSk. The first two channels, in
// port order, that carry the same assignment form that pair; a lone or a
// third channel with it passes through, as does every channel while the
// coder is bypassed.
class CModMSPairing {
public:
    static constexpr int32_t kMaxPairs = 4;
    static constexpr int32_t kMaxChannels = 32;

    // channels: the channel index of each input position, in port order;
    // assignments: the table, element c for channel index c.
    void compute(const int32_t* channels, int32_t channelCount, const double* assignments, int32_t assignmentCount,
                 bool bypassed);

    // Whether some channel index has an assignment: else no layout has a pair.
    static bool assignsAny(const double* assignments, int32_t assignmentCount);

    int32_t pairCount() const { return m_pairCount; }
    const CModMSPairRecord& pair(int32_t index) const { return m_pairs[index]; }
    int32_t unpairedCount() const { return m_unpairedCount; }
    int32_t unpaired(int32_t index) const { return m_unpaired[index]; }
    // The lines a coding step reads: the counts and the entries in use.
    void collectHotLines(CAudioProcessHotLines& lines) const;

private:
    // The assignment k of a channel index, 0 when it has none.
    static int32_t assignmentOf(int32_t channel, const double* assignments, int32_t assignmentCount);
    void addToPair(int32_t pairNumber, int32_t position, int32_t channel);
    void collectUnpaired(int32_t channelCount);

    CModMSPairRecord m_pairs[kMaxPairs] = {};
    int32_t m_pairCount = 0;
    int32_t m_unpaired[kMaxChannels] = {};
    int32_t m_unpairedCount = 0;
};

} // namespace zul
