#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Console output that also keeps each benchmark's time by name, in seconds
// as Google Benchmark adjusts them: a single run's, or with
// --benchmark_repetitions the median's. Benchmarks that print figures of
// their own (ratios of one case to its reference in the same run) read them
// after the runs. Either map may be left out.
class RunTimeReporter : public benchmark::ConsoleReporter {
public:
    using Times = std::map<std::string, double>;

    RunTimeReporter(Times* real, Times* cpu) : m_real(real), m_cpu(cpu) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || !(run.run_type == Run::RT_Iteration || median))
                continue;
            if (m_real)
                (*m_real)[run.run_name.str()] = run.GetAdjustedRealTime();
            if (m_cpu)
                (*m_cpu)[run.run_name.str()] = run.GetAdjustedCPUTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

private:
    Times* m_real;
    Times* m_cpu;
};
