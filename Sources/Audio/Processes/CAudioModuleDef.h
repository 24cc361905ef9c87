#pragma once

#include "Audio/Processes/CAudioProcessDefBase.h"

namespace zul {

// The base of the definitions of terminal module processes: reads the
// crossfade length once, when the shared tree is built, so that processes
// created on any thread only read it. A module definition adds its
// newProcess, which makes its terminal.
class CAudioModuleDef : public CAudioProcessDefBase {
public:
    static constexpr double kDefaultXfadeLength = 0.015;
    static constexpr double kMinXfadeLength = 0.0001;

    CError* init() override;

    // Seconds, at least kMinXfadeLength.
    double xfadeLength() const { return m_xfadeLength; }

private:
    double m_xfadeLength = kDefaultXfadeLength;
};

} // namespace zul
