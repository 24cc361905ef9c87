/*
 * Supplies the linear mapping that converters inherit unless they override it, and reads the label
 * after the base class has finished the children.
 */
#include "Audio/Params/CAudioParamConverter.h"

#include "Audio/Params/CAudioParamInfo.h"
#include "Audio/Params/Converters/ConverterMapping.h"
#include "Core/CError.h"

namespace zul {

CError* CAudioParamConverter::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    m_label = getAttrString("label");
    return nullptr;
}

double CAudioParamConverter::normToValue(const CAudioParamInfo& info, int element, double normalized) const
{
    // For an element ranging from -60 to 0, a normalized 0.5 gives -30.
    return linearToValue(normalized, info.minValue(element), info.maxValue(element));
}

double CAudioParamConverter::valueToNorm(const CAudioParamInfo& info, int element, double value) const
{
    return linearToNorm(value, info.minValue(element), info.maxValue(element));
}

} // namespace zul
