#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

// Times several contenders in alternating batches, one batch of each per
// round, so that the load of a shared machine falls on all of them alike.
// Medians over the rounds stand for each contender's time and for the ratio
// of two contenders measured in the same rounds.
class BatchTimer {
public:
    // run() performs one batch; divisor converts a batch's time into the unit
    // reported (calls per batch, or pieces of samples).
    void add(std::function<void()> run, double divisor) { m_contenders.push_back({std::move(run), divisor, {}}); }

    void round()
    {
        for (Contender& c : m_contenders) {
            const auto start = std::chrono::steady_clock::now();
            c.run();
            const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
            c.times.push_back(elapsed.count() / c.divisor);
        }
    }

    double median(size_t contender) const { return medianOf(m_contenders[contender].times); }

    double medianRatio(size_t contender, size_t reference) const
    {
        const std::vector<double>& a = m_contenders[contender].times;
        const std::vector<double>& b = m_contenders[reference].times;
        std::vector<double> ratios;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            ratios.push_back(b[i] > 0 ? a[i] / b[i] : 0.0);
        return medianOf(ratios);
    }

private:
    struct Contender {
        std::function<void()> run;
        double divisor;
        std::vector<double> times;
    };
    std::vector<Contender> m_contenders;

    static double medianOf(std::vector<double> v)
    {
        if (v.empty())
            return 0.0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    }
};
