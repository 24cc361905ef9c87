#include "Graphics/CFillRun.h"

#include <algorithm>
#include <climits>

namespace zul {

void CFillRun::setSource(const uint8_t* bgr, uint32_t weight)
{
    for (int32_t i = 0; i < 4 * kColumns; ++i) {
        const int32_t channel = i % 4;
        const uint32_t w = channel < 3 ? weight : 0;
        m_weighted[i] = channel < 3 ? uint32_t(bgr[channel]) * w : 0;
        m_rest[i] = static_cast<uint16_t>(std::min(blend::kOne16 - w, blend::kOne16 - 1));
    }
}

bool CFillRun::Columns::take(const int32_t* top, int32_t width)
{
    int32_t last = -1;
    first = width;
    for (int32_t x = 0; x < width; ++x) {
        if (top[x] == INT32_MAX)
            continue;
        first = std::min(first, x);
        last = x;
    }
    if (last < 0)
        return false;
    count = last - first + 1;
    highest = INT32_MAX;
    allReached = INT32_MIN;
    for (int32_t x = first; x <= last; ++x) {
        highest = std::min(highest, top[x]);
        allReached = std::max(allReached, top[x]);
        for (int32_t c = 0; c < 4; ++c)
            byteTop[4 * (x - first) + c] = top[x];
    }
    return true;
}

} // namespace zul
