#include "Audio/Modules/CLatencyDef.h"

#include "Core/CString.h"
#include "Core/CStringList.h"

#include <cmath>

namespace zul {

void CLatencyDef::parseLatencies(const CString& text)
{
    m_entries.clear();
    CStringList pieces;
    text.split(pieces, ';', true);
    for (const CString* piece : pieces) {
        CStringList parts;
        piece->split(parts, '=', true);
        if (parts.count() < 2)
            continue;
        bool rateOk = false;
        bool latencyOk = false;
        const int32_t rate = parts[0]->toInt(0, &rateOk);
        const int32_t latency = parts[1]->toInt(0, &latencyOk);
        if (rateOk && latencyOk && rate > 0 && latency >= 0)
            m_entries.add(Entry{rate, latency});
    }
}

bool CLatencyDef::findTarget(double sampleRate, int32_t* latency) const
{
    // Halves round up: 44100.5 is past 44100.
    const double rounded = std::floor(sampleRate + 0.5);
    for (const Entry& entry : m_entries)
        if (double(entry.sampleRate) >= rounded) {
            *latency = entry.latency;
            return true;
        }
    return false;
}

CLatencyPlan CLatencyDef::plan(double sampleRate, int32_t inputLatency) const
{
    int32_t target = 0;
    if (!findTarget(sampleRate, &target))
        return CLatencyPlan{CLatencyPlan::Status::UnsupportedRate, 0, inputLatency};
    // Announcing the target here would tell the host a latency the signal does not have.
    if (inputLatency > target)
        return CLatencyPlan{CLatencyPlan::Status::TooHigh, 0, inputLatency};
    return CLatencyPlan{CLatencyPlan::Status::Uniform, target - inputLatency, target};
}

} // namespace zul
