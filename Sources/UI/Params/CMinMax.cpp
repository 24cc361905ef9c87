/*
 * Maintains one minimum and maximum, plus an optional window inside them, and raises an event on a
 * real change. Attribute writes go through setEnd() and the two range parameters through
 * updateMinMax(); both store into the same members, so the later write stands. Offset and scale
 * parameters go through updateWindow(), which changes only the window's fractions. The published
 * ends are computed on demand by windowEnd(), so listeners must read them again after an update.
 */
#include "UI/Params/CMinMax.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/Params/CParamBridge.h"
#include "UI/Params/CUIParam.h"

#include <cmath>

namespace zul {

namespace {

const CString kUpdate("min-max-update");

} // namespace

void CMinMax::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CMinMax, "min", attrMin);
    ZUL_ATTR_HANDLER(info, CMinMax, "max", attrMax);
}

bool CMinMax::isChange(double from, double to)
{
    // Two equal infinities also differ by NaN here, so they count as a change too.
    const double difference = std::fabs(to - from);
    return std::isnan(difference) || difference > kTolerance;
}

CError* CMinMax::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_isLog = getAttrBool(CString("is-log"), false);
    m_scalePower = getAttrDouble(CString("scale-power"), 0.0);
    // Only the scrolled ranges name it.
    m_isOffsetFromMax = hasAttr(CString("is-offset-from-max")) && getAttrBool(CString("is-offset-from-max"), false);
    return nullptr;
}

CError* CMinMax::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(sendEvent(CString("min-max-ready"), false), fullName());
}

CError* CMinMax::attrMin(CAttrValue& value)
{
    return setEnd(m_minimum, value);
}

CError* CMinMax::attrMax(CAttrValue& value)
{
    return setEnd(m_maximum, value);
}

CError* CMinMax::setEnd(double& end, CAttrValue& value)
{
    // A value that does not read as a number sets the end to 0.0 instead of keeping the old one.
    // The reference is the member itself, m_minimum or m_maximum.
    double read = 0.0;
    if (!value.readDouble(read))
        read = 0.0;
    if (!isChange(end, read))
        return nullptr;
    end = read;
    return ZUL_ERROR_PASS(sendEvent(kUpdate, false), fullName());
}

void CMinMax::performRegisterUIParam(CUIParam* param)
{
    const CString name = param->getAttrStringCopy(CString("name"));
    if (name == "ui-param-min")
        m_minParam = param;
    else if (name == "ui-param-max")
        m_maxParam = param;
    else if (name == "ui-param-offset")
        m_offsetParam = param;
    else if (name == "ui-param-scale")
        m_scaleParam = param;
}

void CMinMax::setParamActive(CUIParam* param, bool active)
{
    // Unbound slots are null, so without the second test a null param would match one of them and
    // switch its flag.
    if (param == m_minParam && param)
        m_minParamActive = active;
    else if (param == m_maxParam && param)
        m_maxParamActive = active;
    else if (param == m_offsetParam && param)
        m_offsetParamActive = active;
    else if (param == m_scaleParam && param)
        m_scaleParamActive = active;
    else
        return;
    // Errors end in the log because the activation callbacks return void.
    CError::logAndDelete(param == m_offsetParam || param == m_scaleParam ? updateWindow() : updateMinMax());
}

void CMinMax::performActivateUIParam(CUIParam* param)
{
    setParamActive(param, true);
}

void CMinMax::performDeactivateUIParam(CUIParam* param)
{
    setParamActive(param, false);
}

CError* CMinMax::updateParamState(CUIParam* param, int32_t, int32_t)
{
    if (param && (param == m_offsetParam || param == m_scaleParam))
        return ZUL_ERROR_PASS(updateWindow(), fullName());
    return ZUL_ERROR_PASS(updateMinMax(), fullName());
}

// A scale that is no part of the range, or not a number, shows the whole
// range; the window never reaches past either end.
CError* CMinMax::updateWindow()
{
    double offset = 0.0;
    double scale = 1.0;
    if (m_offsetParam && m_scaleParam && m_offsetParamActive && m_scaleParamActive) {
        // The scale is settled first because it limits the offset: with scale 0.25 an offset of
        // 0.9 becomes 0.75, and the window ends at 1.0.
        scale = m_scaleParam->getNormalizedValue(0, -1)[0];
        offset = m_offsetParam->getNormalizedValue(0, -1)[0];
        // Written as a negation so that NaN, which fails the comparison, also falls back to 1.0.
        if (!(scale > 0.0 && scale <= 1.0))
            scale = 1.0;
        offset = offset > 0.0 ? std::fmin(offset, 1.0 - scale) : 0.0;
    }
    if (!isChange(m_windowOffset, offset) && !isChange(m_windowScale, scale))
        return nullptr;
    m_windowOffset = offset;
    m_windowScale = scale;
    return ZUL_ERROR_PASS(sendEvent(kUpdate, false), fullName());
}

double CMinMax::windowEnd(double fraction) const
{
    // At or beyond either end the stored number is returned exactly, with no rounding from the
    // formulas below.
    if (fraction <= 0.0)
        return m_minimum;
    if (fraction >= 1.0)
        return m_maximum;
    // Equal fractions cover equal ratios: 20 to 20000 at 0.5 gives about 632. The logarithm needs
    // both ends positive; otherwise the range is read linearly.
    if (m_isLog && m_minimum > 0.0 && m_maximum > 0.0)
        return std::exp(std::log(m_minimum) + fraction * std::log(m_maximum / m_minimum));
    return m_minimum + fraction * (m_maximum - m_minimum);
}

double CMinMax::shownNumber(CUIParam& param)
{
    const double normalized = param.getNormalizedValue(0, -1)[0];
    double number = 0.0;
    if (param.readDisplayNumber(normalized, 0, number))
        return number;
    // A display text with a unit ("12.0 dB") does not read as a number; its
    // plain value is the number it shows.
    CParamBridge* bridge = param.bridge();
    return bridge ? bridge->normToValue(normalized, 0) : 0.0;
}

CError* CMinMax::updateMinMax()
{
    if (!m_minParam || !m_maxParam)
        return nullptr;
    double minimum = 0.0;
    double maximum = 0.0;
    // While either parameter is inactive, both ends become 0.0. The return above keeps a range set
    // by attributes as long as one of the two is unbound.
    if (m_minParamActive && m_maxParamActive) {
        minimum = shownNumber(*m_minParam);
        maximum = shownNumber(*m_maxParam);
    }
    if (!isChange(m_minimum, minimum) && !isChange(m_maximum, maximum))
        return nullptr;
    m_minimum = minimum;
    m_maximum = maximum;
    return ZUL_ERROR_PASS(sendEvent(kUpdate, false), fullName());
}

} // namespace zul
