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
//
// The optional children "ui-param-offset" and "ui-param-scale" (normalized
// values, while both are active) narrow what is published to a window of
// that range, as a scroller shows it: the window is "scale" of the range
// long and starts "offset" of it from the low end, or with
// "is-offset-from-max" from the high end (a vertical scroller counts from
// the top); on a log range in the logarithm. fullMinimum() and
// fullMaximum() stay the whole range.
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
    double minimum() const { return windowEnd(windowStart()); }
    double maximum() const { return windowEnd(windowStart() + m_windowScale); }
    double fullMinimum() const { return m_minimum; }
    double fullMaximum() const { return m_maximum; }
    double scalePower() const { return m_scalePower; }

    static bool isChange(double from, double to);

private:
    CError* setEnd(double& end, CAttrValue& value);
    void setParamActive(CUIParam* param, bool active);
    // The number the parameter shows for its element 0 in the current group.
    static double shownNumber(CUIParam& param);
    CError* updateWindow();
    // The window's start as a fraction of the range from its low end.
    double windowStart() const { return m_isOffsetFromMax ? 1.0 - m_windowOffset - m_windowScale : m_windowOffset; }
    // The value at a fraction of the range from its low end.
    double windowEnd(double fraction) const;

    bool m_isLog = false;
    bool m_minParamActive = false;
    bool m_maxParamActive = false;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    double m_scalePower = 0.0;
    CUIParam* m_minParam = nullptr;
    CUIParam* m_maxParam = nullptr;
    bool m_isOffsetFromMax = false;
    bool m_offsetParamActive = false;
    bool m_scaleParamActive = false;
    double m_windowOffset = 0.0;
    double m_windowScale = 1.0;
    CUIParam* m_offsetParam = nullptr;
    CUIParam* m_scaleParam = nullptr;
};

} // namespace zul
