#pragma once

#include "Audio/Kernels/CTRVEKBufferHandle.h"
#include "Audio/Kernels/CTRVEKContext.h"

#include "Audio/Kernels/GuardZones.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <map>
#include <random>
#include <vector>

namespace zul::test {

// M_PI is not standard C++; the kernels use this same value.
constexpr double kPi = 3.141592653589793;

// Runs kernels the way the graph does: buffers in slots of a real context,
// jobs built with setArg and run with runJob. Every buffer lies between
// guard zones (GuardZones), checked when it is read, when its slot is taken
// again and when the runner ends: a kernel that writes past its block fails.
class KernelRunner {
public:
    CTRVEKContext ctx;

    KernelRunner() = default;
    KernelRunner(const KernelRunner&) = delete;
    KernelRunner& operator=(const KernelRunner&) = delete;
    ~KernelRunner()
    {
        ctx.waitJobs();
        for (const auto& [slot, guarded] : m_guarded)
            EXPECT_TRUE(guardsIntact(slot, guarded)) << "buffer in slot " << slot;
    }

    int32_t buffer(const std::vector<double>& values)
    {
        const int32_t h = output(values.size());
        // As every look at a slot's data, the copy runs the deferred jobs first.
        if (h >= 0 && !values.empty())
            std::memcpy(ctx.slotData(h), values.data(), values.size() * 8);
        return h;
    }
    // A buffer for a job's output, its samples as the slot's last user left
    // them; the deferred jobs are not run (a slot just taken is none of theirs).
    int32_t output(size_t samples)
    {
        const int32_t h = takeSlot(static_cast<int32_t>((samples + 2 * GuardZones::kSamples) * 8));
        if (h < 0)
            return h;
        double* block = static_cast<double*>(ctx.slotMemoryAsItStands(h)) + GuardZones::kSamples;
        const Guarded guarded{static_cast<int32_t>(samples), GuardZones::nextSalt()};
        GuardZones::fill(block, samples, guarded.salt);
        m_guarded[h] = guarded;
        return CTRVEKBufferHandle::advance(h, GuardZones::kSamples);
    }
    int32_t buffer(size_t count, double fill = 0.0) { return buffer(std::vector<double>(count, fill)); }
    template <class Record> int32_t record(const Record& r)
    {
        const int32_t h = takeSlot(static_cast<int32_t>(sizeof(Record)));
        std::memcpy(ctx.slotData(h), &r, sizeof(Record));
        return h;
    }
    template <class Record> Record& at(int32_t h) { return *static_cast<Record*>(ctx.slotData(h)); }

    std::vector<double> read(int32_t h, size_t count) const
    {
        const double* p = ctx.slotSamples(h);
        std::vector<double> values(p, p + count);
        const auto it = m_guarded.find(CTRVEKBufferHandle::slot(h));
        if (it != m_guarded.end()) {
            EXPECT_TRUE(guardsIntact(it->first, it->second)) << "buffer read in slot " << it->first;
        }
        return values;
    }

    // Builds a job argument by argument, without allocating: Job(ctx, k, n, p).arg(a).arg(b).run().
    class Job {
    public:
        Job(CTRVEKContext& ctx, const CTRVEKKernel& kernel, int32_t count, double parameter)
            : m_ctx(ctx), m_job(ctx.newJob())
        {
            m_job->kernel = &kernel;
            m_job->count = count;
            m_job->parameter = parameter;
        }
        Job& arg(int32_t handle)
        {
            m_ctx.setArg(m_job, m_args++, handle);
            return *this;
        }
        void run() { m_ctx.runJob(m_job); }

    private:
        CTRVEKContext& m_ctx;
        CTRVEKJob* m_job;
        int m_args = 0;
    };

    // Runs an (out, state, in) kernel in place on the block, as modules run filters.
    std::vector<double> filter(const CTRVEKKernel& kernel, int32_t state, const std::vector<double>& in)
    {
        const int32_t buffer = this->buffer(in);
        run(kernel, static_cast<int32_t>(in.size()), 0, {buffer, state, buffer});
        std::vector<double> out = read(buffer, in.size());
        ctx.releaseSlot(buffer);
        return out;
    }

    void run(const CTRVEKKernel& kernel, int32_t count, double parameter, std::initializer_list<int32_t> args)
    {
        Job job(ctx, kernel, count, parameter);
        for (int32_t h : args)
            job.arg(h);
        job.run();
    }

private:
    // A buffer's length in samples and its sentinels' salt.
    struct Guarded {
        int32_t samples;
        uint32_t salt;
    };

    // What a freed slot held before is checked before the slot serves anew: its
    // last job has run, and the slot's memory keeps what it left.
    int32_t takeSlot(int32_t byteSize)
    {
        const int32_t h = ctx.allocSlot(byteSize);
        const auto it = h < 0 ? m_guarded.end() : m_guarded.find(h);
        if (it != m_guarded.end()) {
            EXPECT_TRUE(guardsIntact(it->first, it->second)) << "buffer in slot " << h << ", taken again";
            m_guarded.erase(it);
        }
        return h;
    }

    ::testing::AssertionResult guardsIntact(int32_t slot, const Guarded& guarded) const
    {
        const double* block = static_cast<const double*>(ctx.slotMemoryAsItStands(slot)) + GuardZones::kSamples;
        return GuardZones::check(block, size_t(guarded.samples), guarded.salt);
    }

    std::map<int32_t, Guarded> m_guarded;
};

// A filter whose state and coefficient records live in slots: set up with a
// sample rate, updated with new coefficients, run in place block by block.
template <class State, class Coefficients> class FilterStage {
public:
    FilterStage(KernelRunner& r, const CTRVEKKernel& setup, const CTRVEKKernel& update, const CTRVEKKernel& run,
                const Coefficients& c, double sampleRate)
        : m_r(r), m_update(update), m_run(run), m_state(r.buffer(sizeof(State) / 8 + 1)), m_coefficients(r.record(c))
    {
        r.run(setup, 0, sampleRate, {m_state, m_coefficients});
    }

    void update(const Coefficients& c)
    {
        m_r.at<Coefficients>(m_coefficients) = c;
        m_r.run(m_update, 0, 0, {m_state, m_coefficients});
    }
    std::vector<double> process(const std::vector<double>& in) { return m_r.filter(m_run, m_state, in); }
    State& state() { return m_r.at<State>(m_state); }

private:
    KernelRunner& m_r;
    const CTRVEKKernel& m_update;
    const CTRVEKKernel& m_run;
    int32_t m_state, m_coefficients;
};

// Uniform noise, the same on every platform for a seed.
inline std::vector<double> noise(size_t n, unsigned seed, double lo = -1, double hi = 1)
{
    std::mt19937 gen(seed);
    std::vector<double> v(n);
    for (double& x : v)
        x = lo + (hi - lo) * (static_cast<double>(gen()) / 4294967296.0);
    return v;
}

} // namespace zul::test
