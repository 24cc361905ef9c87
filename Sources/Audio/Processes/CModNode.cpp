#include "Audio/Processes/CModNode.h"

#include "Audio/Processes/CAudioProcessPort.h"
#include "Core/CError.h"

namespace zul {

void CModNode::prepare()
{
    if (!inputChanged())
        return;
    setOutputSampleRate(inputSampleRate());
    const int32_t latency = maxInputLatency();
    clearOutputChannels();
    CAudioProcessPort* port = mainPort();
    const int32_t count = port ? port->channelCount : 0;
    for (int32_t j = 0; j < count; ++j) {
        CAudioProcessChannel& entry = m_channels[j];
        entry.clear();
        entry.channelId = port->channels[j].channelId;
        entry.channelTag = port->channels[j].channelTag;
        entry.latency = latency;
        // A port has at most 16 channel indices, so this never runs out of room.
        CError::logAndDelete(addOutputChannel(entry.channelId, entry.channelTag, latency));
    }
    openOutputQueues();
    m_inputChunks = port ? port->currentChunks : nullptr;
    m_channelCount = count;
}

void CModNode::processBlock()
{
    while (prepareInputs()) {
        const int32_t n = stepCount();
        for (int32_t k = 0; k < m_channelCount; ++k)
            emitChunk(m_inputChunks[k]->channelId, m_inputChunks[k]->handle, n);
        advanceTime(n);
        if (consumeInputs())
            return;
    }
}

} // namespace zul
