#pragma once

#include <random>
#include <vector>

namespace zul::test {

// n values uniformly distributed in [-1, 1), the same for the same seed.
inline std::vector<double> randomValues(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    std::vector<double> v(n);
    for (double& x : v)
        x = d(rng);
    return v;
}

} // namespace zul::test
