#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Console output plus closing tables: one row per argument of a benchmark,
// one column per counter it set (times and ratios measured in the same run).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Column {
        std::string header;
        std::string counter;
        const char* format; // printf format of one double, e.g. "%10.1f"
    };

    void addTable(std::string benchmark, std::string title, std::vector<Column> columns, bool withLabel = false)
    {
        m_tables.push_back({std::move(benchmark), std::move(title), std::move(columns), withLabel});
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                m_rows[run.run_name.str()] = {run.counters, run.report_label};
        // With --benchmark_repetitions the tables show the median of the repetitions.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                m_rows[run.run_name.str()] = {run.counters, run.report_label};
        ConsoleReporter::ReportRuns(runs);
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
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
    struct Row {
        benchmark::UserCounters counters;
        std::string label;
    };
    std::vector<Table> m_tables;
    std::map<std::string, Row> m_rows;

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
