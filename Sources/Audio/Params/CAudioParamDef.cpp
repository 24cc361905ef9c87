/*
 * Turns the attributes of one definition node into its parameter record. init runs the base
 * class's init first and then reads the attributes in order of dependence: element size and data
 * type, flags, names, converters, limits, defaults. The first step that fails ends the reading,
 * and init passes its error on together with the node's full name.
 */
#include "Audio/Params/CAudioParamDef.h"

#include "Audio/Params/CAudioParamStorage.h"
#include "Core/CError.h"

namespace zul {

namespace {

// Text that matches none of these names falls back to float instead of failing.
uint32_t dataTypeOf(const CString& text)
{
    if (text == "string" || text == "str" || text == "1")
        return CAudioParamInfo::kDataString;
    if (text == "raw")
        return CAudioParamInfo::kDataRaw;
    return CAudioParamInfo::kDataFloat;
}

} // namespace

CError* CAudioParamDef::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(readAttributes(), fullName());
}

CError* CAudioParamDef::readAttributes()
{
    m_info.elementSize = getAttrInt("element-size", 1);
    // Values of more elements than storage and the wire form hold would be
    // refused at every change, silently; refuse the definition instead.
    if (m_info.elementSize < 1 || m_info.elementSize > CAudioParamStorage::kMaxElementSize)
        return ZUL_ERROR(CString(), "@zulstr_CAudioParamDef_init_InvalidElementSize Invalid element size %1 specified.",
                         getAttrStringCopy("element-size"));
    m_info.dataType = dataTypeOf(getAttrString("data-type"));
    // String and raw values are single item ids, so their elements have exactly one component.
    if (!m_info.isFloat() && m_info.elementSize > 1)
        return ZUL_ERROR(CString(),
                         "@zulstr_CAudioParamDef_init_ElementSizeStr Invalid element size %1 for non-float data "
                         "specified.",
                         CString::fromInt(m_info.elementSize));

    // Persistent implies not storable, and either implies global.
    m_info.isPersistent = getAttrBool("is-persistent", false);
    m_info.isStorable = !m_info.isPersistent && getAttrBool("is-storable", false);
    m_info.isGlobal = m_info.isPersistent || m_info.isStorable || getAttrBool("is-global", false);
    m_info.isDiscrete = getAttrBool("is-discrete", false);
    m_info.isSingleGroup = getAttrBool("is-single-group", false);
    // Optional: most definitions leave the elements to the storage's bound.
    m_info.maxElements = hasAttr(CString("max-elements")) ? getAttrInt("max-elements", 0) : 0;
    // A negative bound is treated like a missing attribute.
    if (m_info.maxElements < 0)
        m_info.maxElements = 0;
    m_info.visualName = getAttrString("visual-name");
    m_info.name = fullName();
    m_info.registryName = getAttrString("param-registry");

    m_info.converterNames.add(getAttrString("converter"));
    // The first component uses the attribute without a number: for element size 3 the names read
    // are converter, converter2 and converter3.
    for (int n = 2; n <= m_info.elementSize; ++n) {
        CString attrName("converter");
        attrName += CString::fromInt(n);
        m_info.converterNames.add(getAttrString(attrName));
    }

    // The converters have to be resolved first, because the limits and the float defaults are read
    // through them.
    if (CError* error = m_info.parseConverterNames())
        return error;
    if (CError* error = m_info.convertMinMaxValues(getAttrStringCopy("min-values"), getAttrStringCopy("max-values")))
        return error;
    if (CError* error = m_info.parseDefValues(getAttrStringCopy("def-values")))
        return error;
    if (m_info.defaultGroups.isEmpty())
        return ZUL_ERROR(CString(), "@zulstr_CAudioParamDef_init_NoDefValues No default values specified.");
    return nullptr;
}

} // namespace zul
