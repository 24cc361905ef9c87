/*
 * Prepares the per-byte tables that the blend loops in the header run over, from a colour and
 * weight or from the top rows of a fill's columns.
 */
#include "Graphics/CFillRun.h"

#include <algorithm>
#include <climits>

namespace zul {

void CFillRun::setSource(const uint8_t* bgr, uint32_t weight, int32_t columns)
{
    // A weight of 0 would leave 65536, which 16 bits cut to 0, turning pixels black. With 65535 a
    // byte of 255 gives (255 x 65535 + 32768) >> 16 = 255.
    const auto rest = static_cast<uint16_t>(std::min(blend::kOne16 - weight, blend::kOne16 - 1));
    const auto alphaRest = static_cast<uint16_t>(blend::kOne16 - 1);
    const int32_t bytes = 4 * std::clamp(columns, 0, kColumns);
    for (int32_t i = 0; i < bytes; i += 4) {
        for (int32_t channel = 0; channel < 3; ++channel) {
            m_weighted[i + channel] = uint32_t(bgr[channel]) * weight;
            m_rest[i + channel] = rest;
        }
        m_weighted[i + 3] = 0;
        m_rest[i + 3] = alphaRest;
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
    // Tops of none, 5, none, 3 give first 1, count 3, highest 3 and allReached INT32_MAX, because
    // of the gap.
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
