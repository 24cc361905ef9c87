#pragma once

#include "Audio/Kernels/CTRVEKEnvelopeKernels.h"
#include "Audio/Kernels/KernelRunner.h"
#include "Audio/Modules/Dynamics/EnvelopeScenario.h"

#include <vector>

namespace zul::test {

// One envelope on its own kernel context, driven the way its module drives it:
// a new record per settings change, initialised or carried over, and one
// job per block.
class EnvelopeRunner {
public:
    explicit EnvelopeRunner(double sampleRate) : m_rate(sampleRate) {}
    ~EnvelopeRunner() { r.ctx.releaseSlot(m_record); }

    // A new record with these settings; the running values carry over unless it is the first.
    void set(const EnvelopeSettings& s)
    {
        const int32_t old = m_record;
        CTRVEKEnvelopeState record{};
        record.invertOutput = s.invert ? 1 : 0;
        record.attackTime = s.attack;
        record.releaseTime = s.release;
        record.dynAmount = s.dyn;
        record.envAttackTime = s.envAttack;
        record.envReleaseTime = s.envRelease;
        m_record = r.record(record);
        if (old < 0) {
            r.run(CTRVEKEnvelopeKernels::tavelenveqi, 0, m_rate, {m_record});
        } else {
            r.run(CTRVEKEnvelopeKernels::tavelenvequ, 0, m_rate, {m_record, old});
            r.ctx.releaseSlot(old);
        }
    }
    void clear() { r.run(CTRVEKEnvelopeKernels::tavelenveqc, 0, 0, {m_record}); }

    std::vector<double> process(const std::vector<double>& a, const std::vector<double>& b)
    {
        const int32_t n = static_cast<int32_t>(a.size());
        const int32_t out = r.buffer(a.size()), ha = r.buffer(a), hb = r.buffer(b);
        r.run(CTRVEKEnvelopeKernels::tavelenveq, n, 0, {out, m_record, ha, hb});
        std::vector<double> y = r.read(out, a.size());
        for (int32_t h : {out, ha, hb})
            r.ctx.releaseSlot(h);
        return y;
    }
    // Constant inputs for count samples; the last output.
    double hold(double a, double b, int32_t count)
    {
        double last = 0;
        for (; count > 0; count -= 512) {
            const size_t n = static_cast<size_t>(count < 512 ? count : 512);
            last = process(std::vector<double>(n, a), std::vector<double>(n, b)).back();
        }
        return last;
    }

    CTRVEKEnvelopeState& state() { return r.at<CTRVEKEnvelopeState>(m_record); }

    KernelRunner r;

private:
    double m_rate;
    int32_t m_record = -1;
};

} // namespace zul::test
