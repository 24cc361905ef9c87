#include "UI/Controls/Meters/CSampleRateMonitor.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/Params/CUIParam.h"

#include <cmath>

namespace zul {

namespace {

const double kDefaultRate = 44100.0;

bool isActiveParam(CUIParam* param)
{
    return param && param->isActive();
}

int32_t roundedValue(CUIParam* param)
{
    return static_cast<int32_t>(std::round(param->getValue(0, -1)[0]));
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
    m_interfaceClient.resolve();
    // The parameters register after init and each registration recomputes;
    // until then both rates read as the default.
    m_qualityParam = nullptr;
    m_hostQualityParam = nullptr;
    hostSampleRate = kDefaultRate;
    processingSampleRate = kDefaultRate;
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
    return quality != 0 ? quality - 1 : host;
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
