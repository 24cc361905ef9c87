#include "Audio/Filters/CCatmullRomTable.h"

namespace zul {

CCatmullRomTable::~CCatmullRomTable()
{
    freeBlock(m_weights);
}

bool CCatmullRomTable::build(int32_t stepCount, double density)
{
    freeBlock(m_weights);
    m_weights = nullptr;
    m_stepCount = 0;
    m_density = density;
    if (stepCount < 1 || stepCount > kMaxStepCount)
        return false;
    m_weights = static_cast<double*>(allocBlock(uint32_t(stepCount) * 4 * sizeof(double)));
    if (!m_weights)
        return false;
    m_stepCount = stepCount;
    for (int32_t i = 1; i <= stepCount; ++i) {
        const double t = double(i) / stepCount;
        const double t2 = t * t;
        const double t3 = t2 * t;
        double* row = m_weights + 4 * (i - 1);
        row[0] = -0.5 * t + t2 - 0.5 * t3;
        row[1] = 1 - 2.5 * t2 + 1.5 * t3;
        row[2] = 0.5 * t + 2 * t2 - 1.5 * t3;
        row[3] = -0.5 * t2 + 0.5 * t3;
    }
    return true;
}

} // namespace zul
