/*
 * Keeps a local copy of one audio parameter's definition and values and answers the editor's reads
 * from it. attrParam() subscribes at the interface client, whose messages arrive in onParamInfo()
 * and onParamValues(). A definition must come first: it sets the cache's format, and changes in
 * another format are dropped. Both handlers update the cache before raising "param-change", so a
 * listener that reads back sees the new state. Element reads go through lookUp(), which falls back
 * to defaults.
 */
#include "UI/Params/CParamBridgeAudio.h"

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Audio/Params/CAudioParamConverter.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CDataBlock.h"
#include "Core/CError.h"
#include "Core/ParamRounding.h"

namespace zul {

namespace {

// A definition announces every group the instance may have, whatever its
// group count: listeners refresh each of them.
constexpr int32_t kAnnouncedGroups = 8;

const CDataBlock& emptyBlock()
{
    // Static, so the reference handed out stays valid after the call.
    static const CDataBlock block{};
    return block;
}

void setInt(CAttrMap& attrs, const char* name, int32_t value)
{
    if (CAttrValue* slot = attrs.findOrInsert(name))
        slot->setInt(value);
}

} // namespace

CParamBridgeAudio::~CParamBridgeAudio()
{
    m_values.clear();
}

void CParamBridgeAudio::declareMembers(CClassInfo* info)
{
    CParamBridge::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CParamBridgeAudio, "param", attrParam);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CParamBridgeAudio, "reset", onReset);
}

CError* CParamBridgeAudio::init()
{
    if (CError* error = CParamBridge::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_client.bind(this, CString("interface-client"), CString(), nullptr);
    m_client.setReportMissing(true);
    return nullptr;
}

void CParamBridgeAudio::deinit()
{
    // The listener is removed and the bridge's own transaction cancelled before the base class
    // takes the object down; otherwise the client would keep this bridge registered.
    if (CAudioInterfaceClient* client = m_client.getTarget()) {
        if (m_listenerId != -1)
            client->removeParamListener(m_listenerId);
        cancelOwnTransaction(client);
    }
    CParamBridge::deinit();
}

// ---- subscription and the audio side's messages

CError* CParamBridgeAudio::attrParam(CAttrValue& value)
{
    const CString* read = value.readString();
    // A value that is no string counts as an empty name, which only ends the current subscription.
    const CString name = read ? *read : CString();
    if (m_listenerId != -1) {
        if (CAudioInterfaceClient* client = m_client.getTarget())
            client->removeParamListener(m_listenerId);
        // The id belongs to the old subscription, so it is dropped even when the client is not
        // found. Clearing isDefined makes isActive() false until a new definition arrives.
        m_listenerId = -1;
        m_info.isDefined = false;
    }
    if (name.isEmpty())
        return nullptr;
    if (CAudioInterfaceClient* client = m_client.getTarget())
        m_listenerId = client->addParamListener(name, this);
    return nullptr;
}

// Sizes below 1 are refused as well as those above the limit. onParamInfo() asks before it resets
// the cache, so a refused definition never sets the cache's format.
bool CParamBridgeAudio::isElementSizeAccepted() const
{
    return m_info.elementSize >= 1 && m_info.elementSize <= kMaxComponents;
}

void CParamBridgeAudio::onParamInfo(CInputStream& stream)
{
    if (CError* error = m_info.load(stream)) {
        // A definition that did not load leaves the bridge inactive until
        // the next one; the audio side sends one with every redefinition.
        delete error;
        m_info.isDefined = false;
        return;
    }
    if (!m_info.isDefined)
        return;
    if (!isElementSizeAccepted()) {
        m_info.isDefined = false;
        CError::logAndDelete(
            ZUL_ERROR(fullName(),
                      "@zulstr_CParamBridgeAudio_onParamInfo_ElementSize Parameter '%1' has %2 components per "
                      "element; the editor handles at most 4.",
                      m_info.name, CString::fromInt(m_info.elementSize)));
        return;
    }
    // onParamValues() compares incoming changes with the format stored here.
    m_values.reset(CAudioParamFormat{m_info.elementSize, m_info.dataType, m_info.revision});
    // One default group serves all groups, since lookUp() asks for defaults by element alone.
    if (m_info.defaultGroups.count() > 0 && m_info.defaultGroups[0]) {
        const CAudioParamValueRow& defaults = *m_info.defaultGroups[0];
        m_values.setDefaultValues(defaults.data(), defaults.count(), m_info.data);
    }
    for (int32_t group = 0; group < kAnnouncedGroups; ++group) {
        CAttrMap attrs;
        setInt(attrs, "group", group);
        setInt(attrs, "element-offset", 0);
        setInt(attrs, "element-count", 0);
        raiseParamChange(attrs);
    }
}

void CParamBridgeAudio::onParamValues(const CAudioParamValueChange& change)
{
    const CAudioParamFormat format{change.elementSize, change.dataType, change.revision};
    // A change made for another definition, say revision 4 when revision 5 is loaded, may not fit
    // the current element size or type, so it is dropped whole and raises no event.
    if (!isActive() || format != m_values.format())
        return;
    m_values.applyChange(change);
    CAttrMap attrs;
    setInt(attrs, "group", change.group);
    setInt(attrs, "element-offset", change.first);
    setInt(attrs, "element-count", change.count);
    setInt(attrs, "is-replacing", change.replace ? 1 : 0);
    raiseParamChange(attrs);
}

void CParamBridgeAudio::raiseParamChange(CAttrMap& attrs)
{
    CError::logAndDelete(sendEvent(CString("param-change"), attrs, false));
}

// ---- element lookup

const double* CParamBridgeAudio::lookUp(int group, int element) const
{
    // A group of -1, a group not cached or an element past the cached end falls through to the
    // default. Elements lie one after another: with 2 components, element 3 starts at index 6. The
    // product is made in 64 bits so that it cannot overflow an int.
    if (group >= 0 && m_values.isDefined() && group < m_values.groupCount() && element >= 0 &&
        element < m_values.elementCount(group))
        return m_values.values(group) + int64_t(element) * m_values.elementSize();
    return m_values.defaultFor(element);
}

void CParamBridgeAudio::copyElement(int group, int element, double* out) const
{
    const double* found = lookUp(group, element);
    for (int32_t c = 0; c < m_values.elementSize(); ++c)
        out[c] = found ? found[c] : 0.0;
}

CAudioParamConverter* CParamBridgeAudio::converterOf(int component) const
{
    // Callers turn null into a neutral result: 0.0, an empty text, or 0.5 for a normalized
    // default.
    return m_info.isDefined ? m_info.converter(component) : nullptr;
}

// ---- conversions

double CParamBridgeAudio::normToValue(double normalized, int component)
{
    CAudioParamConverter* converter = converterOf(component);
    return converter ? converter->normToValue(m_info, component, normalized) : 0.0;
}

CString& CParamBridgeAudio::normToText(CString& out, double normalized, int component, int style)
{
    if (!converterOf(component)) {
        out = CString();
        return out;
    }
    return valueToText(out, normToValue(normalized, component), component, style);
}

double CParamBridgeAudio::valueToNorm(double value, int component)
{
    CAudioParamConverter* converter = converterOf(component);
    return converter ? converter->valueToNorm(m_info, component, value) : 0.0;
}

CString& CParamBridgeAudio::valueToText(CString& out, double value, int component, int style)
{
    CAudioParamConverter* converter = converterOf(component);
    if (!converter) {
        out = CString();
        return out;
    }
    const int used = style < 0 ? getDefaultTextStyle() : style;
    return converter->valueToText(out, m_info, component, value, &m_values.items(), used);
}

// ---- values

void CParamBridgeAudio::getValues(int group, int element, double* out)
{
    copyElement(group, element, out);
}

void CParamBridgeAudio::getNormalizedValues(int group, int element, double* out)
{
    // The plain values are read into out first and then converted in place, so no second buffer is
    // needed.
    copyElement(group, element, out);
    for (int32_t c = 0; c < m_values.elementSize(); ++c) {
        CAudioParamConverter* converter = m_info.converter(c);
        out[c] = converter ? converter->valueToNorm(m_info, c, out[c]) : 0.0;
    }
}

double CParamBridgeAudio::getDefaultValue(int element, int component)
{
    // An inactive bridge answers 0.0 even if the cache still holds the defaults of an earlier
    // definition.
    const double* found = isActive() ? m_values.defaultFor(element) : nullptr;
    return found && component >= 0 && component < m_values.elementSize() ? found[component] : 0.0;
}

double CParamBridgeAudio::getDefaultNormalized(int element, int component)
{
    if (!converterOf(component))
        return 0.5;
    return valueToNorm(getDefaultValue(element, component), component);
}

CString& CParamBridgeAudio::getDefaultText(CString& out, int element, int component, int style)
{
    // The default goes from plain to normalized and back before it becomes text, so the text shows
    // what that normalized position gives.
    return normToText(out, getDefaultNormalized(element, component), component, style);
}

int CParamBridgeAudio::getElementCount(int group)
{
    return group >= 0 ? m_values.elementCount(group) : 0;
}

void CParamBridgeAudio::getValueText(int group, int element, int component, CString& out, int style)
{
    CAudioParamConverter* converter = m_info.converter(component);
    if (component < 0 || component >= m_values.elementSize() || !converter) {
        out = CString();
        return;
    }
    const double* found = lookUp(group, element);
    converter->valueToText(out, m_info, component, found ? found[component] : 0.0, &m_values.items(), style);
}

const CDataBlock& CParamBridgeAudio::getDataItem(int group, int element, int component)
{
    if (component < 0 || component >= m_values.elementSize())
        return emptyBlock();
    const double* found = lookUp(group, element);
    // The stored number serves as an index into the data items and is a double, hence the
    // rounding: 2.0 picks item 2.
    return found ? m_values.items().getRaw(roundToInt32(found[component])) : emptyBlock();
}

} // namespace zul
