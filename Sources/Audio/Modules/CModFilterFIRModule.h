#pragma once

#include "Audio/Processes/CAudioModule.h"
#include "Core/CArray.h"

#include <cstdint>

namespace zul {

class CAudioFilterGenArray;
class CAudioFilterStage;
class CAudioFilterStageList;
class CCatmullRomTable;
class CFIRConvolverHolder;

// One channel of a linear-phase FIR filter: designs the filter from its
// parameters (through the generators of a generator array, or from a
// response curve held in a parameter), hands the taps of the one FIR stage
// to a partitioned convolver and filters its input with it. Its output lags
// by the filter's delay plus the convolver's block size. Without a filter
// the input is passed on by reference.
class CModFilterFIRModule : public CAudioModule {
public:
    // Parameter keys; keys from kFirstVectorKey on are the generator vector after the length.
    static constexpr int32_t kCountKey = 0;
    static constexpr int32_t kIndexKey = 1;
    static constexpr int32_t kMinphaseKey = 2;
    static constexpr int32_t kLatencyKey = 3;
    static constexpr int32_t kLengthKey = 4;
    static constexpr int32_t kFirstVectorKey = 5;
    // Bounds of values that may come from stored host data.
    static constexpr int32_t kMaxLatencyExponent = 14;
    static constexpr int32_t kMaxChainCount = 32;
    static constexpr double kMinLength = 0.0001;
    static constexpr double kMaxLength = 0.5;

    ~CModFilterFIRModule() override;
    void regParams() override;
    void configure();
    void update();
    void submitJobs(int32_t n);
    // The running filter restarts at the next block from that block's first sample.
    void restart();

    // ---- state (tests read it)
    const CFIRConvolverHolder* convolverHolder() const { return m_holder; }
    const CAudioFilterGenArray* genArray() const { return m_genArray; }
    int32_t vectorParamCount() const { return m_vectorParams.count(); }
    // Taps and delay (samples, without the block) of the installed design.
    int32_t tapCount() const { return m_tapCount; }
    int32_t designDelay() const { return m_designDelay; }

private:
    double valueAt(const CAudioModuleValue& value, int32_t elementOffset, double fallback) const;
    bool hasValues(const CAudioModuleValue& value) const;
    bool vectorHasValues() const;
    double designRate() const;
    double clampedLength() const;
    int32_t blockSize() const;
    void runGenerators(CAudioFilterStageList& list, double rate);
    void runCurveDesign(CAudioFilterStageList& list, double rate);
    int32_t curvePointCount(const CAudioModuleValue& spline, int32_t group) const;
    bool readCurvePoints(const CAudioModuleValue& spline, int32_t group, int32_t count);
    bool ensureCurveTable();
    void releaseCurveData();
    bool uploadTaps(CAudioFilterStage& stage);
    void installConvolver(const CAudioFilterStage& stage, int32_t delay);
    void setOutputLatency(int32_t latency);
    void dropHolder();

    CAudioModuleValue m_countParam;
    CAudioModuleValue m_indexParam;
    CAudioModuleValue m_minphaseParam;
    CAudioModuleValue m_latencyParam;
    CAudioModuleValue m_lengthParam;
    bool m_configPending = true;
    bool m_isFixedSampleRate = false;
    int32_t m_splineParamIndex = -1;
    int32_t m_splinePrecision = 64;
    const CAudioFilterGenArray* m_genArray = nullptr;
    // Registered once, in configure: the terminal keeps the addresses.
    CArray<CAudioModuleValue, 4> m_vectorParams;
    CFIRConvolverHolder* m_holder = nullptr;
    CCatmullRomTable* m_splineTable = nullptr;
    CArray<double> m_splineX;
    CArray<double> m_splineY;
    CArray<double> m_curveValues;
    int32_t m_tapCount = 0;
    int32_t m_designDelay = 0;
};

} // namespace zul
