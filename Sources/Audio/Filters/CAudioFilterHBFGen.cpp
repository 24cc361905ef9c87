#include "Audio/Filters/CAudioFilterHBFGen.h"

#include "Audio/Filters/CAudioFilterDecimalList.h"
#include "Core/CError.h"

namespace zul {

CError* CAudioFilterHBFGen::readList(const char* attrName, CArray<double>& values)
{
    const CString name(attrName);
    if (!CAudioFilterDecimalList::read(getAttrStringCopy(name), 0.0, values, name, fullName()))
        return ZUL_ERROR(fullName(), "@zulstr_CAudioFilterHBFGen_init_OutOfMemory Not enough memory.");
    return nullptr;
}

CError* CAudioFilterHBFGen::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_coeffsA.clear();
    m_coeffsB.clear();
    if (CError* error = readList("a", m_coeffsA))
        return error;
    if (m_coeffsA.isEmpty())
        return ZUL_ERROR(fullName(), "@zulstr_CAudioFilterHBFGen_init_NoCoeffsA Not enough 'a' coefficients defined.");
    if (CError* error = readList("b", m_coeffsB))
        return error;
    if (m_coeffsB.isEmpty())
        return ZUL_ERROR(fullName(), "@zulstr_CAudioFilterHBFGen_init_NoCoeffsB Not enough 'b' coefficients defined.");
    if (m_coeffsA.count() != m_coeffsB.count())
        return ZUL_ERROR(fullName(), "@zulstr_CAudioFilterHBFGen_init_CoeffsCountError Coefficient count should match "
                                     "in 'a' and 'b' coefficient lists.");
    if (m_coeffsA.count() > kMaxCoefficients) {
        const int count = m_coeffsA.count();
        m_coeffsA.clear();
        m_coeffsB.clear();
        return ZUL_ERROR(fullName(),
                         "@zulstr_CAudioFilterHBFGen_init_TooManyCoeffs Too many coefficients defined: %1 per list, "
                         "at most %2.",
                         CString::fromInt(count), CString::fromInt(kMaxCoefficients));
    }
    return nullptr;
}

void CAudioFilterHBFGen::build(CAudioFilterStageList* list, double, const double*, int, CTRVEKContext* context) const
{
    const int count = m_coeffsA.count();
    if (count < 1 || count > kMaxCoefficients || m_coeffsB.count() != count)
        return;
    appendStage(list, context, count, m_coeffsA.data(), count, m_coeffsB.data(), count);
}

} // namespace zul
