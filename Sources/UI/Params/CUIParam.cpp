/*
 * Connects a control, its parent and handler, to a value source: either a shared attribute or one
 * element range of a parameter bridge. Events about values, groups or attributes update the state
 * here and reach the handler through notifyHandler, or are collected in m_heldIndices while
 * updates are held. Activity is worked out on demand by isActive, which also tells the handler
 * when it flips. Nested edits are counted in m_changeDepth, and the bridge's change is opened only
 * when beginPendingChange announces a write, then committed by the outermost endChange.
 */
#include "UI/Params/CUIParam.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CSharedAttribute.h"
#include "UI/Params/CParamBridge.h"
#include "UI/Params/CParamGroupSource.h"
#include "UI/Params/CUIParamUpdateHandler.h"

namespace zul {

namespace {

const CString kParamChange("param-change");
const CString kGroupChange("group-change");
// The event attributes, made once: every change of a bridge reaches each of
// its parameters.
const CString kGroup("group");
const CString kElementOffset("element-offset");
const CString kElementCount("element-count");
const CString kIsReplacing("is-replacing");
const CString kIndex("index");

// A failed read returns defaultValue itself, so whatever the read may have left in value does not
// matter.
int32_t readInt(CAttrMap& attrs, const CString& name, int32_t defaultValue)
{
    int32_t value = defaultValue;
    CAttrValue* slot = attrs.findValue(name);
    if (!slot || !slot->readInt(value))
        return defaultValue;
    return value;
}

bool readBool(CAttrMap& attrs, const CString& name)
{
    bool value = false;
    CAttrValue* slot = attrs.findValue(name);
    return slot && slot->readBool(value) && value;
}

} // namespace

void CUIParam::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CUIParam, "bridge", attrBridge);
    ZUL_ATTR_HANDLER(info, CUIParam, "element", attrElement);
    ZUL_ATTR_HANDLER(info, CUIParam, "shared-attribute-value", attrSharedAttributeValue);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CUIParam, "group-change", onGroupChange);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CUIParam, "param-change", onParamChange);
}

// ---- life cycle

CError* CUIParam::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_ignoreGroupIndex = getAttrBool(CString("is-ignore-group-index"), false);
    m_simpleMode = getAttrBool(CString("is-simple-attr"), false);
    m_handler = dynamic_cast<CUIParamUpdateHandler*>(parent());
    if (!m_handler)
        return ZUL_ERROR(fullName(), "@zulstr_CUIParam_init_InvalidParent Parent object does not support ui-param.");
    // A shared attribute takes precedence: when one is bound, the bridge, element and group
    // selector are not looked up and m_bridge stays null.
    CError* error = bindSharedAttribute();
    if (!error && !m_sharedAttribute)
        error = bindBridgeAndGroup();
    if (error)
        return ZUL_ERROR_PASS(error, fullName());
    // The handler must know the parameter before it is told of its activity.
    if (CError* registered = m_handler->registerUIParam(this))
        return ZUL_ERROR_PASS(registered, fullName());
    CError* reported = nullptr;
    // With neither a bridge nor a shared attribute, no activity is reported at all.
    if (m_bridge) {
        m_active = m_bridge->isActive();
        reported = m_active ? m_handler->activateUIParam(this) : m_handler->deactivateUIParam(this);
    } else if (m_sharedAttribute) {
        reported = m_handler->activateUIParam(this);
    }
    return ZUL_ERROR_PASS(reported, fullName());
}

// Having no path is not an error and leaves the bridge to be tried. A path that leads to no shared
// attribute fails init.
CError* CUIParam::bindSharedAttribute()
{
    const CString path = getAttrStringCopy(CString("shared-attribute"));
    if (path.isEmpty())
        return nullptr;
    m_sharedAttribute = dynamic_cast<CSharedAttribute*>(findObject(path));
    if (!m_sharedAttribute)
        return ZUL_ERROR(fullName(), "@zulstr_CUIParam_init_NoSharedAttribute Invalid parameter shared attribute '%1'.",
                         path);
    m_active = true;
    return nullptr;
}

CError* CUIParam::bindBridgeAndGroup()
{
    if (CError* error = findObjectByAttr(m_bridge, CString("bridge"), false))
        return ZUL_ERROR_PASS(error, fullName());
    m_baseElement = getAttrInt(CString("element"), 0);
    m_active = m_bridge != nullptr;
    CParamGroupSource* selector = nullptr;
    if (CError* error = findObjectByAttr(selector, CString("group-selector"), false))
        return ZUL_ERROR_PASS(error, fullName());
    m_currentGroup = 0;
    if (selector) {
        m_groupSelector = selector;
        // The selector announces only changes, so the group it has now must be read once here.
        // Later ones arrive in onGroupChange.
        m_currentGroup = selector->currentGroupIndex();
        // CParamGroupSource has no object name to listen to. A source that is not also a CObject
        // supplies the starting group alone.
        if (auto* object = dynamic_cast<CObject*>(selector))
            listenObject(object->fullName(), kGroupChange, kGroupChange);
    }
    return nullptr;
}

CError* CUIParam::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    // Listening starts before the full update, so a change cannot fall between the two. The ready
    // event comes last, after the handler has been given the first values.
    listenToBridge();
    if (CError* error = notifyHandler(0, 0))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(sendEvent(CString("ui-param-ready"), false), fullName());
}

void CUIParam::listenToBridge()
{
    if (m_bridge)
        listenObject(m_bridge->fullName(), kParamChange, kParamChange);
}

// The pair 0, 0 is how this class asks for a complete refresh; a positive count names a run of
// elements.
CError* CUIParam::notifyHandler(int32_t first, int32_t count)
{
    return m_handler ? m_handler->handleUIParam(this, first, count) : nullptr;
}

// ---- activity

bool CUIParam::isActive()
{
    // A shared attribute is active by itself. A bridge must be active too, and a negative base
    // element switches the parameter off whatever the bridge says.
    const bool active = isAttributeBound() || (m_bridge != nullptr && m_baseElement >= 0 && m_bridge->isActive());
    if (active != m_active) {
        // Stored before the report, so a handler that calls isActive in turn sees the new state
        // and does not set off a second report.
        m_active = active;
        reportActivity(active);
    }
    return m_active;
}

void CUIParam::reportActivity(bool active)
{
    if (!m_handler)
        return;
    CError* error = active ? m_handler->activateUIParam(this) : m_handler->deactivateUIParam(this);
    // isActive returns a bool and cannot pass an error on, so it is logged and freed here.
    CError::logAndDelete(ZUL_ERROR_PASS(error, fullName()));
}

CParamBridge* CUIParam::activeBridge()
{
    return isActive() ? m_bridge : nullptr;
}

// ---- handlers

CError* CUIParam::attrBridge(CAttrValue&)
{
    // Before this state init reads the attribute itself and initChilds starts listening, so there
    // is nothing to switch yet.
    if (state() < kChildsInitialized)
        return nullptr;
    // This needs the old bridge's name and so must come before the lookup overwrites m_bridge.
    if (m_bridge)
        unlistenObject(m_bridge->fullName(), kParamChange);
    CError* lookup = findObjectByAttr(m_bridge, CString("bridge"), false);
    if (lookup) {
        // Whatever the path named, the old bridge is no longer followed:
        // reading or writing through it would show values that never update.
        m_bridge = nullptr;
    }
    m_active = m_bridge && m_bridge->isActive();
    CError* reported = m_active ? m_handler->activateUIParam(this) : m_handler->deactivateUIParam(this);
    if (!reported)
        reported = notifyHandler(0, 0);
    if (lookup) {
        // Only one error can be returned. The failed lookup is the cause, so the handler's own
        // error is logged and freed instead.
        CError::logAndDelete(reported);
        return ZUL_ERROR_PASS(lookup, fullName());
    }
    if (reported)
        return ZUL_ERROR_PASS(reported, fullName());
    listenToBridge();
    return nullptr;
}

CError* CUIParam::attrElement(CAttrValue& value)
{
    int32_t element = 0;
    if (!value.readInt(element))
        element = 0;
    if (element == m_baseElement)
        return nullptr;
    // The new element is in place before the refresh, as the handler reads values through it.
    m_baseElement = element;
    return ZUL_ERROR_PASS(notifyHandler(0, 0), fullName());
}

CError* CUIParam::attrSharedAttributeValue(CAttrValue& value)
{
    const CString* text = value.readString();
    // A value that is not a string counts as empty text.
    m_valueText = text ? *text : CString();
    CError* error = nullptr;
    holdOrNotifyAll(error);
    return ZUL_ERROR_PASS(error, fullName());
}

void CUIParam::holdOrNotifyAll(CError*& error)
{
    // Key -1 cannot be an element and marks that everything must be refreshed. It outweighs single
    // indices in unholdUpdates.
    if (m_held)
        m_heldIndices.set(-1, 1);
    else
        error = notifyHandler(0, 0);
}

CError* CUIParam::onParamChange(CAttrMap& attrs)
{
    const int32_t group = readInt(attrs, kGroup, 0);
    if (group != m_currentGroup && !m_ignoreGroupIndex)
        return nullptr;
    // Called for its side effect: if the activity has flipped, the handler learns of it before it
    // gets the values.
    isActive();
    const int32_t first = readInt(attrs, kElementOffset, 0);
    // Replacing can alter the number of elements, so the count is passed as 0, as in a full
    // refresh, instead of naming a run.
    const int32_t count = readBool(attrs, kIsReplacing) ? 0 : readInt(attrs, kElementCount, 0);
    if (!m_held)
        return ZUL_ERROR_PASS(notifyHandler(first, count), fullName());
    for (int32_t i = 0; i < count; ++i)
        m_heldIndices.set(first + i, 1);
    return nullptr;
}

CError* CUIParam::onGroupChange(CAttrMap& attrs)
{
    // A message without an index means -1, no group.
    const int32_t group = readInt(attrs, kIndex, -1);
    if (group == m_currentGroup)
        return nullptr;
    m_currentGroup = group;
    isActive();
    CError* error = nullptr;
    holdOrNotifyAll(error);
    return ZUL_ERROR_PASS(error, fullName());
}

// ---- change levels

void CUIParam::beginChange(bool mergeable, int32_t mergeKey, const CArray<int>* groups)
{
    // Only the outermost level decides merging and group names; inner levels just add to the
    // depth. Nothing is opened on the bridge yet, so a gesture that writes nothing makes no undo
    // step.
    if (m_changeDepth == 0) {
        m_beginPending = true;
        m_mergeable = mergeable;
        m_mergeKey = mergeKey;
        m_undoGroups.clear();
        if (groups)
            m_undoGroups = *groups;
    }
    ++m_changeDepth;
}

// Must run before the write it announces, so that the write falls inside the change. Later writes
// of the same gesture find nothing pending and join the change already open.
void CUIParam::beginPendingChange(int32_t writtenGroup)
{
    if (!m_beginPending)
        return;
    // The change is named after the group the write goes to, which a
    // control may choose apart from the current one.
    if (m_bridge && isActive()) {
        m_bridge->beginChange(writtenGroup, m_mergeable, m_mergeKey, &m_undoGroups);
        m_changeOpen = true;
    }
    // Cleared even when the bridge was inactive, so a gesture makes one attempt to open a change.
    clearPendingChange();
    m_undoGroups.clear();
}

void CUIParam::clearPendingChange()
{
    m_beginPending = false;
    m_mergeable = false;
    m_mergeKey = -1;
}

void CUIParam::endChange()
{
    if (m_changeDepth <= 0) {
        // One end too many would leave the depth below zero, and no later
        // gesture of this parameter would ever reach its outermost end.
        writeLogLine(CString("UI parameter '").append(fullName()).append("': endChange without beginChange ignored."));
        m_changeDepth = 0;
        return;
    }
    // Inner ends only count down: after two begins, the first end leaves depth 1 and the second
    // goes on to commit.
    if (--m_changeDepth != 0)
        return;
    if (!m_bridge || !isActive())
        return;
    // Set only if a write really opened a change; otherwise there is nothing to commit.
    if (m_changeOpen) {
        m_bridge->commitChange();
        m_changeOpen = false;
        clearPendingChange();
    }
}

// ---- held notifications

CError* CUIParam::unholdUpdates()
{
    if (!m_held)
        return nullptr;
    // Cleared first, so changes that arrive while the handler is being notified go straight
    // through.
    m_held = false;
    if (m_heldIndices.contains(-1)) {
        if (CError* error = notifyHandler(0, 0))
            return ZUL_ERROR_PASS(error, fullName());
    } else if (CError* error = unholdRuns()) {
        return ZUL_ERROR_PASS(error, fullName());
    }
    m_heldIndices.clear();
    return nullptr;
}

// Joins neighbouring indices to spare the handler calls: 3, 4, 5 and 9 become a run of 3 from 3
// and a run of 1 from 9. This relies on the map yielding its keys in ascending order.
CError* CUIParam::unholdRuns()
{
    auto it = m_heldIndices.begin();
    while (it != m_heldIndices.end()) {
        const int32_t first = it.key();
        int32_t length = 1;
        for (++it; it != m_heldIndices.end() && it.key() == first + length; ++it)
            ++length;
        if (CError* error = notifyHandler(first, length))
            return error;
    }
    return nullptr;
}

} // namespace zul
