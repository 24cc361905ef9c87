#include "Audio/Modules/CModFilterFIRModule.h"

#include "Audio/FFT/CFIRConvolver.h"
#include "Audio/Filters/CAudioFilterGen.h"
#include "Audio/Filters/CAudioFilterGenArray.h"
#include "Audio/Filters/CAudioFilterStage.h"
#include "Audio/Filters/CAudioFilterStageList.h"
#include "Audio/Kernels/CTRVEKContext.h"
#include "Audio/Kernels/CTRVEKSignalKernels.h"
#include "Audio/Modules/CFIRConvolverHolder.h"
#include "Audio/Modules/CModFilterFIRDef.h"
#include "Audio/Processes/CAudioProcessTerminalBase.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/ParamRounding.h"

#include <algorithm>
#include <cmath>

namespace zul {
namespace {

constexpr double kFixedDesignRate = 44100.0;
constexpr int32_t kDefaultCount = 1;
constexpr int32_t kDefaultLatencyExponent = 7;
constexpr double kDefaultLength = 0.025;

bool isFIRStage(const CAudioFilterStage& stage)
{
    return !stage.kernelSet && stage.denominator.isEmpty();
}

} // namespace

CModFilterFIRModule::~CModFilterFIRModule()
{
    dropHolder();
    releaseCurveData();
}

void CModFilterFIRModule::regParams()
{
    registerParam(kCountKey, m_countParam);
    registerParam(kIndexKey, m_indexParam);
    registerParam(kMinphaseKey, m_minphaseParam);
    registerParam(kLatencyKey, m_latencyParam);
    registerParam(kLengthKey, m_lengthParam);
}

// Once per instance: what the definition read when the shared tree was
// built, and the parameters of the generator vector, in key order.
void CModFilterFIRModule::configure()
{
    if (!m_configPending)
        return;
    m_configPending = false;
    if (const auto* def = dynamic_cast<const CModFilterFIRDef*>(definition())) {
        m_genArray = def->genArray();
        m_isFixedSampleRate = def->isFixedSampleRate();
        m_splineParamIndex = def->splineParamIndex();
        m_splinePrecision = def->splinePrecision();
    }
    const CAudioProcessTerminalBase& terminal = owner();
    int32_t count = 0;
    for (int32_t i = 0; i < terminal.moduleParamCount(); ++i)
        if (terminal.moduleParam(i).key >= kFirstVectorKey && terminal.moduleParam(i).key < kMaxParams)
            ++count;
    if (!m_vectorParams.resize(count))
        return;
    int32_t next = 0;
    for (int32_t i = 0; i < terminal.moduleParamCount(); ++i) {
        const int32_t key = terminal.moduleParam(i).key;
        if (key >= kFirstVectorKey && key < kMaxParams)
            registerParam(key, m_vectorParams[next++]);
    }
}

void CModFilterFIRModule::update()
{
    dropHolder();
    setOutputLatency(latencyAtAssignment());
    if (!vectorHasValues())
        return;
    CAudioFilterStageList list;
    const double rate = designRate();
    runCurveDesign(list, rate);
    if (m_genArray)
        runGenerators(list, rate);
    int32_t firStages = 0;
    CAudioFilterStage* fir = nullptr;
    for (CAudioFilterStage* stage : list.stages) {
        if (!isFIRStage(*stage))
            continue;
        ++firStages;
        fir = stage;
    }
    if (firStages == 1 && uploadTaps(*fir))
        installConvolver(*fir, list.latency);
    else if (firStages > 1)
        // Several FIR stages would have to be convolved into one; the
        // instance passes its input through instead, without added latency.
        writeLogLine(CString("combining and min-phase not implemented yet!"));
    list.destroyStages();
}

void CModFilterFIRModule::submitJobs(int32_t n)
{
    for (int32_t k = 0; k < channelCount(); ++k) {
        if (!m_holder || k > 0) {
            passInput(k);
            continue;
        }
        const int32_t out = newOutput(k, n);
        if (n <= 0)
            continue;
        CFIRConvolver* convolver = m_holder->takeOverPending();
        const int32_t in = inputHandle(k);
        convolver->start(in);
        convolver->process(in, out, n);
    }
}

void CModFilterFIRModule::restart()
{
    if (m_holder && m_holder->current())
        m_holder->current()->setStartFlags();
}

// The value at the module's group and at its element plus offset (group 0
// or element 0 where the parameter is scoped so).
double CModFilterFIRModule::valueAt(const CAudioModuleValue& value, int32_t offset, double fallback) const
{
    const CAudioProcessParamRef* view = value.view;
    if (!view)
        return fallback;
    return view->valueAt(view->isGroup0 ? 0 : groupIndex(), view->isElement0 ? 0 : addSaturated(elementIndex(), offset),
                         fallback);
}

bool CModFilterFIRModule::hasValues(const CAudioModuleValue& value) const
{
    const CAudioProcessParamRef* view = value.view;
    if (!view || !view->storage.isDefined())
        return false;
    const int32_t group = view->isGroup0 ? 0 : groupIndex();
    const bool stored = group >= 0 && group < view->storage.groupCount() && view->storage.elementCount(group) > 0;
    return stored || view->storage.defaultCount() > 0;
}

bool CModFilterFIRModule::vectorHasValues() const
{
    for (const CAudioModuleValue& value : m_vectorParams)
        if (!hasValues(value))
            return false;
    return true;
}

double CModFilterFIRModule::designRate() const
{
    return m_isFixedSampleRate ? kFixedDesignRate : sampleRate();
}

// Stored host data can hold any value: the length is kept within the
// parameter's range, so no design grows beyond what it was made for.
double CModFilterFIRModule::clampedLength() const
{
    const double length = valueAt(m_lengthParam, 0, kDefaultLength);
    if (!(length >= kMinLength))
        return kMinLength;
    return std::min(length, kMaxLength);
}

// 2 to the latency exponent, the exponent kept within 0 .. 14: a shift
// from stored data could otherwise reach the sign bit or beyond.
int32_t CModFilterFIRModule::blockSize() const
{
    const int32_t exponent = roundToInt32(valueAt(m_latencyParam, 0, kDefaultLatencyExponent));
    return int32_t(1) << std::clamp(exponent, int32_t(0), kMaxLatencyExponent);
}

void CModFilterFIRModule::runGenerators(CAudioFilterStageList& list, double rate)
{
    CArray<double> vector;
    if (!vector.resize(1 + m_vectorParams.count()))
        return;
    vector[0] = clampedLength();
    const int32_t count = std::clamp(roundToInt32(valueAt(m_countParam, 0, kDefaultCount)), int32_t(0), kMaxChainCount);
    for (int32_t c = 0; c < count; ++c) {
        CAudioFilterGen* gen = m_genArray->getGen(roundToInt32(valueAt(m_indexParam, c, 0)));
        if (!gen)
            continue;
        for (int32_t j = 0; j < m_vectorParams.count(); ++j)
            vector[1 + j] = valueAt(m_vectorParams[j], c, 0);
        gen->build(&list, rate, vector.data(), vector.count(), &context());
    }
}

bool CModFilterFIRModule::uploadTaps(CAudioFilterStage& stage)
{
    if (!CTRVEKBufferHandle::isNone(stage.coefBuffer.handle))
        return true;
    const int32_t count = stage.numerator.count();
    const int32_t slot = context().allocSlot(8 * std::max(count, int32_t(1)));
    if (CTRVEKBufferHandle::isNone(slot))
        return false;
    std::copy(stage.numerator.begin(), stage.numerator.end(), context().slotSamples(slot));
    stage.coefBuffer = {&context(), slot};
    stage.coefCount = count;
    return true;
}

void CModFilterFIRModule::installConvolver(const CAudioFilterStage& stage, int32_t delay)
{
    const int32_t B = blockSize();
    CFIRConvolverHolder* holder = new CFIRConvolverHolder(context(), B);
    if (!holder)
        return;
    CFIRConvolver* convolver = new CFIRConvolver(context(), B);
    if (CError* error = convolver->build(stage.coefBuffer.handle, stage.coefCount)) {
        CError::logAndDelete(error);
        delete convolver;
        delete holder;
        return;
    }
    holder->setPending(convolver);
    m_holder = holder;
    m_tapCount = stage.coefCount;
    m_designDelay = delay;
    setOutputLatency(latencyAtAssignment() + delay + B);
}

void CModFilterFIRModule::setOutputLatency(int32_t latency)
{
    for (int32_t k = 0; k < channelCount(); ++k)
        output(k).latency = latency;
}

void CModFilterFIRModule::dropHolder()
{
    delete m_holder;
    m_holder = nullptr;
    m_tapCount = 0;
    m_designDelay = 0;
}

} // namespace zul
