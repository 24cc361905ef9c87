#pragma once

#include "Audio/Processes/CAudioModuleDef.h"

namespace zul {

// The definition of a level meter (audio:modMeter): its kind (is-diff,
// is-compression), is-inverted and its fps text, read once when the shared
// tree is built. Parameters at allocation indices 0 to 9: peak-time,
// rms-time, gain, bias-time, use-bias, release, peakgain, rms-time2,
// release2, use-time2.
class CModMeterDef : public CAudioModuleDef {
public:
    CError* init() override;
    // A CModMeter.
    CAudioProcessBase* newProcess() override;

    bool isInverted() const { return m_isInverted; }
    bool isDifference() const { return m_isDifference; }
    // is-compression without is-diff.
    bool isCompression() const { return m_isCompression; }
    // Items per second from fps; with an empty fps the environment's rate is used.
    bool hasFrameRate() const { return m_hasFrameRate; }
    double frameRate() const { return m_frameRate; }

private:
    bool m_isInverted = false;
    bool m_isDifference = false;
    bool m_isCompression = false;
    bool m_hasFrameRate = false;
    double m_frameRate = 30.0;
};

} // namespace zul
