#pragma once

#include "Core/Allocator.h"

#include <cstdint>

namespace zul {

// Weights of a uniform Catmull-Rom spline at a fixed number of parameter
// steps: row i - 1 holds the weights of the four control points for
// t = i / stepCount (i = 1 .. stepCount), so the last row is t = 1.
class CCatmullRomTable : public CBlockAllocated {
public:
    CCatmullRomTable() = default;
    ~CCatmullRomTable();
    CCatmullRomTable(const CCatmullRomTable&) = delete;
    CCatmullRomTable& operator=(const CCatmullRomTable&) = delete;

    // Sets both fields and fills the rows; false (and no rows) when the step
    // count is below 1 or memory ran out.
    bool build(int32_t stepCount, double density);

    int32_t stepCount() const { return m_stepCount; }
    double density() const { return m_density; }
    // The four weights at t = step / stepCount, step = 1 .. stepCount.
    const double* weightsAt(int32_t step) const { return m_weights + 4 * (step - 1); }

    // Largest step count a table is built for.
    static constexpr int32_t kMaxStepCount = 1 << 20;

private:
    int32_t m_stepCount = 0;
    double m_density = 0;
    double* m_weights = nullptr;
};

} // namespace zul
