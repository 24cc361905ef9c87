/*
 * Generates a value list from audio parameters and an interface client, in one of ten modes fixed
 * at init. init picks the mode, initMode notes the required parameter ids and binds the event
 * sources, and createParams then builds the child parameters. The children report back through the
 * register, activate and deactivate callbacks, from which setParamActive works out m_ready; while
 * that is false, collectValues leaves the list empty. Client events, group changes, attribute
 * changes and parameter states all end in the inherited updateValues, which calls collectValues
 * again.
 */
#include "UI/Params/CValueListAudio.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/ParamRounding.h"
#include "UI/Params/CDynList.h"
#include "UI/Params/CUIParam.h"

namespace zul {

namespace {

// The position of a text is the number stored in m_mode and compared with the mode constants, so
// the order here and the constants must change together.
const char* const kModes[] = {"manual",           "audio-groups",      "audio-curgroup", "audio-channels",
                              "audio-ins",        "audio-min-max",     "audio-outs",     "audio-routing-labels",
                              "audio-enum-value", "audio-param-values"};
// Positions count here too: m_routingLabelMode holds one, and initRoutingLabels also compares it
// by range.
const char* const kRoutingLabelModes[] = {"full",
                                          "active-channels",
                                          "active-channel-names",
                                          "active-groups",
                                          "active-groups-with-channels",
                                          "active-group-per-channel"};

struct ParamName {
    const char* name;
    int32_t id;
};
// Turns a child's name into the id under which m_params keeps it. A child whose name has no row
// here is ignored by performRegisterUIParam, so a new parameter needs a row as well as a
// createParam call.
const ParamName kParamNames[] = {
    {"ui-param-grouping", CValueListAudio::kGrouping},
    {"ui-param-group-names", CValueListAudio::kGroupNames},
    {"ui-param-in-channel-names", CValueListAudio::kInChannelNames},
    {"ui-param-in-routing", CValueListAudio::kInRouting},
    {"ui-param-ms-pairs", CValueListAudio::kMsPairs},
    {"ui-param-sidechain", CValueListAudio::kSidechain},
    {"ui-param-channel-mute", CValueListAudio::kChannelMute},
    {"ui-param-value", CValueListAudio::kValue},
    {"ui-param-group-color", CValueListAudio::kGroupColor},
};

// The array size is deduced from the argument, so a table can grow without a separate count. A
// text that matches no entry gives -1, which both callers turn into an init error.
template <size_t N> int32_t indexOf(const char* const (&texts)[N], const CString& text)
{
    for (size_t i = 0; i < N; ++i)
        if (text == texts[i])
            return static_cast<int32_t>(i);
    return -1;
}

int32_t idOfName(const CString& name)
{
    for (const ParamName& entry : kParamNames)
        if (name == entry.name)
            return entry.id;
    return -1;
}

int32_t textStyleOf(const CString& formatId)
{
    if (formatId == "knob-circle")
        return 1;
    return formatId == "automation-string" || formatId == "normal" ? 2 : -1;
}

} // namespace

CValueListAudio::~CValueListAudio() = default;

void CValueListAudio::declareMembers(CClassInfo* info)
{
    CValueList::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CValueListAudio, "routing-label-show-all-groups", attrRoutingLabelShowAllGroups);
    ZUL_ATTR_HANDLER(info, CValueListAudio, "value-count", attrValueCount);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CValueListAudio, "group-change", onGroupChange);
}

CError* CValueListAudio::init()
{
    if (CError* error = CValueList::init())
        return ZUL_ERROR_PASS(error, fullName());
    const CString modeText = getAttrStringCopy(CString("mode"));
    m_mode = indexOf(kModes, modeText);
    if (m_mode < 0)
        return ZUL_ERROR(fullName(), "@zulstr_CValueListAudio_init_InvalidMode Invalid value list mode specified: %1",
                         modeText);
    m_hideReserve = getAttrBool(CString("is-hide-reserve"), false);
    // This has to come before createParams: it fills m_requiredIds, against which setParamActive
    // checks the reports of the children. With the ids still missing, a report could make the list
    // ready too early.
    if (CError* error = initMode())
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(createParams(), fullName());
}

CError* CValueListAudio::initMode()
{
    switch (m_mode) {
    case kCurrentGroup:
        m_requiredIds.add(kGroupNames);
        bindGroupSelector();
        return nullptr;
    case kMinMax: {
        const CString format = getAttrStringCopy(CString("format"));
        // Only this mode reads the range, the text style and the number format; the other modes
        // leave these members as they were.
        m_maxValue = getAttrDouble(CString("max-value"), 0.0);
        m_minValue = getAttrDouble(CString("min-value"), 0.0);
        m_textStyle = textStyleOf(getAttrStringCopy(CString("format-id")));
        // The pattern comes from the description: one floating conversion,
        // or the formatting would read arguments that are not there.
        if (!format.isEmpty() && !CValueFormat::isValueFormat(format))
            return ZUL_ERROR(fullName(),
                             "@zulstr_CValueListAudio_init_InvalidFormat Invalid value format specified: %1", format);
        // The constructor would silently turn a refused text into an empty format, which is why
        // the check above reports the error first. An empty text is allowed and leaves m_format
        // unusable.
        m_format = CValueFormat(format);
        return nullptr;
    }
    case kEnumValue:
    case kParamValues:
        // Both modes read a single parameter, and the list is not ready until that one has
        // registered.
        m_requiredIds.add(kValue);
        return nullptr;
    case kManual:
        return nullptr;
    // The modes left over are groups, channels, inputs, outputs and routing labels, and each of
    // them needs the interface client.
    default:
        return bindClient();
    }
}

CError* CValueListAudio::bindClient()
{
    // The client's events are forwarded under this message name, which CValueList already answers
    // with a rebuild, so no handler of its own is needed here.
    const CString updateValues("update-values");
    m_client.bindPath(this, CString("ui.interface-client"), CString(), nullptr);
    m_client.setReportMissing(true);
    if (m_mode == kGroups) {
        m_requiredIds.add(kGroupNames);
        m_client.listenEvent(CString("update-group-count"), updateValues);
    } else if (m_mode == kChannels) {
        m_client.listenEvent(CString("update-internal-channel-count"), updateValues);
    } else {
        m_client.listenEvent(CString("update-io-channel-counts"), updateValues);
    }
    // A missing client stops init with an error, whereas a missing group selector only leaves the
    // current group at -1.
    if (!m_client.resolve())
        return ZUL_ERROR(fullName(),
                         "@zulstr_CValueListAudio_updateValues_NoInterfaceClient Unable to locate interface client.");
    return m_mode == kRoutingLabels ? initRoutingLabels() : nullptr;
}

CError* CValueListAudio::initRoutingLabels()
{
    // These are the four parameters that createRoutingParams creates unconditionally. The optional
    // ones are left out, since a description without their bridges would otherwise never become
    // ready.
    for (int32_t id : {kInRouting, kGroupNames, kInChannelNames, kGrouping})
        m_requiredIds.add(id);
    const CString modeText = getAttrStringCopy(CString("routing-label-mode"));
    m_routingLabelMode = indexOf(kRoutingLabelModes, modeText);
    if (m_routingLabelMode < 0)
        return ZUL_ERROR(
            fullName(), "@zulstr_CValueListAudio_init_InvalidRoutingLabelMode Invalid routing label mode specified: %1",
            modeText);
    // By the order of kRoutingLabelModes this takes positions 0 to 2 and 5. The two modes between
    // them, "active-groups" and "active-groups-with-channels", do without a selector.
    if (m_routingLabelMode <= kActiveChannelNames || m_routingLabelMode == kActiveGroupPerChannel)
        bindGroupSelector();
    return nullptr;
}

void CValueListAudio::bindGroupSelector()
{
    m_groupSelector.bind(this, CString("group-selector"), CString(), nullptr);
    m_groupSelector.setReportMissing(true);
    // One name serves as both the event heard and the message delivered, and declareMembers ties
    // that message to onGroupChange.
    const CString groupChange("group-change");
    m_groupSelector.listenEvent(groupChange, groupChange);
    // Without a selector no group is known: -1, as before any group.
    const CParamGroupSelector* selector = m_groupSelector.resolve();
    // Read once here so that the first build already knows the group; later changes arrive through
    // onGroupChange.
    m_currentGroup = selector ? selector->currentGroupIndex() : -1;
}

CError* CValueListAudio::createParams()
{
    // Each mode creates only the children it reads. Manual, channel and output lists create none
    // and end in the default case.
    switch (m_mode) {
    case kGroups:
    case kCurrentGroup:
        return createParam("ui-param-group-names", CString("ui.group-names-bridge"), false);
    case kInputs:
        return createParam("ui-param-in-channel-names", CString("ui.in-channel-names-bridge"), false);
    case kMinMax:
    case kEnumValue:
    case kParamValues: {
        const CString bridge = getAttrStringCopy(CString("bridge"));
        // Without a bridge no child is created, and that is not an error. With one, the child is
        // also given the list's group selector.
        return bridge.isEmpty() ? nullptr : createParam("ui-param-value", bridge, true);
    }
    case kRoutingLabels:
        return createRoutingParams();
    default:
        return nullptr;
    }
}

CError* CValueListAudio::createRoutingParams()
{
    const std::pair<const char*, const char*> always[] = {
        {"ui-param-in-channel-names", "ui.in-channel-names-bridge"},
        {"ui-param-group-names", "ui.group-names-bridge"},
        {"ui-param-grouping", "ui.grouping-bridge"},
        {"ui-param-in-routing", "ui.in-routing-bridge"},
    };
    // The first failure ends the creation, and its error goes up to init, which adds this object's
    // name.
    for (const auto& [name, bridge] : always)
        if (CError* error = createParam(name, CString(bridge), false))
            return error;
    const std::pair<const char*, const char*> optional[] = {
        {"ui-param-ms-pairs", "ui.ms-pairs-bridge"},
        {"ui-param-sidechain", "ui.sidechain-bridge"},
        {"ui-param-channel-mute", "ui.sidechain-mute-bridge"},
    };
    for (const auto& [name, bridge] : optional) {
        // An optional parameter is created only when its bridge can be found, so a description
        // without side-chain or pair bridges still initialises.
        if (!findObject(CString(bridge)))
            continue;
        if (CError* error = createParam(name, CString(bridge), false))
            return error;
    }
    return nullptr;
}

CError* CValueListAudio::createParam(const char* name, const CString& bridgePath, bool withSelector)
{
    // The child gets its attributes from this map instead of from a description of its own. Its
    // tag comes from the list's "ui-param-tag", so the description decides which kind of parameter
    // object is built.
    CAttrMap attrs;
    if (CAttrValue* bridge = attrs.findOrInsert("bridge"))
        bridge->setFromCString(bridgePath);
    if (withSelector)
        if (CAttrValue* selector = attrs.findOrInsert("group-selector"))
            selector->setFromCString(getAttrStringCopy(CString("group-selector")));
    CUIParam* param = nullptr;
    const CString tag = getAttrStringCopy(CString("ui-param-tag"));
    return createChild(param, tag, CString(name), true, &attrs, nullptr);
}

CError* CValueListAudio::attrRoutingLabelShowAllGroups(CAttrValue& value)
{
    bool showAll = false;
    if (!value.readBool(showAll))
        showAll = false;
    // Setting the same value again must not cost a rebuild.
    if (showAll == m_showAllGroups)
        return nullptr;
    m_showAllGroups = showAll;
    return ZUL_ERROR_PASS(updateValues(), fullName());
}

CError* CValueListAudio::attrValueCount(CAttrValue& value)
{
    int32_t count = 0;
    // An unreadable count becomes 0 and is then compared like any other value, so it triggers a
    // rebuild only if the count was not 0 before.
    if (!value.readInt(count))
        count = 0;
    if (count == m_valueCount)
        return nullptr;
    m_valueCount = count;
    return ZUL_ERROR_PASS(updateValues(), fullName());
}

CError* CValueListAudio::onGroupChange(CAttrMap& attrs)
{
    CAttrValue* value = attrs.findValue(CString("index"));
    int32_t group = -1;
    // A missing or unreadable index means that no group is known, the same -1 that
    // bindGroupSelector uses.
    if (!value || !value->readInt(group))
        group = -1;
    // A repeated report of the group already stored ends here without a rebuild.
    if (group == m_currentGroup)
        return nullptr;
    m_currentGroup = group;
    return ZUL_ERROR_PASS(updateValues(), fullName());
}

// ---- the children's reports

void CValueListAudio::performRegisterUIParam(CUIParam* param)
{
    const int32_t id = idOfName(param->nameBase());
    if (id < 0)
        return;
    auto* slot = m_params.findOrInsert(id);
    if (!slot)
        return;
    // Stored before the activity is read, because setParamActive finds its slot by comparing this
    // pointer; a report arriving during isActive would otherwise match nothing.
    slot->value.param = param;
    // Reading the activity may report it back through setParamActive; the
    // map's nodes stay in place meanwhile.
    slot->value.active = param->isActive();
}

void CValueListAudio::performActivateUIParam(CUIParam* param)
{
    // The callback returns nothing, so an error from the rebuild cannot be passed on; it is logged
    // and freed here. Deactivation does the same.
    CError::logAndDelete(setParamActive(param, true));
}

void CValueListAudio::performDeactivateUIParam(CUIParam* param)
{
    CError::logAndDelete(setParamActive(param, false));
}

CError* CValueListAudio::updateParamState(CUIParam*, int32_t, int32_t)
{
    // It does not matter which parameter or element changed: the whole list is built again, and
    // updateValues stays silent when the result equals the stored items.
    return ZUL_ERROR_PASS(updateValues(), fullName());
}

CError* CValueListAudio::setParamActive(CUIParam* param, bool active)
{
    // As long as one required id has not registered, the list is held not ready and the report
    // ends here without a rebuild.
    for (int32_t id : m_requiredIds) {
        if (!m_params.contains(id)) {
            m_ready = false;
            return nullptr;
        }
    }
    // Covers every registered parameter and not just the required ones, so an optional side-chain
    // parameter that exists but is inactive also keeps the list empty.
    auto allActive = [this] {
        for (auto slot = m_params.begin(); slot; ++slot)
            if (!slot.value().active)
                return false;
        return true;
    };
    // Taken before the flag is changed, so that only a flip leads to a rebuild. With A active and
    // B inactive, activating B fills the list and deactivating A then empties it; deactivating B
    // after that changes nothing.
    const bool wasReady = allActive();
    for (auto slot = m_params.begin(); slot; ++slot)
        if (slot.value().param == param)
            slot.value().active = active;
    m_ready = allActive();
    if (m_ready == wasReady)
        return nullptr;
    return ZUL_ERROR_PASS(updateValues(), fullName());
}

CError* CValueListAudio::collectValues(CStringList& items)
{
    if (!m_ready) {
        // updateValues has already put the empty entry and the manual items in front; they are
        // dropped too, so a list that is not ready has no items at all.
        items.clear();
        return nullptr;
    }
    switch (m_mode) {
    case kManual:
        // The base version adds the paragraph texts, unless they already stand in front as manual
        // items.
        return CValueList::collectValues(items);
    case kGroups:
        collectGroups(items);
        break;
    case kCurrentGroup:
        collectCurrentGroup(items);
        break;
    case kChannels:
        collectChannels(items);
        break;
    case kInputs:
        collectInputs(items);
        break;
    case kMinMax:
        collectMinMax(items);
        break;
    case kOutputs:
        collectOutputs(items);
        break;
    case kRoutingLabels:
        // The only generator here that can fail, so its error is passed on instead of falling
        // through to the common return.
        return ZUL_ERROR_PASS(buildRoutingLabels(items), fullName());
    case kEnumValue:
        collectEnumValues(items);
        break;
    // Only the parameter-value mode is left here, since init refuses a mode text outside kModes.
    default:
        collectParamValues(items);
        break;
    }
    return nullptr;
}

// ---- reading the children

CUIParam* CValueListAudio::paramOf(int32_t id)
{
    auto* slot = m_params.findOrInsert(id);
    return slot ? slot->value.param : nullptr;
}

bool CValueListAudio::isUsable(int32_t id) const
{
    // Looks up without inserting, so asking about an id adds no slot to m_params. An inactive
    // parameter does not count as usable even though its pointer is known.
    const auto* slot = m_params.find(id);
    return slot && slot->value.active && slot->value.param;
}

CString CValueListAudio::textOf(int32_t id, int32_t element, int32_t style)
{
    CString text;
    // Without a parameter the text stays empty, which textOrUnknown then shows as "?".
    if (CUIParam* param = paramOf(id))
        param->getValueText(element, text, style, -1);
    return text;
}

CString CValueListAudio::textOrUnknown(int32_t id, int32_t element)
{
    // Group and input names are typed by users and come with presets: they
    // are shown as written, never read as markup.
    const CString text = textOf(id, element);
    return text.isEmpty() ? CString("?") : plainItemText(text);
}

double CValueListAudio::valueOf(int32_t id, int32_t element, int32_t group)
{
    CUIParam* param = paramOf(id);
    // Only the first value of what getValue returns is used; a missing parameter reads as 0.0, and
    // roundedOf inherits that.
    return param ? param->getValue(element, group)[0] : 0.0;
}

int32_t CValueListAudio::roundedOf(int32_t id, int32_t element)
{
    return roundToInt32(valueOf(id, element));
}

int32_t CValueListAudio::countOf(int32_t id)
{
    CUIParam* param = paramOf(id);
    // A missing parameter has no elements, so a loop bounded by this count does nothing.
    return param ? param->getElementCount(-1) : 0;
}

} // namespace zul
