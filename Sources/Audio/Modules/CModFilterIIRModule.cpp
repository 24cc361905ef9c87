#include "Audio/Modules/CModFilterIIRModule.h"

#include "Audio/Filters/CAudioFilterGen.h"
#include "Audio/Filters/CAudioFilterGenArray.h"
#include "Audio/Filters/CAudioFilterKernelSet.h"
#include "Audio/Filters/CAudioFilterStage.h"
#include "Audio/Kernels/CTRVEKBiquadCascadeKernels.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKJob.h"
#include "Audio/Processes/CAudioProcessDefBase.h"
#include "Audio/Processes/CAudioProcessSettledStep.h"
#include "Audio/Processes/CAudioProcessTerminalBase.h"
#include "Core/CError.h"
#include "Core/CLog.h"

#include <cmath>
#include <cstring>

namespace zul {

namespace {

using Cascade = CTRVEKBiquadCascadeKernels;

// Available when the value does not depend on the fallback (a NaN value is a value).
bool isAvailable(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

CModFilterIIRModule::~CModFilterIIRModule()
{
    dropStates();
}

int32_t CModFilterIIRModule::roundIndex(double x)
{
    const double r = x >= 0 ? std::floor(x + 0.5) : -std::floor(0.5 - x);
    // NaN and values beyond the int range select nothing.
    return r >= -2147483648.0 && r <= 2147483647.0 ? static_cast<int32_t>(r) : -1;
}

void CModFilterIIRModule::regParams()
{
    registerParam(0, m_indexParam);
    // The vector: every further allocation of the definition, in increasing index order.
    m_vectorCount = 0;
    if (!definition())
        return;
    for (const auto& entry : definition()->allocations()) {
        if (entry.key <= 0 || m_vectorCount == kMaxVector)
            continue;
        m_vectorKeys[m_vectorCount] = entry.key;
        registerParam(entry.key, m_vectorParams[m_vectorCount]);
        ++m_vectorCount;
    }
}

void CModFilterIIRModule::configure()
{
    attachGenArray();
}

void CModFilterIIRModule::update()
{
    if (m_indexParam.changed || vectorChanged())
        updateDesign();
}

bool CModFilterIIRModule::vectorChanged() const
{
    for (int32_t i = 0; i < m_vectorCount; ++i)
        if (m_vectorParams[i].changed)
            return true;
    return false;
}

void CModFilterIIRModule::attachGenArray()
{
    if (m_genArrayPending) {
        m_genArrayPending = false;
        // Definitions are complete once the shared tree is built; the lookup only reads.
        auto* def = const_cast<CAudioProcessDefBase*>(definition());
        CAudioFilterGenArray* array = nullptr;
        if (def) {
            CError* error = def->findObjectByAttr(array, "gen-array", false);
            if (error) {
                CError::logAndDelete(error);
                array = nullptr;
            }
        }
        m_genArray = array;
        if (!m_genArray) {
            CString line("The 'gen-array' '");
            if (def)
                line += def->getAttrStringCopy("gen-array");
            line += "' not found in '";
            if (ownerName())
                line += *ownerName();
            line += "'.";
            writeLogLine(line);
        }
    }
    dropDesign();
    m_firstDesign = true;
}

bool CModFilterIIRModule::readVector(double* values) const
{
    for (int32_t i = 0; i < m_vectorCount; ++i) {
        const double a = paramValue(m_vectorParams[i], 0.0);
        if (!isAvailable(a, paramValue(m_vectorParams[i], 1.0)))
            return false;
        values[i] = a;
    }
    return true;
}

void CModFilterIIRModule::updateDesign()
{
    double values[kMaxVector];
    if (!readVector(values) || !m_genArray)
        return;
    const int32_t index = roundIndex(paramValue(m_indexParam, 0.0));
    bool changed = false;
    if (m_firstDesign || index != m_genIndex) {
        if (!m_firstDesign)
            dropDesign();
        m_firstDesign = false;
        m_genIndex = index;
        m_gen = m_genArray->getGen(index);
        std::memcpy(m_paramVector, values, sizeof(double) * static_cast<size_t>(m_vectorCount));
        changed = true;
    } else {
        for (int32_t i = 0; i < m_vectorCount; ++i)
            if (values[i] != m_paramVector[i] || std::isnan(values[i]) || std::isnan(m_paramVector[i])) {
                m_paramVector[i] = values[i];
                changed = true;
            }
    }
    if (!m_gen)
        dropDesign();
    else if (changed)
        rebuildStages();
}

void CModFilterIIRModule::rebuildStages()
{
    m_stages.destroyStages();
    m_stages.latency = 0;
    m_gen->build(&m_stages, sampleRate(), m_paramVector, m_vectorCount, &context());
    if (m_stages.count() == 0 || !designRuns()) {
        // Rather than the last design, which the response view no longer shows.
        dropDesign();
        return;
    }
    const CTRVEKKernel* lanes = laneKernelFor();
    if (lanes != m_laneKernel)
        dropStates();
    m_laneKernel = lanes;
    if (m_laneKernel && !reserveLaneStates(m_stages.count())) {
        dropDesign();
        return;
    }
    CTRVEKContext& ctx = context();
    for (int32_t i = 0; i < m_stages.count(); ++i) {
        const CAudioFilterStage& stage = *m_stages.at(i);
        if (i == m_states.count()) {
            if (!appendState(stage)) {
                dropDesign();
                return;
            }
            continue;
        }
        CModFilterIIRStageState& state = m_states[i];
        int32_t count = 0;
        const int32_t coefficients = coefficientSlot(stage, count);
        ctx.runKernel2(*state.updateKernel, count, sampleRate(), state.handle, coefficients);
        ctx.releaseSlot(coefficients);
        state.coefficientCount = count;
        std::memcpy(state.coefficients, stage.numerator.data(), sizeof(double) * stage.numerator.count());
        std::memcpy(state.coefficients + stage.numerator.count(), stage.denominator.data(),
                    sizeof(double) * stage.denominator.count());
    }
    // A shorter series: the stages it no longer has stop.
    dropStatesFrom(m_stages.count());
}

// Every stage has kernels, finite coefficients that a state record can keep
// for a reset, and a state size the kernels can work in.
bool CModFilterIIRModule::designRuns() const
{
    for (int32_t i = 0; i < m_stages.count(); ++i) {
        const CAudioFilterStage& stage = *m_stages.at(i);
        if (!stage.kernelSet || stage.kernelSet->stateSize <= 0 ||
            stage.coefficientCount() > CModFilterIIRStageState::kMaxCoefficients)
            return false;
        for (double c : stage.numerator)
            if (!std::isfinite(c))
                return false;
        for (double c : stage.denominator)
            if (!std::isfinite(c))
                return false;
    }
    return true;
}

// The cascade kernel when every stage runs the same biquad form, else null.
const CTRVEKKernel* CModFilterIIRModule::laneKernelFor() const
{
    const CAudioFilterKernelSet* first = m_stages.at(0)->kernelSet;
    const CTRVEKKernel* kernel = Cascade::forStage(first->processKernel);
    if (!kernel || first->stateSize != Cascade::kStateBytes)
        return nullptr;
    for (int32_t i = 1; i < m_stages.count(); ++i)
        if (m_stages.at(i)->kernelSet->processKernel != first->processKernel)
            return nullptr;
    return kernel;
}

// Room in the lane block for count states; the states it held move along.
bool CModFilterIIRModule::reserveLaneStates(int32_t count)
{
    CTRVEKContext& ctx = context();
    const int32_t bytes = count * Cascade::kStateBytes;
    if (!CTRVEKBufferHandle::isNone(m_laneBlock) && ctx.slotCapacity(m_laneBlock) >= bytes)
        return true;
    const int32_t block = ctx.allocSlot(bytes);
    if (CTRVEKBufferHandle::isNone(block))
        return false;
    if (!CTRVEKBufferHandle::isNone(m_laneBlock)) {
        std::memcpy(ctx.slotData(block), ctx.slotData(m_laneBlock),
                    static_cast<size_t>(m_states.count()) * Cascade::kStateBytes);
        ctx.releaseSlot(m_laneBlock);
    }
    m_laneBlock = block;
    for (int32_t i = 0; i < m_states.count(); ++i)
        m_states[i].handle = CTRVEKBufferHandle::advance(block, i * Cascade::kStateSamples);
    // The states moved without a set-up kernel: plans that read them are made again.
    ctx.noteChange();
    return true;
}

// A slot with the stage's coefficients as the kernels read them (one reference for the caller).
int32_t CModFilterIIRModule::coefficientSlot(const CAudioFilterStage& stage, int32_t& count)
{
    CTRVEKContext& ctx = context();
    if (!CTRVEKBufferHandle::isNone(stage.coefBuffer.handle)) {
        count = stage.coefCount;
        ctx.addRef(stage.coefBuffer.handle);
        return stage.coefBuffer.handle;
    }
    count = stage.coefficientCount();
    const int32_t slot = ctx.allocSlot(count * 8);
    if (CTRVEKBufferHandle::isNone(slot))
        return slot;
    double* data = ctx.slotSamples(slot);
    std::memcpy(data, stage.numerator.data(), sizeof(double) * stage.numerator.count());
    std::memcpy(data + stage.numerator.count(), stage.denominator.data(), sizeof(double) * stage.denominator.count());
    return slot;
}

bool CModFilterIIRModule::appendState(const CAudioFilterStage& stage)
{
    CModFilterIIRStageState state;
    const CAudioFilterKernelSet& set = *stage.kernelSet;
    state.initKernel = set.initKernel;
    state.updateKernel = set.updateKernel;
    state.processKernel = set.processKernel;
    state.stateSize = set.stateSize;
    if (m_laneKernel) {
        state.handle = CTRVEKBufferHandle::advance(m_laneBlock, m_states.count() * Cascade::kStateSamples);
    } else {
        state.handle = context().allocSlot(set.stateSize);
        state.ownsHandle = true;
        if (CTRVEKBufferHandle::isNone(state.handle))
            return false;
    }
    state.coefficientCount = stage.coefficientCount();
    std::memcpy(state.coefficients, stage.numerator.data(), sizeof(double) * stage.numerator.count());
    std::memcpy(state.coefficients + stage.numerator.count(), stage.denominator.data(),
                sizeof(double) * stage.denominator.count());
    if (!m_states.add(state)) {
        if (state.ownsHandle)
            context().releaseSlot(state.handle);
        return false;
    }
    runSetUp(state, *state.initKernel);
    return true;
}

void CModFilterIIRModule::runSetUp(const CModFilterIIRStageState& state, const CTRVEKKernel& kernel)
{
    CTRVEKContext& ctx = context();
    const int32_t coefficients = ctx.allocSlot(state.coefficientCount * 8);
    if (!CTRVEKBufferHandle::isNone(coefficients))
        std::memcpy(ctx.slotData(coefficients), state.coefficients, sizeof(double) * state.coefficientCount);
    ctx.runKernel2(kernel, state.coefficientCount, sampleRate(), state.handle, coefficients);
    ctx.releaseSlot(coefficients);
}

void CModFilterIIRModule::restartStates()
{
    for (const CModFilterIIRStageState& state : m_states)
        runSetUp(state, *state.initKernel);
}

void CModFilterIIRModule::dropDesign()
{
    m_stages.destroyStages();
    dropStates();
}

void CModFilterIIRModule::dropStates()
{
    dropStatesFrom(0);
    m_laneKernel = nullptr;
    if (!CTRVEKBufferHandle::isNone(m_laneBlock))
        context().releaseSlot(m_laneBlock);
    m_laneBlock = CTRVEKBufferHandle::kNone;
}

void CModFilterIIRModule::dropStatesFrom(int32_t first)
{
    for (int32_t i = m_states.count() - 1; i >= first; --i) {
        if (m_states[i].ownsHandle)
            context().releaseSlot(m_states[i].handle);
        m_states.removeAt(i);
    }
}

// The next module of the terminal's run list, when it can run in one job with
// this one: the same cascade kernel and the same number of stages.
CModFilterIIRModule* CModFilterIIRModule::pairPartner() const
{
    if (!m_laneKernel || channelCount() == 0)
        return nullptr;
    CAudioModule* const* module = owner().runList();
    for (int32_t i = 0; i + 1 < owner().runListCount() && module[i + 1]; ++i) {
        if (module[i] != this)
            continue;
        auto* next = static_cast<CModFilterIIRModule*>(module[i + 1]);
        const bool fits = next->m_laneKernel == m_laneKernel && next->m_states.count() == m_states.count() &&
                          next->channelCount() > 0;
        return fits ? next : nullptr;
    }
    return nullptr;
}

bool CModFilterIIRModule::describeSettledPair(const CModFilterIIRModule& second, CAudioProcessSettledStep& step) const
{
    if (channelCount() != 1 || second.channelCount() != 1 || m_pairedStep || second.m_pairedStep)
        return false;
    step.modules[0] = const_cast<CModFilterIIRModule*>(this);
    step.modules[1] = const_cast<CModFilterIIRModule*>(&second);
    if (const CModFilterIIRModule* partner = pairPartner()) {
        const CTRVEKKernel* kernel =
            m_states.isEmpty() ? nullptr : CTRVEKBiquadCascadeKernels::pairForStage(m_states[0].processKernel);
        if (partner != &second || !kernel || !kernel->batch || !kernel->follows ||
            CTRVEKBufferHandle::isNone(m_laneBlock) || CTRVEKBufferHandle::isNone(second.m_laneBlock))
            return false;
        step.kind = CAudioProcessSettledStep::Kind::PairJob;
        step.kernel = kernel;
        step.parameter = m_states.count();
        step.states[0] = m_laneBlock;
        step.states[1] = second.m_laneBlock;
        return true;
    }
    // Unpaired, each runs its own stages: a step of this kind only without any.
    if (!m_states.isEmpty() || !second.m_states.isEmpty())
        return false;
    step.kind = CAudioProcessSettledStep::Kind::Pass;
    return true;
}

void CModFilterIIRModule::submitJobs(int32_t n)
{
    if (m_pairedStep && m_pairedAt == owner().processTime()) {
        // The module before this one in the run list has written this one's output already.
        m_pairedStep = false;
        return;
    }
    m_pairedStep = false;
    CTRVEKContext& ctx = context();
    if (CModFilterIIRModule* partner = pairPartner()) {
        // Both channels in one job, their stages side by side: the output's
        // first half is this module's, the second half the partner's.
        const int32_t out = ctx.allocSlot(2 * n * 8);
        CTRVEKJob* job = ctx.newJob();
        job->kernel = CTRVEKBiquadCascadeKernels::pairForStage(m_states[0].processKernel);
        job->count = n;
        job->parameter = m_states.count();
        ctx.setArg(job, 0, out);
        ctx.setArg(job, 1, m_laneBlock);
        ctx.setArg(job, 2, partner->m_laneBlock);
        ctx.setArg(job, 3, inputHandle(0));
        ctx.setArg(job, 4, partner->inputHandle(0));
        // Held back, so that the next band's job, reading this one's output, runs with it in one pass.
        ctx.deferJob(job);
        output(0).handle = out;
        const int32_t second = CTRVEKBufferHandle::isNone(out) ? out : CTRVEKBufferHandle::advance(out, n);
        if (!CTRVEKBufferHandle::isNone(out))
            ctx.addRef(out);
        partner->output(0).handle = second;
        partner->m_pairedStep = true;
        partner->m_pairedAt = owner().processTime();
        passFurtherChannels(1);
        partner->passFurtherChannels(1);
        return;
    }
    if (m_states.isEmpty() || channelCount() == 0) {
        passFurtherChannels(0);
        return;
    }
    const int32_t in = inputHandle(0);
    const int32_t stages = m_states.count();
    if (m_laneKernel && stages > 1) {
        const int32_t out = newOutput(0, n);
        ctx.runKernel3(*m_laneKernel, n, stages, out, m_laneBlock, in);
    } else {
        int32_t current = in;
        for (int32_t i = 0; i < stages; ++i) {
            const int32_t out = i + 1 == stages ? newOutput(0, n) : ctx.allocSlot(n * 8);
            // Held back, so that a kernel that can joins the next channel's job (the half-band filters).
            CTRVEKJob* job = ctx.newJob();
            job->kernel = m_states[i].processKernel;
            job->count = n;
            job->parameter = 0.0;
            ctx.setArg(job, 0, out);
            ctx.setArg(job, 1, m_states[i].handle);
            ctx.setArg(job, 2, current);
            ctx.deferJob(job);
            if (current != in)
                ctx.releaseSlot(current);
            current = out;
        }
    }
    passFurtherChannels(1);
}

// The stages' memory is one channel's: channels from first on pass through.
void CModFilterIIRModule::passFurtherChannels(int32_t first)
{
    for (int32_t k = first; k < channelCount(); ++k)
        passInput(k);
}

} // namespace zul
