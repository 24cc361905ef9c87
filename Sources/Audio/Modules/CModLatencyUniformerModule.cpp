#include "Audio/Modules/CModLatencyUniformerModule.h"

#include "Audio/Modules/CLatencyDef.h"
#include "Audio/Processes/CAudioDelayLine.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Core/CLog.h"
#include "Core/CString.h"

namespace zul {

CModLatencyUniformerModule::~CModLatencyUniformerModule()
{
    delete m_delayLine;
}

void CModLatencyUniformerModule::regParams() {}

void CModLatencyUniformerModule::configure()
{
    delete m_delayLine;
    const int32_t crossfade = int32_t(roundHalfAwayFromZero(0.015 * sampleRate()));
    m_delayLine = new CAudioDelayLine(&context(), kDelayPiece, crossfade, 0.0, false);
    m_table = dynamic_cast<const CLatencyDef*>(definition());
    const int32_t latency = latencyAtAssignment();
    m_plan = m_table ? m_table->plan(sampleRate(), latency)
                     : CLatencyPlan{CLatencyPlan::Status::UnsupportedRate, 0, latency};
    logPlan();
    // A fresh line takes its delay at once.
    if (m_delayLine)
        m_delayLine->setDelay(m_plan.delay);
}

void CModLatencyUniformerModule::logPlan() const
{
    if (m_plan.status == CLatencyPlan::Status::UnsupportedRate) {
        CString line("Unsupported sample rate ");
        line += CString::fromDouble(sampleRate(), 6);
        line += " in LatencyUniformer";
        writeLogLine(line);
    } else if (m_plan.status == CLatencyPlan::Status::TooHigh) {
        CString line("Too high latency ");
        line += CString::fromInt(latencyAtAssignment());
        line += " at sample rate ";
        line += CString::fromDouble(sampleRate(), 6);
        line += " in LatencyUniformer";
        writeLogLine(line);
    }
}

void CModLatencyUniformerModule::update()
{
    for (int32_t k = 0; k < channelCount(); ++k)
        output(k).latency = m_plan.outputLatency;
}

void CModLatencyUniformerModule::submitJobs(int32_t n)
{
    for (int32_t k = 0; k < channelCount(); ++k) {
        if (!m_delayLine) {
            passInput(k);
            continue;
        }
        const int32_t out = newOutput(k, n);
        m_delayLine->process(inputHandle(k), out, n);
    }
}

void CModLatencyUniformerModule::clearDelay()
{
    if (m_delayLine)
        m_delayLine->empty();
}

} // namespace zul
