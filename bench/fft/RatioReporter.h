/*
 * Records the time of each benchmark run while the normal console output is printed, then closes
 * with our times set against the reference's. ReportRuns fills a map from full run name to time,
 * and Finalize walks the registered pairs, matching the two sides by the text after the name and
 * slash. Pairs therefore have to be added before Finalize runs.
 */
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Console output plus a closing table: for every pair of benchmarks named
// "<ours>/<arg>" and "<reference>/<arg>", our time divided by the reference's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void addPair(std::string ours, std::string reference, std::string label)
    {
        m_pairs.push_back({std::move(ours), std::move(reference), std::move(label)});
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        // With --benchmark_repetitions the median stands for the benchmark.
        for (const Run& run : runs) {
            // The first plain iteration run only fills an empty slot; a median aggregate
            // overwrites it. Times are in the run's own time unit, so both sides of a pair need
            // the same unit for a meaningful ratio.
            if (run.run_type == Run::RT_Iteration && !m_times.count(run.run_name.str()))
                m_times[run.run_name.str()] = run.GetAdjustedRealTime();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Pair& pair : m_pairs) {
            std::printf("\n%s / %s (%s)\n", pair.ours.c_str(), pair.reference.c_str(), pair.label.c_str());
            // The slash keeps a benchmark whose name merely begins with ours out of the table.
            const std::string prefix = pair.ours + "/";
            for (const auto& [arg, time] : argsOf(prefix)) {
                const auto ref = m_times.find(pair.reference + "/" + arg);
                // An argument without a reference time, or with a zero one, gets no row, which
                // also avoids dividing by zero.
                if (ref != m_times.end() && ref->second > 0)
                    std::printf("  %-12s %12.1f %12.1f   ratio %.2f\n", arg.c_str(), time, ref->second,
                                time / ref->second);
            }
        }
    }

private:
    // The runs of one benchmark by argument, in numeric order of the argument.
    std::vector<std::pair<std::string, double>> argsOf(const std::string& prefix) const
    {
        std::vector<std::pair<std::string, double>> args;
        for (const auto& [name, time] : m_times)
            if (name.compare(0, prefix.size(), prefix) == 0)
                args.push_back({name.substr(prefix.size()), time});
        // Comparing length before text puts 8, 16, 128 in numeric order, where plain string order
        // would give 128, 16, 8.
        std::sort(args.begin(), args.end(), [](const auto& a, const auto& b) {
            return std::make_pair(a.first.size(), a.first) < std::make_pair(b.first.size(), b.first);
        });
        return args;
    }

    struct Pair {
        std::string ours, reference, label;
    };
    std::vector<Pair> m_pairs;
    std::map<std::string, double> m_times;
};
