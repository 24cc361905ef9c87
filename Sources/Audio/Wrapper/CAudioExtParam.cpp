#include "Audio/Wrapper/CAudioExtParam.h"

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamBridgeRecord.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamConverter.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Wrapper/CAudioExtParamHostBridge.h"
#include "Core/CArray.h"
#include "Core/CError.h"

#include <cmath>

namespace zul {

CError* CAudioExtParam::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_normalized.store(0.0, std::memory_order_relaxed);
    m_hostBridge = nullptr;
    if (CError* error = findObjectByAttr(m_collector, CString("param-collector"), true))
        return ZUL_ERROR_PASS(error, fullName());
    m_extName = getAttrStringCopy(CString("ext-name"));
    if (m_extName.isEmpty() || m_extName.length() > kMaxNameLength)
        return ZUL_ERROR(fullName(),
                         "@zulstr_CAudioExtParam_attrExtName_LongName Externalized parameter name '%1' is too long",
                         m_extName);
    m_element = getAttrInt(CString("element-index"), 0);
    m_group = getAttrInt(CString("group"), 0);
    m_param = m_collector->getParam(getAttrStringCopy(CString("param-name")));
    attach(m_collector, m_param);
    readInitialValue();
    return nullptr;
}

void CAudioExtParam::deinit()
{
    attach(nullptr, nullptr);
    CObject::deinit();
}

void CAudioExtParam::readInitialValue()
{
    CAudioParamGuard guard(*m_param, nullptr);
    if (!m_param->isDefined())
        return;
    const double value = toNormalized(currentValue());
    if (value != normalized())
        m_normalized.store(value, std::memory_order_relaxed);
}

void CAudioExtParam::bindHost(CAudioExtParamHostBridge* bridge, int32_t hostIndex)
{
    m_hostBridge = bridge;
    m_hostIndex = hostIndex;
}

// ---- values

double CAudioExtParam::defaultValue() const
{
    const double* fallback = m_param->current().defaultFor(m_element);
    return fallback ? *fallback : 0.0;
}

double CAudioExtParam::currentValue() const
{
    const CAudioParamStorage& values = m_param->current();
    if (values.hasValue(m_group, m_element))
        return values.value(m_group, m_element);
    return defaultValue();
}

CAudioParamConverter* CAudioExtParam::converter() const
{
    return m_param->isDefined() ? m_param->info().converter(0) : nullptr;
}

double CAudioExtParam::toNormalized(double value) const
{
    const CAudioParamConverter* cvt = converter();
    return cvt ? cvt->valueToNorm(m_param->info(), 0, value) : value;
}

void CAudioExtParam::setNormalizedValue(double x)
{
    // Hosts may send anything a float holds; what reaches the parameter stays
    // inside the range the converter maps.
    if (std::isnan(x))
        return;
    x = x < 0.0 ? 0.0 : (x > 1.0 ? 1.0 : x);
    CAudioParamGuard guard(*m_param, nullptr);
    if (!m_param->isDefined() || x == normalized())
        return;
    m_normalized.store(x, std::memory_order_relaxed);
    const CAudioParamConverter* cvt = converter();
    writeValue(withinRange(cvt ? cvt->normToValue(m_param->info(), 0, x) : x), guard);
    // Leaving the guard runs the automation that other host parameters of
    // this parameter queued.
}

// The converters' arithmetic may land a hair outside the element's range at
// its ends; stored values, like those read from presets, stay inside it.
double CAudioExtParam::withinRange(double value) const
{
    const double minimum = m_param->info().minValue(0);
    const double maximum = m_param->info().maxValue(0);
    if (!(minimum < maximum))
        return value;
    return value < minimum ? minimum : (value > maximum ? maximum : value);
}

// An element beyond the group's end grows the group: the elements between
// take their defaults.
void CAudioExtParam::writeValue(double value, CAudioParamGuard& guard)
{
    const CAudioParamStorage& values = m_param->current();
    if (values.elementSize() != 1 || !values.isFloat() || m_element < 0 || m_group < 0)
        return;
    const int32_t held = values.elementCount(m_group);
    const int32_t first = m_element < held ? m_element : held;
    CArray<double> written;
    for (int32_t e = first; e < m_element; ++e) {
        const double* fallback = values.defaultFor(e);
        written.add(fallback ? *fallback : 0.0);
    }
    written.add(value);
    if (written.count() != m_element - first + 1)
        return;
    CAudioParamValueChange change;
    change.group = m_group;
    change.first = first;
    change.count = written.count();
    change.origin = this;
    change.elementSize = 1;
    change.dataType = values.dataType();
    change.revision = values.revision();
    change.values = written.data();
    m_param->applyChange(change, &guard, nullptr);
}

// ---- reporting to the host

void CAudioExtParam::onBridgeNotify(const CBridgeRecord* record)
{
    if (!record || !m_param)
        return;
    const auto* write = static_cast<const CAudioParamBridgeRecord*>(record);
    const CAudioParamValueChange& change = write->change;
    if (!change.isDefinition() && (write->sender == this || change.group != m_group || !touches(change)))
        return;
    if (!m_param->isDefined())
        return;
    const double value = toNormalized(currentValue());
    if (value == normalized())
        return;
    m_normalized.store(value, std::memory_order_relaxed);
    if (m_hostBridge && write->guard)
        write->guard->addDeferredCall(this, m_hostIndex, value);
}

// A write that replaces its group also ends it after the written elements:
// the elements beyond read their defaults from then on.
bool CAudioExtParam::touches(const CAudioParamValueChange& change) const
{
    if (m_element < change.first)
        return false;
    return m_element < change.first + change.count || change.replace;
}

void CAudioExtParam::runDeferredCall(int32_t hostIndex, double value)
{
    if (m_hostBridge)
        m_hostBridge->automate(hostIndex, value);
}

// ---- texts

CString CAudioExtParam::getLabel()
{
    CAudioParamGuard guard(*m_param, nullptr);
    const CAudioParamConverter* cvt = converter();
    return cvt ? cvt->label() : CString();
}

CString CAudioExtParam::textOf(double x) const
{
    CString text;
    const CAudioParamConverter* cvt = converter();
    if (!cvt)
        return text;
    const double value = cvt->normToValue(m_param->info(), 0, x);
    cvt->valueToText(text, m_param->info(), 0, value, &m_param->current().items(), 2);
    return text;
}

CString CAudioExtParam::getDisplayText()
{
    CAudioParamGuard guard(*m_param, nullptr);
    return textOf(normalized());
}

CString CAudioExtParam::getDisplayTextFor(double x)
{
    CAudioParamGuard guard(*m_param, nullptr);
    return textOf(x);
}

double CAudioExtParam::normalizedFromText(const CString& text)
{
    CAudioParamGuard guard(*m_param, nullptr);
    const CAudioParamConverter* cvt = converter();
    if (!cvt)
        return 0.5;
    bool ok = false;
    double value = cvt->textToValue(m_param->info(), 0, text, &ok);
    if (!ok)
        value = defaultValue();
    return cvt->valueToNorm(m_param->info(), 0, value);
}

} // namespace zul
