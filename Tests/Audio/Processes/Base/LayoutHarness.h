#pragma once

#include "Audio/Processes/Base/ProcessTestGraph.h"

#include <cstdint>

namespace zul::test {

// A graph around one process: a feeder of channels into it and a sink after
// it; each run feeds n samples of value(c, i) per channel c (i counted from
// the first run) and returns what reached the sink's channel indices.
class LayoutHarness {
public:
    LayoutHarness(CAudioProcessBase& process, CTRVEKContext& ctx, int32_t channels, double rate = 44100.0,
                  int32_t latency = 0)
        : m_process(process), m_sink(ctx), m_feeder(process, ctx, channels, rate, 0, latency)
    {
        m_sink.setProcessTime(process.processTime());
        expectNoError(process.connect(&m_sink, 0, 0));
    }
    ~LayoutHarness() { m_process.disconnect(&m_sink, 0, 0); }
    template <class F> void run(int32_t n, F value)
    {
        const int32_t start = m_fed;
        m_feeder.write(n, [&](int32_t c, int32_t i) { return value(c, start + i); });
        m_fed += n;
        m_process.processBlock();
        m_sink.processBlock();
    }
    const Samples& received(int32_t channel) const { return m_sink.received[channel]; }
    SinkProcess& sink() { return m_sink; }
    Feeder& feeder() { return m_feeder; }

private:
    CAudioProcessBase& m_process;
    SinkProcess m_sink;
    Feeder m_feeder;
    int32_t m_fed = 0;
};

} // namespace zul::test
