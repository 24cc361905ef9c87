#include "Graphics/CFillRun.h"

namespace zul {

void CFillRun::setSource(const uint8_t* bgr, uint32_t weight)
{
    for (int32_t i = 0; i < 4 * kColumns; ++i) {
        const int32_t channel = i % 4;
        const uint32_t w = channel < 3 ? weight : 0;
        m_weighted[i] = channel < 3 ? uint32_t(bgr[channel]) * w : 0;
        m_rest[i] = blend::kOne16 - w;
    }
}

} // namespace zul
