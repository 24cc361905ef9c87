// The value interface of CUIParam: reads and writes by binding.
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Core/CSharedAttribute.h"
#include "UI/Params/CParamBridge.h"
#include "UI/Params/CUIParam.h"

namespace zul {

namespace {

// The display text read back as a number: a trailing 'k' or 'K' multiplies
// the rest by 1000; anything else must be a plain decimal number.
bool readDisplayText(const CString& text, double& out)
{
    const int length = text.length();
    // A lone "k" has no number in front of it, so last stays 0 and the text takes the plain path.
    // "12K" is split into "12" and gives 12000.
    const uint32_t last = length > 1 ? text.at(length - 1) : 0;
    if (last == 'k' || last == 'K') {
        if (!parseDecimalText(text.mid(0, length - 1), out))
            return false;
        out *= 1000.0;
        return true;
    }
    return parseDecimalText(text, out);
}

} // namespace

// ---- reading

CUIParamValue CUIParam::attributeValue() const
{
    CUIParamValue value;
    // Text that is no number reads as 0, whatever the parse left in the component.
    if (!parseDecimalText(m_valueText, value[0]))
        value[0] = 0.0;
    return value;
}

// Element 2 with a base element of 8 reads bridge element 10. An attribute binding holds one
// number without scaling, so element and group are ignored there and the result equals that of
// getValue.
CUIParamValue CUIParam::getNormalizedValue(int32_t element, int32_t group)
{
    CUIParamValue value;
    if (CParamBridge* bridge = activeBridge())
        bridge->getNormalizedValues(groupOf(group), element + m_baseElement, value.components);
    else if (m_active && isAttributeBound())
        value = attributeValue();
    return value;
}

CUIParamValue CUIParam::getValue(int32_t element, int32_t group)
{
    CUIParamValue value;
    if (CParamBridge* bridge = activeBridge())
        bridge->getValues(groupOf(group), element + m_baseElement, value.components);
    else if (m_active && isAttributeBound())
        value = attributeValue();
    return value;
}

void CUIParam::getValueText(int32_t element, CString& out, int32_t style, int32_t group)
{
    if (CParamBridge* bridge = activeBridge()) {
        // A negative style asks for the bridge's default one. The text is that of component 0,
        // also for parameters with more components.
        const int32_t used = style < 0 ? bridge->getDefaultTextStyle() : style;
        bridge->getValueText(groupOf(group), element + m_baseElement, 0, out, used);
    } else if (m_active && isAttributeBound()) {
        out = m_valueText;
    } else {
        out = CString();
    }
}

double CUIParam::getDisplayNumber(double normalized, int32_t component)
{
    double number = 0.0;
    return readDisplayNumber(normalized, component, number) ? number : 0.0;
}

bool CUIParam::readDisplayNumber(double normalized, int32_t component, double& out)
{
    out = 0.0;
    // Tests the bridge itself and not activeBridge, so the conversion also works while the
    // parameter is inactive. Attribute bindings have no conversion and report failure.
    if (!m_bridge)
        return false;
    CString text;
    m_bridge->normToText(text, normalized, component, -1);
    if (readDisplayText(text, out))
        return true;
    out = 0.0;
    return false;
}

double CUIParam::getDefaultNormalized(int32_t element, int32_t component)
{
    // Defaults, too, are answered by an inactive bridge; without a bridge they are 0, even if the
    // attributes name a default.
    return m_bridge ? m_bridge->getDefaultNormalized(element + m_baseElement, component) : 0.0;
}

double CUIParam::getDefaultValue(int32_t element, int32_t component)
{
    return m_bridge ? m_bridge->getDefaultValue(element + m_baseElement, component) : 0.0;
}

int32_t CUIParam::getElementCount(int32_t group)
{
    CParamBridge* bridge = activeBridge();
    // An attribute binding holds a single text, hence one element, and this answer does not depend
    // on activity.
    if (isAttributeBound())
        return 1;
    return bridge ? bridge->getElementCount(groupOf(group)) : 0;
}

int32_t CUIParam::getComponentCount()
{
    CParamBridge* bridge = activeBridge();
    if (isAttributeBound())
        return 1;
    return bridge ? bridge->getComponentCount() : 0;
}

double CUIParam::getMinValue(int32_t component)
{
    CParamBridge* bridge = activeBridge();
    // Simple mode takes its limits from the parameter's own attributes. Otherwise they come from
    // an active bridge, and without one both limits are 0.
    if (m_simpleMode)
        return getAttrDouble(CString("simple-min-value"), 0.0);
    return bridge ? bridge->getMinValue(component) : 0.0;
}

double CUIParam::getMaxValue(int32_t component)
{
    CParamBridge* bridge = activeBridge();
    if (m_simpleMode)
        return getAttrDouble(CString("simple-max-value"), 0.0);
    return bridge ? bridge->getMaxValue(component) : 0.0;
}

const CDataBlock* CUIParam::getDataItem(int32_t element, int32_t component)
{
    CParamBridge* bridge = activeBridge();
    const int32_t bridgeElement = element + m_baseElement;
    // The range is checked on the bridge index, not the relative one: with a base element of 4,
    // element -1 is bridge element 3 and is accepted if the group has it. The pointer returned
    // refers to the bridge's item and is no copy.
    if (!bridge || bridgeElement < 0 || bridgeElement >= bridge->getElementCount(m_currentGroup))
        return nullptr;
    return &bridge->getDataItem(m_currentGroup, bridgeElement, component);
}

// ---- writing

void CUIParam::storeAttributeText(const CString& text)
{
    // The value setters return nothing, so an error ends here: it is logged and deleted.
    CError::logAndDelete(setAttributeText(text, false));
}

void CUIParam::setNormalizedValue(int32_t element, CUIParamValue normalized, int32_t group)
{
    if (addressesNoGroup(group))
        return;
    // Comes before the write so that a change still pending is begun first and the write falls
    // inside it.
    beginPendingChange(groupOf(group));
    if (CParamBridge* bridge = activeBridge()) {
        m_writtenGroups.set(groupOf(group), 1);
        bridge->setNormalizedValue(groupOf(group), element + m_baseElement, normalized);
    } else if (m_active && isAttributeBound()) {
        // Only component 0 is kept, as text with kTextDecimals digits; finer differences are lost
        // at the next read.
        storeAttributeText(CString::fromDouble(normalized[0], kTextDecimals));
    }
}

void CUIParam::setValue(int32_t element, CUIParamValue value, int32_t group)
{
    if (addressesNoGroup(group))
        return;
    beginPendingChange(groupOf(group));
    if (CParamBridge* bridge = activeBridge()) {
        m_writtenGroups.set(groupOf(group), 1);
        bridge->setValue(groupOf(group), element + m_baseElement, value);
    } else if (m_active && isAttributeBound()) {
        storeAttributeText(CString::fromDouble(value[0], kTextDecimals));
    }
}

void CUIParam::setNormalizedValues(int32_t firstElement, int32_t count, const CUIParamValue* values, bool replace,
                                   int32_t group)
{
    // Tested before anything else, so a write without a group neither begins a change nor records
    // a group.
    if (addressesNoGroup(group))
        return;
    beginPendingChange(groupOf(group));
    if (CParamBridge* bridge = activeBridge()) {
        m_writtenGroups.set(groupOf(group), 1);
        bridge->setNormalizedValues(groupOf(group), firstElement + m_baseElement, count, values, replace);
    } else if (m_active && isAttributeBound() && count > 0) {
        // One text can take only the first value, whatever firstElement says. The test of count
        // keeps an empty array from being read.
        storeAttributeText(CString::fromDouble(values[0][0], kTextDecimals));
    }
}

void CUIParam::setValueText(int32_t element, const CString& text)
{
    if (addressesNoGroup(-1))
        return;
    beginPendingChange(m_currentGroup);
    if (CParamBridge* bridge = activeBridge()) {
        m_writtenGroups.set(m_currentGroup, 1);
        bridge->setValueText(m_currentGroup, element + m_baseElement, 0, text);
    } else if (m_active && isAttributeBound()) {
        // The text is stored as given, without the rounding of the numeric setters; if it is no
        // number, attributeValue reads it as 0.
        storeAttributeText(text);
    }
}

void CUIParam::setDataItem(int32_t element, int32_t component, const CDataBlock& data)
{
    if (addressesNoGroup(-1))
        return;
    beginPendingChange(m_currentGroup);
    // There is no attribute branch: such a binding holds text only, so a data block sent to it is
    // dropped.
    if (CParamBridge* bridge = activeBridge()) {
        m_writtenGroups.set(m_currentGroup, 1);
        bridge->setDataItem(m_currentGroup, element + m_baseElement, component, data);
    }
}

void CUIParam::resetToDefault(int32_t element, bool createUndo, bool useFirstElement)
{
    if (addressesNoGroup(-1))
        return;
    if (m_bridge && isActive()) {
        // Goes to the bridge directly, without beginPendingChange or an entry in m_writtenGroups.
        // The undo group therefore falls back to the current group when it names a reset.
        m_bridge->reset(m_currentGroup, element + m_baseElement, -1, createUndo, useFirstElement);
        return;
    }
    // An inactive bridge parameter also gets here; with neither attribute binding,
    // setAttributeText does nothing.
    const CString text = m_sharedAttribute ? m_sharedAttribute->getAttrStringCopy(CString("def-value"))
                                           : getAttrStringCopy(CString("simple-def-value"));
    CError::logAndDelete(setAttributeText(text, true));
}

CError* CUIParam::setAttributeText(const CString& text, bool immediate)
{
    // A shared attribute takes precedence over simple mode. On this path m_valueText is not set
    // here and no event is sent from here.
    if (m_sharedAttribute)
        return ZUL_ERROR_PASS(m_sharedAttribute->storeValue(text), fullName());
    if (!m_simpleMode)
        return nullptr;
    // Written first: if it fails, m_valueText is not assigned below and no event is sent.
    if (CError* error = setAttrString(CString("shared-attribute-value"), text, immediate))
        return ZUL_ERROR_PASS(error, fullName());
    // Set ahead of the event, so that a listener reading the parameter during "value-changed" gets
    // the new text.
    m_valueText = text;
    return ZUL_ERROR_PASS(sendEvent(CString("value-changed"), false), fullName());
}

void CUIParam::copyToGroup(int32_t targetGroup)
{
    if (targetGroup == m_currentGroup || targetGroup < 0 || addressesNoGroup(-1) || !m_bridge || !isActive())
        return;
    // A group whose values have not arrived would copy as an empty group and
    // wipe the target.
    const int32_t count = m_bridge->getElementCount(m_currentGroup);
    if (count <= 0)
        return;
    CArray<CUIParamValue> values;
    // If the buffer cannot be made, the copy stops before the target group is touched.
    if (count > 0 && !values.resize(count))
        return;
    for (int32_t i = 0; i < count; ++i) {
        values[i] = CUIParamValue();
        // The index is the bridge's own, without m_baseElement: the whole group is copied, not
        // just the run this parameter shows.
        m_bridge->getNormalizedValues(m_currentGroup, i, values[i].components);
    }
    // The copy is a bridge change of its own on the target group, outside beginChange and
    // endChange of this parameter, and it leaves no entry in m_writtenGroups.
    m_bridge->beginChange(targetGroup, false, -1, nullptr);
    m_bridge->setNormalizedValues(targetGroup, 0, count, values.data(), true);
    m_bridge->commitChange();
}

} // namespace zul
