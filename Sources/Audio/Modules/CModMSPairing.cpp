#include "Audio/Modules/CModMSPairing.h"

#include "Audio/Processes/CAudioProcessHotLines.h"

#include "Core/CString.h"

namespace zul {

int32_t CModMSPairing::assignmentOf(int32_t channel, const double* assignments, int32_t assignmentCount)
{
    if (channel < 0 || channel >= assignmentCount)
        return 0;
    const double k = roundHalfAwayFromZero(assignments[channel]);
    // NaN and values outside the table's range assign nothing.
    return k >= 1.0 && k <= double(kMaxPairs) ? int32_t(k) : 0;
}

bool CModMSPairing::assignsAny(const double* assignments, int32_t assignmentCount)
{
    for (int32_t channel = 0; channel < assignmentCount; ++channel)
        if (assignmentOf(channel, assignments, assignmentCount) != 0)
            return true;
    return false;
}

void CModMSPairing::addToPair(int32_t pairNumber, int32_t position, int32_t channel)
{
    for (int32_t i = 0; i < m_pairCount; ++i) {
        CModMSPairRecord& record = m_pairs[i];
        if (record.pairNumber != pairNumber)
            continue;
        if (record.secondPosition < 0) {
            record.secondPosition = position;
            record.secondChannel = channel;
        }
        return;
    }
    m_pairs[m_pairCount++] = CModMSPairRecord{pairNumber, position, -1, channel, -1};
}

void CModMSPairing::collectUnpaired(int32_t channelCount)
{
    bool paired[kMaxChannels] = {};
    for (int32_t i = 0; i < m_pairCount; ++i) {
        paired[m_pairs[i].firstPosition] = true;
        paired[m_pairs[i].secondPosition] = true;
    }
    m_unpairedCount = 0;
    for (int32_t position = 0; position < channelCount; ++position)
        if (!paired[position])
            m_unpaired[m_unpairedCount++] = position;
}

void CModMSPairing::compute(const int32_t* channels, int32_t channelCount, const double* assignments,
                            int32_t assignmentCount, bool bypassed)
{
    m_pairCount = 0;
    if (channelCount > kMaxChannels)
        channelCount = kMaxChannels;
    if (!bypassed)
        for (int32_t position = 0; position < channelCount; ++position) {
            const int32_t k = assignmentOf(channels[position], assignments, assignmentCount);
            if (k != 0)
                addToPair(k - 1, position, channels[position]);
        }
    // A pair that found no second channel is no pair: its channel passes through.
    int32_t kept = 0;
    for (int32_t i = 0; i < m_pairCount; ++i)
        if (m_pairs[i].secondPosition >= 0)
            m_pairs[kept++] = m_pairs[i];
    m_pairCount = kept;
    collectUnpaired(channelCount);
}

void CModMSPairing::collectHotLines(CAudioProcessHotLines& lines) const
{
    lines.addRange(m_pairs, sizeof(m_pairs[0]) * static_cast<size_t>(m_pairCount));
    lines.add(&m_pairCount);
    lines.addRange(m_unpaired, sizeof(m_unpaired[0]) * static_cast<size_t>(m_unpairedCount));
    lines.add(&m_unpairedCount);
}

} // namespace zul
