#include "Audio/Modules/CModFilterFIRModule.h"

#include "Audio/Filters/CAudioFilterStage.h"
#include "Audio/Filters/CAudioFilterStageList.h"
#include "Audio/Filters/CCatmullRomTable.h"
#include "Audio/Filters/CFIRDesignBasis.h"
#include "Audio/Filters/ResampleCurve.h"

#include <algorithm>
#include <cmath>

namespace zul {
namespace {

constexpr double kLowFreq = 20.0;
constexpr double kHighFreq = 20000.0;
constexpr double kCurveDensity = 0.5;
constexpr int32_t kCurveDecimation = 3;
constexpr double kDbPerNeper = 8.685889638065037;   // 20 / ln 10
constexpr double kNeperPerDb = 0.11512925464970228; // ln 10 / 20
// A count from stored data beyond this is taken as this many points.
constexpr int32_t kMaxCurvePoints = 4096;

// Component of element e of group g, the storage's default beyond its values.
double componentAt(const CAudioParamStorage& storage, int32_t group, int32_t element, int32_t component,
                   double fallback)
{
    if (group >= 0 && group < storage.groupCount() && storage.hasValue(group, element))
        return storage.value(group, element, component);
    const double* value = storage.defaultFor(element);
    return value && component < storage.elementSize() ? value[component] : fallback;
}

} // namespace

// The points of the curve: its element count in the group, or the count
// the parameter after it holds; at least two, and for a curve of pairs no
// more than it holds.
int32_t CModFilterFIRModule::curvePointCount(const CAudioModuleValue& spline, int32_t group) const
{
    const CAudioParamStorage& storage = spline.view->storage;
    const bool inGroup = group >= 0 && group < storage.groupCount();
    const int32_t held = inGroup ? storage.elementCount(group) : 0;
    double count = held;
    const int32_t position = m_splineParamIndex - kFirstVectorKey;
    if (position + 1 < m_vectorParams.count() && hasValues(m_vectorParams[position + 1])) {
        const CAudioProcessParamRef* countView = m_vectorParams[position + 1].view;
        count = std::trunc(countView->valueAt(countView->isGroup0 ? 0 : group, 0, count));
    }
    if (storage.elementSize() > 1 && held >= 2)
        count = std::min(count, double(held));
    if (!(count >= 2))
        return 2;
    return int32_t(std::min(count, double(kMaxCurvePoints)));
}

// Positions on the design axis (0 at 20 Hz, 1 at 20 kHz) and levels in dB.
bool CModFilterFIRModule::readCurvePoints(const CAudioModuleValue& spline, int32_t group, int32_t count)
{
    if (!m_splineX.resize(count) || !m_splineY.resize(count))
        return false;
    const CAudioParamStorage& storage = spline.view->storage;
    const bool pairs = storage.elementSize() > 1;
    for (int32_t i = 0; i < count; ++i) {
        if (pairs) {
            const double f = componentAt(storage, group, i, 0, kLowFreq);
            m_splineX[i] = std::log(f / kLowFreq) / std::log(kHighFreq / kLowFreq);
        } else {
            m_splineX[i] = double(i) / (count - 1);
        }
        const double gain = componentAt(storage, group, i, pairs ? 1 : 0, 1.0);
        m_splineY[i] = std::log(gain) * kDbPerNeper;
    }
    return true;
}

bool CModFilterFIRModule::ensureCurveTable()
{
    if (m_splineTable)
        return true;
    CCatmullRomTable* table = new CCatmullRomTable;
    if (!table)
        return false;
    if (!table->build(m_splinePrecision, kCurveDensity) || !m_curveValues.resize(3 * m_splinePrecision - 2)) {
        delete table;
        return false;
    }
    m_splineTable = table;
    return true;
}

void CModFilterFIRModule::releaseCurveData()
{
    delete m_splineTable;
    m_splineTable = nullptr;
}

void CModFilterFIRModule::runCurveDesign(CAudioFilterStageList& list, double rate)
{
    const int32_t position = m_splineParamIndex - kFirstVectorKey;
    if (m_splineParamIndex < kFirstVectorKey || position >= m_vectorParams.count())
        return;
    const CAudioModuleValue& spline = m_vectorParams[position];
    if (!spline.view || !ensureCurveTable())
        return;
    const int32_t group = spline.view->isGroup0 ? 0 : groupIndex();
    const int32_t count = curvePointCount(spline, group);
    if (!readCurvePoints(spline, group, count))
        return;
    const int32_t P = m_splinePrecision;
    double* curve = m_curveValues.data();
    resampleCurve(*m_splineTable, m_splineX.data(), m_splineY.data(), count, curve, 3 * P - 2, 0.0, kCurveDecimation);
    CFIRDesignBasis* basis = CFIRDesignBasis::acquire(rate, rate * clampedLength(), P, kLowFreq, kHighFreq);
    if (!basis)
        return;
    for (int32_t i = 0; i < P; ++i)
        curve[i] = std::exp(curve[i] * kNeperPerDb);
    CAudioFilterStage* stage = CAudioFilterStage::create();
    if (stage && stage->numerator.resize(basis->tapCount()) && list.stages.add(stage)) {
        basis->design(curve, stage->numerator.data());
        list.latency += basis->halfLength() - 1;
    } else {
        CAudioFilterStage::destroy(stage);
    }
    CFIRDesignBasis::release(basis);
}

} // namespace zul
