#pragma once

#include "RunTimeReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Console output plus closing tables of figures measured in the same run:
// - addTable: one row per argument of a benchmark, one column per counter it
//   set (times and ratios the benchmark computed);
// - addRatios: one row per case, its time beside its reference's and their
//   ratio, in the benchmarks' own unit, then counters of the case.
// The times also go to the map given (see RunTimeReporter), for figures a
// program prints itself.
class RatioReporter : public RunTimeReporter {
public:
    struct Column {
        std::string header;
        std::string counter;
        const char* format; // printf format of one double, e.g. "%10.1f"
    };
    struct Ratio {
        std::string label;
        std::string benchmark;
        std::string reference;
    };

    explicit RatioReporter(Times* real = nullptr) : RunTimeReporter(real, nullptr) {}

    void addTable(std::string benchmark, std::string title, std::vector<Column> columns, bool withLabel = false)
    {
        m_tables.push_back({std::move(benchmark), std::move(title), std::move(columns), withLabel});
    }

    void addRatios(std::string title, std::vector<Ratio> ratios, std::vector<Column> columns = {})
    {
        m_ratioTables.push_back({std::move(title), std::move(ratios), std::move(columns)});
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                m_rows[run.run_name.str()] = {run.counters, run.report_label, run.GetAdjustedRealTime()};
        // With --benchmark_repetitions the tables show the median of the repetitions.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_rows[run.run_name.str()] = {run.counters, run.report_label, run.GetAdjustedRealTime()};
        RunTimeReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const RatioTable& table : m_ratioTables)
            printRatios(table);
        for (const Table& table : m_tables) {
            std::printf("\n%s\n  %-8s", table.title.c_str(), "arg");
            for (const Column& column : table.columns)
                std::printf(" %12s", column.header.c_str());
            std::printf("\n");
            for (const auto& [arg, row] : rowsOf(table.benchmark + "/")) {
                std::printf("  %-8s", arg.c_str());
                for (const Column& column : table.columns) {
                    const auto value = row.counters.find(column.counter);
                    std::printf(" ");
                    std::printf(column.format, value == row.counters.end() ? 0.0 : double(value->second));
                }
                if (table.withLabel)
                    std::printf("   %s", row.label.c_str());
                std::printf("\n");
            }
        }
    }

private:
    struct Table {
        std::string benchmark, title;
        std::vector<Column> columns;
        bool withLabel;
    };
    struct RatioTable {
        std::string title;
        std::vector<Ratio> ratios;
        std::vector<Column> columns;
    };
    struct Row {
        benchmark::UserCounters counters;
        std::string label;
        double time = 0;
    };
    std::vector<Table> m_tables;
    std::vector<RatioTable> m_ratioTables;
    std::map<std::string, Row> m_rows;

    // A case without a run (filtered out) is left out; a counter it did not
    // set shows as "-".
    void printRatios(const RatioTable& table) const
    {
        std::printf("\n%s\n%-30s %12s %12s %10s", table.title.c_str(), "case", "time", "reference", "ratio");
        for (const Column& column : table.columns)
            std::printf(" %16s", column.header.c_str());
        std::printf("\n");
        for (const Ratio& ratio : table.ratios) {
            const auto row = m_rows.find(ratio.benchmark);
            const auto reference = m_rows.find(ratio.reference);
            if (row == m_rows.end() || reference == m_rows.end())
                continue;
            const double time = row->second.time;
            const double referenceTime = reference->second.time;
            std::printf("%-30s %12.2f %12.2f %10.4f", ratio.label.c_str(), time, referenceTime, time / referenceTime);
            for (const Column& column : table.columns) {
                const auto value = row->second.counters.find(column.counter);
                std::printf(" ");
                if (value == row->second.counters.end())
                    std::printf("%16s", "-");
                else
                    std::printf(column.format, double(value->second));
            }
            std::printf("\n");
        }
    }

    // The rows of one benchmark by argument (what follows it, such as a fixed
    // iteration count, left out), in numeric order of the argument.
    std::vector<std::pair<std::string, Row>> rowsOf(const std::string& prefix) const
    {
        std::vector<std::pair<std::string, Row>> rows;
        for (const auto& [name, row] : m_rows)
            if (name.compare(0, prefix.size(), prefix) == 0)
                rows.push_back({name.substr(prefix.size(), name.find('/', prefix.size()) - prefix.size()), row});
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
            return std::make_pair(a.first.size(), a.first) < std::make_pair(b.first.size(), b.first);
        });
        return rows;
    }
};
