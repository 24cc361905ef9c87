#pragma once

#include "Audio/Processes/CAudioModule.h"

#include <cstdint>

namespace zul {

// Blends signal B (port 1) towards signal A (port 0) under a per-sample
// control (port 2), B + (A - B) x control, optionally times a constant
// gain whose decibels the dbmult parameters shape. Without both side
// inputs a channel passes port 0 on by reference.
class CModSignalMixModule : public CAudioModule {
public:
    void regParams() override;
    void update();
    void submitJobs(int32_t n);

    bool isMixEnabled(int32_t k) const { return m_sideLinks1[k] && m_sideLinks2[k]; }
    bool isMixGainActive() const { return m_mixGainActive; }
    double mixGainFactor() const { return m_mixGainFactor; }

private:
    CAudioModuleValue m_gainParam;
    CAudioModuleValue m_dbMultParam;
    CAudioModuleValue m_dbMult2Param;
    bool m_mixGainActive = false;
    double m_mixGainFactor = 0.0;
    // Per channel, its current-chunk entries on ports 1 and 2, or null.
    CAudioProcessChunkHead* const* m_sideLinks1[kMaxChannels] = {};
    CAudioProcessChunkHead* const* m_sideLinks2[kMaxChannels] = {};
};

} // namespace zul
