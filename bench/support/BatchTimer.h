#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

// Times several contenders in alternating batches, one batch of each per
// round, so that the load of a shared machine falls on all of them alike.
// Medians over the rounds stand for each contender's time and for the ratio
// of two contenders measured in the same rounds; the quartiles of those
// per-round ratios give their spread. The order of the batches turns by one
// each round, so that no contender always runs on caches another has left.
class BatchTimer {
public:
    // run() performs one batch; divisor converts a batch's time into the unit
    // reported (calls per batch, or pieces of samples).
    void add(std::function<void()> run, double divisor) { m_contenders.push_back({std::move(run), divisor, {}}); }

    void round()
    {
        const size_t count = m_contenders.size();
        for (size_t k = 0; k < count; ++k) {
            Contender& c = m_contenders[(m_rounds + k) % count];
            const auto start = std::chrono::steady_clock::now();
            c.run();
            const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - start;
            c.times.push_back(elapsed.count() / c.divisor);
        }
        ++m_rounds;
    }

    double median(size_t contender) const { return medianOf(m_contenders[contender].times); }

    double medianRatio(size_t contender, size_t reference) const { return ratioQuantile(contender, reference, 0.5); }

    // The q-quantile (0 .. 1) of the per-round ratios of contender to reference.
    double ratioQuantile(size_t contender, size_t reference, double q) const
    {
        const std::vector<double>& a = m_contenders[contender].times;
        const std::vector<double>& b = m_contenders[reference].times;
        std::vector<double> ratios;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            ratios.push_back(b[i] > 0 ? a[i] / b[i] : 0.0);
        return quantileOf(ratios, q);
    }

private:
    struct Contender {
        std::function<void()> run;
        double divisor;
        std::vector<double> times;
    };
    std::vector<Contender> m_contenders;
    size_t m_rounds = 0;

    static double medianOf(std::vector<double> v) { return quantileOf(std::move(v), 0.5); }
    static double quantileOf(std::vector<double> v, double q)
    {
        if (v.empty())
            return 0.0;
        const size_t at = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())));
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
        return v[at];
    }
};
