#include "ResponseTestSupport.h"

#include <algorithm>

namespace zul::response_test {

double sevenPointRule(const double* fine)
{
    double kept = 1.0, deviation = 1.0, sum = 0.0;
    bool boost = false, cut = false;
    for (int k = 0; k < 7; ++k) {
        sum += fine[k];
        (fine[k] > 1.0 ? boost : cut) = true;
        const double d = fine[k] > 1.0 ? fine[k] : 1.0 / fine[k];
        if (d > deviation) {
            deviation = d;
            kept = fine[k];
        }
    }
    return std::max(boost && cut ? sum / 7.0 : kept, 1e-200);
}

} // namespace zul::response_test
