#pragma once

#include "Core/CObject.h"
#include "UI/Params/CUIParamUpdateHandler.h"

namespace zul {

// Tag ui:ui-param-converter: writes its child UI parameters' values into an
// attribute of another object. On every reported change the changed
// element's plain value plus "incr" goes to the attribute "attr" of the
// object "target" (both read at each change): as a double, or with
// "is-integer" rounded half away from zero and written as an integer
// ("is-ignore-negative" drops negative results).
class CUIParamConverter : public CObject, public CUIParamUpdateHandler {
public:
    CUIParamConverter() = default;
    ~CUIParamConverter() override = default;

    CError* init() override;
    CError* updateParamState(CUIParam* param, int32_t first, int32_t count) override;

private:
    CError* writeInteger(CObject& target, double value);
    CError* writeDouble(CObject& target, double value);
    // The attribute to write, or empty when nothing may be written.
    CString targetAttr(const CObject& target);

    bool m_ignoreNegative = false;
    bool m_integerMode = false;
};

} // namespace zul
