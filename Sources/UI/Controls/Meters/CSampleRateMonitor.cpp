#include "UI/Controls/Meters/CSampleRateMonitor.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/Params/CUIParam.h"

#include <algorithm>
#include <cmath>

namespace zul {

namespace {

const double kDefaultRate = 44100.0;
const int32_t kMaxLevel = 3;

bool isActiveParam(CUIParam* param)
{
    return param && param->isActive();
}

// Half away from zero; values beyond the integers (and NaN) give the end
// they lie towards, 0 for NaN, so no conversion overflows.
int32_t roundedValue(CUIParam* param)
{
    const double value = std::round(param->getValue(0, -1)[0]);
    if (!(value == value))
        return 0;
    return static_cast<int32_t>(std::clamp(value, -1000.0, 1000.0));
}

} // namespace

CSampleRateMonitor::~CSampleRateMonitor() = default;

void CSampleRateMonitor::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_HANDLER(info, CSampleRateMonitor, "sample-rate-change", onSampleRateChange);
}

CError* CSampleRateMonitor::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    const CString change("sample-rate-change");
    m_interfaceClient.bind(this, CString("interface-client"), change, nullptr);
    m_interfaceClient.setReportMissing(true);
    m_interfaceClient.listenEvent(CString("update-sample-rate"), change);
    // The parameters register after init and each registration recomputes.
    // The rates the client gives now are kept: resetting them to the default
    // afterwards would show a wrong rate until the host reports again.
    m_qualityParam = nullptr;
    m_hostQualityParam = nullptr;
    hostSampleRate = kDefaultRate;
    processingSampleRate = kDefaultRate;
    m_interfaceClient.resolve();
    return nullptr;
}

CError* CSampleRateMonitor::onSampleRateChange()
{
    CAudioInterfaceClient* client = m_interfaceClient.getTarget();
    if (!client)
        return nullptr;
    const double rate = client->sampleRate();
    double effective = rate;
    for (int32_t level = oversamplingLevel(); level > 0; --level)
        effective *= 2.0;
    if (rate == hostSampleRate && effective == processingSampleRate)
        return nullptr;
    hostSampleRate = rate;
    processingSampleRate = effective;
    CError::logAndDelete(sendEvent(CString("update"), false));
    return nullptr;
}

int32_t CSampleRateMonitor::oversamplingLevel()
{
    if (!isActiveParam(m_qualityParam) || !isActiveParam(m_hostQualityParam))
        return 0;
    const int32_t host = roundedValue(m_hostQualityParam);
    const int32_t quality = roundedValue(m_qualityParam);
    const int32_t level = quality != 0 ? quality - 1 : host;
    // The instance oversamples at most 8 times; a larger value is not a rate.
    return std::clamp(level, 0, kMaxLevel);
}

void CSampleRateMonitor::recompute()
{
    CError::logAndDelete(onSampleRateChange());
}

void CSampleRateMonitor::performRegisterUIParam(CUIParam* param)
{
    const CString& name = param->getAttrString(CString("name"));
    if (name == CString("quality-param"))
        m_qualityParam = param;
    else if (name == CString("host-quality-param"))
        m_hostQualityParam = param;
    recompute();
}

void CSampleRateMonitor::performActivateUIParam(CUIParam*)
{
    recompute();
}

void CSampleRateMonitor::performDeactivateUIParam(CUIParam*)
{
    recompute();
}

CError* CSampleRateMonitor::updateParamState(CUIParam*, int32_t, int32_t)
{
    recompute();
    return nullptr;
}

} // namespace zul
