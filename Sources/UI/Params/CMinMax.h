#pragma once

#include "Core/CObject.h"
#include "UI/Params/CUIParamUpdateHandler.h"

namespace zul {

// Tag ui:min-max: one published range for the views that draw scales. The
// range comes from the attributes "min" and "max", or, once the children
// "ui-param-min" and "ui-param-max" are both bound and active, from the
// numbers those parameters show; whichever changed last wins. "is-log" and
// "scale-power" are taken once at init for the views. Raises
// "min-max-ready" once and "min-max-update" on every real change.
class CMinMax : public CObject, public CUIParamUpdateHandler {
public:
    // Changes smaller than this (absolute) are not changes; NaN always is.
    static constexpr double kTolerance = 2.220446049250313e-16;

    CMinMax() = default;
    ~CMinMax() override = default;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;
    CError* attrMin(CAttrValue& value);
    CError* attrMax(CAttrValue& value);

    void performRegisterUIParam(CUIParam* param) override;
    void performActivateUIParam(CUIParam* param) override;
    void performDeactivateUIParam(CUIParam* param) override;
    CError* updateParamState(CUIParam* param, int32_t first, int32_t count) override;
    CError* updateMinMax();

    bool isLog() const { return m_isLog; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double scalePower() const { return m_scalePower; }

    static bool isChange(double from, double to);

private:
    CError* setEnd(double& end, CAttrValue& value);
    void setParamActive(CUIParam* param, bool active);
    // The number the parameter shows for its element 0 in the current group.
    static double shownNumber(CUIParam& param);

    bool m_isLog = false;
    bool m_minParamActive = false;
    bool m_maxParamActive = false;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    double m_scalePower = 0.0;
    CUIParam* m_minParam = nullptr;
    CUIParam* m_maxParam = nullptr;
};

} // namespace zul
