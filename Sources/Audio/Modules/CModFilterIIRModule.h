#pragma once

#include "Audio/Filters/CAudioFilterStageList.h"
#include "Audio/Modules/CModFilterIIRStageState.h"
#include "Audio/Processes/CAudioModule.h"
#include "Core/CArray.h"

#include <cstdint>

namespace zul {

class CAudioFilterGen;
class CAudioFilterGenArray;
class CAudioFilterStage;
struct CAudioProcessSettledStep;
struct CTRVEKKernel;

// One channel of an IIR filter: the stages that the generator chosen by
// parameter 0 builds from parameters 1 and above, each with a state on the
// kernel context. A new parameter vector glides the running stages to the new
// coefficients; a new generator starts from cleared states. Stages of the
// biquad forms keep their states back to back in one slot and run in one
// cascade job, side by side in vector lanes; two such channels next to each
// other in the terminal's run list, with as many stages of one form, run in
// one job for both.
//
// Where no design runs (no generator, no stage for these values, a stage the
// context cannot run, coefficients that are not finite) the input passes
// through by reference, and a series that comes back shorter drops the
// stages it no longer has: the audio is always what the design says, as the
// response view shows it.
class CModFilterIIRModule : public CAudioModule {
public:
    static constexpr int32_t kMaxVector = kMaxParams - 1;

    ~CModFilterIIRModule() override;

    void regParams() override;
    void configure();
    void update();
    void submitJobs(int32_t n);
    // The step of this module and the next one in the run list, one channel
    // each, as their submitJobs would make it: one pair job, or both passing
    // their inputs on; false for anything else.
    bool describeSettledPair(const CModFilterIIRModule& second, CAudioProcessSettledStep& step) const;

    // Looks the generator array up the first time and drops the design.
    void attachGenArray();
    // Designs anew where the parameter values changed.
    void updateDesign();
    void rebuildStages();
    // Clears every running stage's memory: its set-up again, with the coefficients it runs.
    void restartStates();

    // Halves away from zero.
    static int32_t roundIndex(double x);

    // ---- state (tests read it)
    const CAudioFilterGenArray* genArray() const { return m_genArray; }
    const CAudioFilterGen* generator() const { return m_gen; }
    int32_t genIndex() const { return m_genIndex; }
    int32_t vectorCount() const { return m_vectorCount; }
    int32_t stageStateCount() const { return m_states.count(); }
    const CModFilterIIRStageState& stageState(int32_t i) const { return m_states[i]; }
    // The cascade kernel that runs every stage in one job, or null: one job per stage.
    const CTRVEKKernel* laneKernel() const { return m_laneKernel; }

private:
    // What every step reads comes first: the pairing with the next channel's
    // module, the lane kernel and block, and the head of the stage states.
    // Set by the module before this one in the run list when it ran both in
    // one job at the process time m_pairedAt.
    bool m_pairedStep = false;
    double m_pairedAt = 0.0;
    // With a lane kernel: the slot that holds every stage's state.
    const CTRVEKKernel* m_laneKernel = nullptr;
    int32_t m_laneBlock = CTRVEKBufferHandle::kNone;
    CArray<CModFilterIIRStageState, 8> m_states;
    CAudioModuleValue m_indexParam;
    CAudioModuleValue m_vectorParams[kMaxVector];
    int32_t m_vectorKeys[kMaxVector] = {};
    int32_t m_vectorCount = 0;
    bool m_genArrayPending = true;
    bool m_firstDesign = true;
    const CAudioFilterGenArray* m_genArray = nullptr;
    const CAudioFilterGen* m_gen = nullptr;
    int32_t m_genIndex = 0;
    double m_paramVector[kMaxVector] = {};
    CAudioFilterStageList m_stages;

    bool vectorChanged() const;
    bool readVector(double* values) const;
    void dropDesign();
    void dropStates();
    void dropStatesFrom(int32_t first);
    bool designRuns() const;
    const CTRVEKKernel* laneKernelFor() const;
    bool reserveLaneStates(int32_t count);
    int32_t coefficientSlot(const CAudioFilterStage& stage, int32_t& count);
    bool appendState(const CAudioFilterStage& stage);
    void runSetUp(const CModFilterIIRStageState& state, const CTRVEKKernel& kernel);
    CModFilterIIRModule* pairPartner() const;
    void passFurtherChannels(int32_t first);
};

} // namespace zul
