#pragma once

#include <cstdint>

namespace zul {

struct CTRVEKKernel;

// One unit of DSP work: a kernel, a sample count, one double parameter and up
// to five buffer arguments. Records are recycled through the context's job pool,
// so a field the builder does not set keeps the value of the record's last use.
struct CTRVEKJob {
    static constexpr int kMaxArgs = 5;

    const CTRVEKKernel* kernel;
    // Samples to produce for ordinary kernels; some kernels pack more into it.
    int32_t count;
    // Gain, phase, sample rate, start bin...: whatever the kernel reads.
    double parameter;
    int32_t handles[kMaxArgs];
    // Resolved addresses of the arguments, filled by CTRVEKContext::setArg.
    void* data[kMaxArgs];
    // Link of the context's job pool.
    CTRVEKJob* next;

    double* samples(int arg) const { return static_cast<double*>(data[arg]); }
    template <class Record> Record* record(int arg) const { return static_cast<Record*>(data[arg]); }
};

} // namespace zul
