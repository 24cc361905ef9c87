#pragma once

#include "Audio/Kernels/CTRVEKContext.h"

#include <cstring>
#include <initializer_list>
#include <vector>

namespace zul::test {

// Runs kernels the way the graph does: buffers in slots of a real context,
// jobs built with setArg and run with runJob.
class KernelRunner {
public:
    CTRVEKContext ctx;

    int32_t buffer(const std::vector<double>& values)
    {
        const int32_t h = ctx.allocSlot(static_cast<int32_t>(values.size() * 8 + 8));
        if (!values.empty())
            std::memcpy(ctx.slotData(h), values.data(), values.size() * 8);
        return h;
    }
    int32_t buffer(size_t count, double fill = 0.0) { return buffer(std::vector<double>(count, fill)); }
    template <class Record> int32_t record(const Record& r)
    {
        const int32_t h = ctx.allocSlot(static_cast<int32_t>(sizeof(Record)));
        std::memcpy(ctx.slotData(h), &r, sizeof(Record));
        return h;
    }
    template <class Record> Record& at(int32_t h) { return *static_cast<Record*>(ctx.slotData(h)); }

    std::vector<double> read(int32_t h, size_t count) const
    {
        const double* p = ctx.slotSamples(h);
        return std::vector<double>(p, p + count);
    }

    void run(const CTRVEKKernel& kernel, int32_t count, double parameter, std::initializer_list<int32_t> args)
    {
        CTRVEKJob* job = ctx.newJob();
        job->kernel = &kernel;
        job->count = count;
        job->parameter = parameter;
        int i = 0;
        for (int32_t h : args)
            ctx.setArg(job, i++, h);
        ctx.runJob(job);
    }
};

} // namespace zul::test
