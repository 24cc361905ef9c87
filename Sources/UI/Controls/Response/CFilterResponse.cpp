#include "UI/Controls/Response/CFilterResponse.h"

#include "Audio/Filters/CAudioFilterGen.h"
#include "Audio/Filters/CAudioFilterStage.h"
#include "Audio/Filters/CAudioFilterStageList.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CStringList.h"
#include "UI/Controls/Meters/CLevelMeterListener.h"
#include "UI/Params/CUIParam.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

const double kPi = 3.14159265358979323846;
// The floor of a power gain: a zero of the filter shows as -2000 dB.
const double kMinPower = 1e-200;
// At this share of the filter or more the band shows no dynamic curve.
const double kFullWeight = 0.99;

int32_t roundedInt(double value)
{
    const double rounded = std::round(value);
    if (!(rounded > -2147483648.0 && rounded < 2147483647.0))
        return 0;
    return static_cast<int32_t>(rounded);
}

double valueOf(CUIParam* param, int32_t element)
{
    return param->getValue(element, -1)[0];
}

// The seven fine values of one grid point reduced to one: the value that
// deviates most from unity, or the mean where the seven cross unity.
double aggregate(const double* fine)
{
    double kept = 1.0;
    double deviation = 1.0;
    double sum = 0.0;
    bool boost = false;
    bool cut = false;
    for (int k = 0; k < 7; ++k) {
        const double p = fine[k];
        sum += p;
        const double d = p > 1.0 ? p : 1.0 / p;
        (p > 1.0 ? boost : cut) = true;
        if (d > deviation) {
            deviation = d;
            kept = p;
        }
    }
    const double value = boost && cut ? sum / 7.0 : kept;
    return value < kMinPower ? kMinPower : value;
}

} // namespace

CFilterResponse::~CFilterResponse() = default;

void CFilterResponse::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_HANDLER(info, CFilterResponse, "sample-rate-change", onSampleRateChange);
}

CError* CFilterResponse::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_sampleRateMonitor.bind(this, CString("sample-rate-monitor"), CString(), nullptr);
    m_sampleRateMonitor.listenEvent(CString("update"), CString("sample-rate-change"));
    m_sampleRateMonitor.resolve();
    m_genArray.bind(this, CString("gen-array"), CString(), nullptr);
    m_inactiveTimeout = getAttrDouble(CString("inactive-timeout"), 0.0);
    m_defaultBandCount = std::max(1, getAttrInt(CString("filter-count"), 1));
    readInvertedTypes();
    m_countParam = nullptr;
    m_typeParam = nullptr;
    m_firstFrequency = 0.1;
    m_lastFrequency = 1.0;
    m_bandCount = 0;
    m_pointCount = 0;
    m_totalDirty = true;
    return nullptr;
}

void CFilterResponse::readInvertedTypes()
{
    m_invertedTypes.resize(0);
    const CString text = getAttrStringCopy(CString("inverted-types"));
    if (text.isEmpty())
        return;
    CStringList pieces;
    text.split(pieces, ',', true);
    for (int i = 0; i < pieces.count(); ++i) {
        const CString piece = pieces[i]->trim();
        if (!piece.isEmpty())
            m_invertedTypes.add(piece.toInt(-1));
    }
}

bool CFilterResponse::isInvertedType(int32_t type) const
{
    for (int32_t inverted : m_invertedTypes)
        if (inverted == type)
            return true;
    return false;
}

CError* CFilterResponse::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = initListeners(*this))
        return ZUL_ERROR_PASS(error, fullName());
    return nullptr;
}

CError* CFilterResponse::onSampleRateChange()
{
    markAllDirty();
    raiseUpdate();
    return nullptr;
}

// ---- parameters

void CFilterResponse::performRegisterUIParam(CUIParam* param)
{
    const CString name = param->getAttrStringCopy(CString("name"));
    if (name == "filter-count-param") {
        m_countParam = param;
    } else if (name == "filter-type-param") {
        m_typeParam = param;
    } else {
        const int32_t index = std::max(0, param->getAttrInt(CString("index"), 0));
        if (m_bandParams.count() < index + 1 && !m_bandParams.resize(index + 1))
            return;
        m_bandParams[index] = param;
    }
    updateBandCount();
}

void CFilterResponse::performActivateUIParam(CUIParam*)
{
    updateBandCount();
}

void CFilterResponse::performDeactivateUIParam(CUIParam*)
{
    updateBandCount();
}

CError* CFilterResponse::updateParamState(CUIParam* param, int32_t first, int32_t count)
{
    if (param == m_countParam) {
        updateBandCount();
        return nullptr;
    }
    if (count == 0) {
        markAllDirty();
    } else {
        for (int32_t band = std::max(0, first); band < m_bandCount && band - first < count; ++band) {
            m_bandDirty[band] = true;
            m_totalDirty = true;
        }
    }
    raiseUpdate();
    return nullptr;
}

int32_t CFilterResponse::requestedBandCount()
{
    for (CUIParam* param : m_bandParams)
        if (!param || !param->isActive())
            return 0;
    if (m_countParam && m_countParam->isActive() && m_countParam->currentGroup() >= 0)
        // A negative count has no bands.
        return std::max(0, roundedInt(valueOf(m_countParam, 0)));
    return m_defaultBandCount;
}

void CFilterResponse::updateBandCount()
{
    const int32_t n = requestedBandCount();
    if (n == m_bandCount)
        return;
    const int32_t old = m_bandCount;
    if (!m_bandDirty.resize(n) || !m_dynamicDirty.resize(n) || !m_levelTimes.resize(n) || !m_dynamicWeights.resize(n) ||
        !m_bandRestsFlat.resize(n) || !m_curves.resize(n))
        return;
    for (int32_t band = old; band < n; ++band) {
        m_bandDirty[band] = true;
        m_dynamicDirty[band] = false;
        m_levelTimes[band] = 0.0;
        m_dynamicWeights[band] = 1.0;
        m_bandRestsFlat[band] = false;
        m_curves.setAt(band, new BandCurves());
    }
    m_bandCount = n;
    m_totalDirty = true;
    raiseUpdate();
}

void CFilterResponse::markAllDirty()
{
    m_totalDirty = true;
    for (int32_t band = 0; band < m_bandCount; ++band)
        m_bandDirty[band] = true;
}

void CFilterResponse::raiseUpdate()
{
    CError::logAndDelete(sendEvent(CString("update"), false));
}

// ---- dynamics levels

void CFilterResponse::setBandLevel(int32_t listener, int32_t band, double time)
{
    if (listener < 0 || listener >= listeners.count())
        return;
    if (band != -1 && band < m_bandCount) {
        if (band >= 0 && m_levelTimes[band] > time)
            return;
        if (band >= 0)
            m_levelTimes[band] = time;
    }
    const CLevelMeterListener& source = *listeners[listener];
    for (int32_t j = 0; j < m_bandCount; ++j)
        m_dynamicWeights[j] = band == -1 || j >= source.bandCount() ? 1.0 : source.bandValues[j];
    for (int32_t j = 0; j < m_bandCount; ++j)
        if (band == -1 || band == j)
            m_dynamicDirty[j] = true;
    raiseUpdate();
}

void CFilterResponse::holdBandLevels(int32_t band)
{
    if (band < 0 || band >= m_bandCount)
        return;
    m_levelTimes[band] += 1.1 * m_inactiveTimeout;
    m_dynamicWeights[band] = 1.0;
}

void CFilterResponse::resetLevelTimes()
{
    for (double& time : m_levelTimes)
        time = -1.1 * m_inactiveTimeout;
}

// ---- the graph's side

void CFilterResponse::setRange(double firstFrequency, double lastFrequency, int32_t pointCount)
{
    // Exact comparisons: a NaN always counts as a change.
    if (firstFrequency == m_firstFrequency && lastFrequency == m_lastFrequency && pointCount == m_pointCount)
        return;
    m_firstFrequency = firstFrequency;
    m_lastFrequency = lastFrequency;
    m_pointCount = pointCount;
    markAllDirty();
    raiseUpdate();
}

void CFilterResponse::ensureBand(int32_t band)
{
    if (!m_bandDirty[band])
        return;
    m_bandDirty[band] = false;
    m_dynamicDirty[band] = true;
    computeBandResponse(band);
}

const CFilterResponse::Curve* CFilterResponse::getBandResponse(int32_t band)
{
    if (band < 0 || band >= m_bandCount)
        return nullptr;
    ensureBand(band);
    const Curve& curve = m_curves[band]->decibel;
    return curve.isEmpty() ? nullptr : &curve;
}

const CFilterResponse::Curve* CFilterResponse::getBandDynamicResponse(int32_t band)
{
    if (band < 0 || band >= m_bandCount)
        return nullptr;
    ensureBand(band);
    if (m_dynamicDirty[band]) {
        m_dynamicDirty[band] = false;
        computeBandDynamicResponse(band);
    }
    const BandCurves& curves = *m_curves[band];
    if (!curves.dynamic.isEmpty())
        return &curves.dynamic;
    return curves.decibel.isEmpty() ? nullptr : &curves.decibel;
}

const CFilterResponse::Curve* CFilterResponse::getTotalResponse()
{
    if (m_bandCount == 0)
        return nullptr;
    for (int32_t band = 0; band < m_bandCount; ++band)
        ensureBand(band);
    if (m_totalDirty) {
        m_totalDirty = false;
        rebuildTotal();
    }
    return &m_totalResponse;
}

// The total adds the bands' curves, each reduced by the seven-point rule on
// its own. The rule applied to the product of all bands would average a
// narrow notch on a boost's slope with that slope wherever the notch's
// fine points straddle 0 dB, and draw a shallow dip whose depth jumps as
// the band moves.
void CFilterResponse::rebuildTotal()
{
    // Bands without values (an unknown type, say) are left out rather than
    // blanking the whole sum; a band that rests at its input adds nothing.
    int32_t m = -1;
    for (const BandCurves* curves : m_curves)
        if (!curves->decibel.isEmpty())
            m = m < 0 ? curves->decibel.count() : std::min(m, curves->decibel.count());
    m = std::max(0, m);
    double* total = m_totalResponse.allocate(m);
    if (m == 0 || !total)
        return;
    std::fill(total, total + m, 0.0);
    for (int32_t band = 0; band < m_bandCount; ++band) {
        const BandCurves& curves = *m_curves[band];
        if (m_bandRestsFlat[band] || curves.decibel.isEmpty())
            continue;
        for (int32_t i = 0; i < m; ++i)
            total[i] += curves.decibel[i];
    }
}

// ---- computing a band

void CFilterResponse::emptyBand(BandCurves& curves)
{
    curves.power.allocate(0);
    curves.decibel.allocate(0);
}

int32_t CFilterResponse::gridPointsBelowNyquist(double fs, double& w0, double& r) const
{
    // One point, an empty or reversed range or a range that does not start
    // above 0 Hz has no spacing to step by.
    if (m_pointCount < 2 || !(m_firstFrequency > 0.0) || !(m_lastFrequency > m_firstFrequency) ||
        !std::isfinite(m_lastFrequency))
        return 0;
    w0 = 2.0 * kPi * m_firstFrequency / fs;
    r = std::exp(std::log(m_lastFrequency / m_firstFrequency) / (m_pointCount - 1));
    const double below = std::ceil(std::log(kPi / w0) / std::log(r));
    if (!(below > 0.0))
        return 0;
    return below < double(m_pointCount) ? int32_t(below) : m_pointCount;
}

void CFilterResponse::computeBandResponse(int32_t band)
{
    ++m_bandComputations;
    BandCurves& curves = *m_curves[band];
    if (!m_typeParam || !m_typeParam->isActive() || m_pointCount == 0)
        return emptyBand(curves);
    double params[64];
    const int32_t paramCount = std::min(m_bandParams.count(), 64);
    for (int32_t k = 0; k < paramCount; ++k) {
        if (!m_bandParams[k])
            return emptyBand(curves);
        params[k] = valueOf(m_bandParams[k], band);
    }
    CAudioFilterGenArray* genArray = m_genArray.resolve();
    if (!genArray) {
        CString line("CFilterResponse :: GenArray is NULL");
        if (!nameBase().isEmpty())
            line.append(" // ").append(nameBase());
        writeLogLine(line);
        return;
    }
    // Without a monitor there is no rate to design for.
    CSampleRateMonitor* monitor = m_sampleRateMonitor.resolve();
    const double fs = monitor ? monitor->processingSampleRate : 0.0;
    const int32_t type = roundedInt(valueOf(m_typeParam, band));
    m_bandRestsFlat[band] = isInvertedType(type);
    const CAudioFilterGen* gen = genArray->getGen(type);
    if (!gen || !(fs > 0.0) || !std::isfinite(fs) || 2.0 * m_firstFrequency > fs)
        return emptyBand(curves);
    CAudioFilterStageList sections;
    gen->build(&sections, fs, params, paramCount, nullptr);
    double w0 = 0.0;
    double r = 1.0;
    const int32_t n = gridPointsBelowNyquist(fs, w0, r);
    double* power = curves.power.allocate(n);
    double* decibel = curves.decibel.allocate(n);
    if (!power || !decibel)
        return emptyBand(curves);
    // Every band starts flat, so that a first section of a shape that is not
    // evaluated leaves defined values.
    std::fill(power, power + n, 1.0);
    std::fill(decibel, decibel + n, 0.0);
    if (sections.count() == 0 || n == 0)
        return;
    const double s = std::pow(r, 1.0 / 7.0);
    m_grid.update(w0 / (s * s * s), s, 7 * n);
    double* fine = m_fine.allocate(7 * n);
    if (m_grid.count != 7 * n || !fine)
        return emptyBand(curves);
    // The seven-point rule reduces the band's own response, the product of
    // its sections: reduced section by section, extremes of different
    // sections at different fine points would add up to a value the band
    // reaches nowhere (steep chains and series of notches were off by dB).
    std::fill(fine, fine + 7 * n, 1.0);
    for (int32_t i = 0; i < sections.count(); ++i)
        accumulateStage(*sections.at(i), fine, n);
    for (int32_t i = 0; i < n; ++i) {
        const double v = aggregate(fine + 7 * i);
        power[i] = v;
        decibel[i] = 10.0 * std::log10(v);
    }
}

void CFilterResponse::accumulateStage(const CAudioFilterStage& stage, double* fine, int32_t n)
{
    const bool second = stage.numerator.count() == 3 && stage.denominator.count() == 2;
    const bool first = stage.numerator.count() == 2 && stage.denominator.count() == 1;
    if (!second && !first)
        return;
    const double b0 = stage.numerator[0];
    const double b1 = stage.numerator[1];
    const double b2 = second ? stage.numerator[2] : 0.0;
    const double a1 = stage.denominator[0];
    const double a2 = second ? stage.denominator[1] : 0.0;
    const double* c = m_grid.cosTable.data();
    const double* sn = m_grid.sinTable.data();
    const double* c2 = m_grid.cos2Table.data();
    const double* s2 = m_grid.sin2Table.data();
    for (int32_t j = 0; j < 7 * n; ++j) {
        double numRe = b0 + b1 * c[j];
        double numIm = b1 * sn[j];
        double denRe = 1.0 + a1 * c[j];
        double denIm = a1 * sn[j];
        if (second) {
            numRe += b2 * c2[j];
            numIm += b2 * s2[j];
            denRe += a2 * c2[j];
            denIm += a2 * s2[j];
        }
        fine[j] *= (numRe * numRe + numIm * numIm) / (denRe * denRe + denIm * denIm);
    }
}

void CFilterResponse::computeBandDynamicResponse(int32_t band)
{
    BandCurves& curves = *m_curves[band];
    // The listeners deliver raw values: a weight outside 0..1 would take a
    // negative number into the logarithm.
    double a = m_dynamicWeights[band];
    a = std::isnan(a) ? 1.0 : std::min(1.0, std::max(0.0, a));
    const int32_t n = curves.power.count();
    if (a >= kFullWeight || n == 0) {
        curves.dynamic.allocate(0);
        return;
    }
    double* dynamic = curves.dynamic.allocate(n);
    if (!dynamic)
        return;
    for (int32_t i = 0; i < n; ++i)
        dynamic[i] = 20.0 * std::log10(a * std::sqrt(curves.power[i]) + (1.0 - a));
}

} // namespace zul
