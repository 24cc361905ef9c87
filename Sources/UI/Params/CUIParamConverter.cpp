/*
 * Carries a reported change of a child parameter over to an attribute of another object.
 * updateParamState finds the target, reads component 0 of the first changed element in the current
 * group and hands it to one of two writers. Both add the increment and skip the write when
 * targetAttr gives an empty name, as it does for a read-only target.
 */
#include "UI/Params/CUIParamConverter.h"

#include "Core/CError.h"
#include "UI/Params/CUIParam.h"

#include <cstdint>

namespace zul {

CError* CUIParamConverter::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_ignoreNegative = getAttrBool(CString("is-ignore-negative"), false);
    m_integerMode = getAttrBool(CString("is-integer"), false);
    return nullptr;
}

CError* CUIParamConverter::updateParamState(CUIParam* param, int32_t first, int32_t)
{
    CObject* target = nullptr;
    if (CError* error = findObjectByAttr(target, CString("target"), true))
        return ZUL_ERROR_PASS(error, fullName());
    const double value = param->getValue(first, -1)[0];
    CError* error = m_integerMode ? writeInteger(*target, value) : writeDouble(*target, value);
    return ZUL_ERROR_PASS(error, fullName());
}

CString CUIParamConverter::targetAttr(const CObject& target)
{
    const CString name = getAttrStringCopy(CString("attr"));
    return target.isReadOnly() ? CString() : name;
}

CError* CUIParamConverter::writeInteger(CObject& target, double value)
{
    int32_t rounded = 0;
    // A value that does not convert counts as 0, so the target then receives the increment alone.
    if (!doubleToInt32(value, rounded))
        rounded = 0;
    // Widened, then saturated: a large increment must not wrap the sign.
    int64_t result = int64_t(rounded) + getAttrInt(CString("incr"), 0);
    result = result > INT32_MAX ? INT32_MAX : (result < INT32_MIN ? INT32_MIN : result);
    // Tested after the increment: -3 with "incr" 5 is written as 2, while 1 with "incr" -2 is
    // dropped and the attribute keeps its earlier value.
    if (m_ignoreNegative && result < 0)
        return nullptr;
    const CString attr = targetAttr(target);
    return attr.isEmpty() ? nullptr : target.setAttrInt(attr, static_cast<int32_t>(result), true);
}

CError* CUIParamConverter::writeDouble(CObject& target, double value)
{
    const double result = value + getAttrDouble(CString("incr"), 0.0);
    const CString attr = targetAttr(target);
    return attr.isEmpty() ? nullptr : target.setAttrDouble(attr, result, true);
}

} // namespace zul
