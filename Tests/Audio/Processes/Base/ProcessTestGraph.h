#pragma once

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Params/CAudioEnv.h"
#include "Audio/Processes/CAudioProcessBase.h"
#include "Audio/Processes/CAudioProcessChunkQueue.h"
#include "Audio/Processes/CAudioProcessChunkRing.h"
#include "Audio/Processes/CAudioProcessEnvironment.h"
#include "Audio/Processes/CAudioProcessLink.h"
#include "Audio/Processes/CAudioProcessPort.h"
#include "Audio/Processes/CModOutput.h"
#include "Core/CError.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

namespace zul::test {

using Samples = std::vector<double>;

// Slots in use in a context: every slot not on the free list.
inline int32_t slotsInUse(const CTRVEKContext& ctx)
{
    int32_t used = 0;
    for (int32_t i = 0; i < CTRVEKContext::kSlotCount; ++i)
        if (ctx.slotRefCount(i) > 0)
            ++used;
    return used;
}

inline void expectNoError(CError* error)
{
    EXPECT_EQ(error, nullptr);
    CError::logAndDelete(error);
}

// The graph's output process on a context and an instance environment of its own.
struct OutputUnderTest {
    CTRVEKContext ctx;
    CAudioEnv env;
    CAudioProcessEnvironment environment{&env, &ctx, nullptr};
    CModOutput output;

    OutputUnderTest()
    {
        output.setEnvironment(&environment);
        output.portRecord(0);
    }
};

// Feeds blocks from outside the graph into a process: channels 0..n-1 of
// source port 0, written into the newest queue of an external input.
class Feeder {
public:
    Feeder(CAudioProcessBase& target, CTRVEKContext& ctx, int32_t channels, double rate = 44100.0, int32_t port = 0,
           int32_t latency = 0, double time = 0.0)
        : m_ctx(ctx)
    {
        m_list = target.addExternalInput(port, 0, time);
        reopen(channels, rate, latency);
    }
    void reopen(int32_t channels, double rate, int32_t latency = 0, int32_t tag = 0)
    {
        std::vector<CAudioProcessChannel> heads(channels);
        std::vector<const CAudioProcessChunkHead*> pointers;
        for (int32_t i = 0; i < channels; ++i) {
            heads[i].clear();
            heads[i].channelId = i;
            heads[i].channelTag = tag;
            heads[i].latency = latency;
            pointers.push_back(&heads[i]);
        }
        m_queue = CAudioProcessLink::openQueue(*m_list, rate, pointers.data(), channels);
    }
    // One chunk per channel; sample i of channel c is value(c, i).
    template <class F> void write(int32_t count, F value)
    {
        for (int32_t c = 0; c < m_queue->ringCount; ++c) {
            const int32_t h = m_ctx.allocSlot(count * 8);
            for (int32_t i = 0; i < count; ++i)
                m_ctx.slotSamples(h)[i] = value(c, i);
            m_queue->ringAt(c)->push(m_ctx, h, count);
        }
    }
    CAudioProcessQueueList* list() const { return m_list; }

private:
    CTRVEKContext& m_ctx;
    CAudioProcessQueueList* m_list;
    CAudioProcessChunkQueue* m_queue = nullptr;
};

// A process that multiplies each channel of its main port by a gain into a
// new buffer and passes the channels on.
class GainProcess : public CAudioProcessBase {
public:
    explicit GainProcess(CTRVEKContext& ctx, double gain = 1.0) : m_gain(gain)
    {
        setContext(&ctx);
        portRecord(0);
    }
    void prepare() override
    {
        if (!inputChanged())
            return;
        setOutputSampleRate(inputSampleRate());
        clearOutputChannels();
        const CAudioProcessPort* port = mainPort();
        for (int32_t k = 0; k < port->channelCount; ++k)
            CError::logAndDelete(
                addOutputChannel(port->channels[k].channelId, port->channels[k].channelTag, maxInputLatency()));
        openOutputQueues();
        ++layoutChanges;
    }
    void processBlock() override
    {
        CTRVEKContext& ctx = *context();
        while (prepareInputs()) {
            const int32_t n = stepCount();
            steps.push_back(n);
            const CAudioProcessPort* port = mainPort();
            for (int32_t k = 0; k < port->channelCount; ++k) {
                const int32_t out = ctx.allocSlot(n * 8);
                CTRVEKJob* job = ctx.newJob();
                job->kernel = &CTRVEKSignalKernels::mulc;
                job->count = n;
                job->parameter = m_gain;
                ctx.setArg(job, 0, out);
                ctx.setArg(job, 1, port->currentChunks[k]->handle);
                ctx.runJob(job);
                if (handsOverOutputs) {
                    emitOwnedChunk(port->currentChunks[k]->channelId, out, n);
                } else {
                    emitChunk(port->currentChunks[k]->channelId, out, n);
                    ctx.releaseSlot(out);
                }
            }
            advanceTime(n);
            if (consumeInputs())
                return;
        }
    }
    void setGain(double gain) { m_gain = gain; }

    // Outputs go out by emitOwnedChunk (the reference handed over), not emitChunk.
    bool handsOverOutputs = false;
    std::vector<int32_t> steps;
    int32_t layoutChanges = 0;

private:
    double m_gain;
};

// Collects what reaches its main port, per channel index, with the buffer
// handle and the channel tag each chunk arrived with.
class SinkProcess : public CAudioProcessBase {
public:
    explicit SinkProcess(CTRVEKContext& ctx)
    {
        setContext(&ctx);
        portRecord(0);
    }
    void processBlock() override
    {
        while (prepareInputs()) {
            limitStep(maxStep);
            const int32_t n = stepCount();
            const CAudioProcessPort* port = mainPort();
            for (int32_t k = 0; k < port->channelCount; ++k) {
                const CAudioProcessChunkHead* chunk = port->currentChunks[k];
                Samples& out = received[chunk->channelId & 15];
                // A handle gone bad reads as NaN rather than through a null buffer.
                if (CTRVEKBufferHandle::isNone(chunk->handle))
                    out.insert(out.end(), size_t(n), std::nan(""));
                else {
                    const double* data = context()->slotSamples(chunk->handle);
                    out.insert(out.end(), data, data + n);
                }
                handles[chunk->channelId & 15].push_back(chunk->handle);
                tags[chunk->channelId & 15] = chunk->channelTag;
            }
            steps.push_back(n);
            advanceTime(n);
            if (consumeInputs())
                return;
        }
    }

    // Steps no longer than this (a reader taking small steps).
    int32_t maxStep = INT32_MAX;
    Samples received[16];
    std::vector<int32_t> handles[16];
    int32_t tags[16] = {};
    std::vector<int32_t> steps;
};

// Consumes whatever reaches it, recording nothing (steady-state tests).
class DrainProcess : public CAudioProcessBase {
public:
    explicit DrainProcess(CTRVEKContext& ctx)
    {
        setContext(&ctx);
        portRecord(0);
    }
    void processBlock() override
    {
        while (prepareInputs()) {
            advanceTime(stepCount());
            if (consumeInputs())
                return;
        }
    }
};

// A container without children: its input passes on through its port's
// forwards, by the general cached step.
class ContainerProcess : public DrainProcess {
public:
    explicit ContainerProcess(CTRVEKContext& ctx) : DrainProcess(ctx) { clearOwnPorts(); }
};

} // namespace zul::test
