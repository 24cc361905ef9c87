#pragma once

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Core/CObject.h"
#include "Core/CTargetListened.h"
#include "UI/Params/CUIParamUpdateHandler.h"

namespace zul {

class CUIParam;

// Tag ui:sample-rate-monitor: the two rates of the instance, the host's and
// the processing rate inside it (the host rate doubled once per oversampling
// level), for the views that draw frequency-dependent things. The level is
// chosen by the child parameter "quality-param" (0 follows the host's level,
// k >= 1 selects level k - 1) with "host-quality-param" giving the host's
// level. Raises "update" whenever either rate changes.
class CSampleRateMonitor : public CObject, public CUIParamUpdateHandler {
public:
    CSampleRateMonitor() = default;
    ~CSampleRateMonitor() override;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    virtual CError* onSampleRateChange();

    void performRegisterUIParam(CUIParam* param) override;
    void performActivateUIParam(CUIParam* param) override;
    void performDeactivateUIParam(CUIParam* param) override;
    CError* updateParamState(CUIParam* param, int32_t first, int32_t count) override;

    double hostSampleRate = 0.0;
    double processingSampleRate = 0.0;

private:
    // The oversampling level the parameters choose, 0 to 3; 0 without both
    // of them.
    int32_t oversamplingLevel();
    void recompute();

    CTargetListened<CAudioInterfaceClient*> m_interfaceClient;
    CUIParam* m_qualityParam = nullptr;
    CUIParam* m_hostQualityParam = nullptr;
};

} // namespace zul
