#pragma once

#include "Audio/Processes/CAudioProcessBase.h"

namespace zul {

// A junction: passes the channels of its main port, mixed by the base when
// several links arrive there, to every process connected to its output, by
// reference and without copying a sample.
class CModNode : public CAudioProcessBase {
public:
    static constexpr int32_t kMaxChannels = 32;

    // The output layout follows the input's whenever the input links change.
    void prepare() override;
    void processBlock() override;

    int32_t channelCount() const { return m_channelCount; }
    const CAudioProcessChannel& channelEntry(int32_t index) const { return m_channels[index]; }

private:
    CAudioProcessChunkHead** m_inputChunks = nullptr;
    int32_t m_channelCount = 0;
    CAudioProcessChannel m_channels[kMaxChannels];
};

} // namespace zul
