#include "UI/Views/StateSwitch/CStateSwitch.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CStringList.h"
#include "UI/Params/CUIParam.h"

#include <cmath>

namespace zul {

namespace {

const CString kDeferredApplication("apply-deferred-states");

} // namespace

// The targets and the parameters belong to the tree; only the lists go.
CStateSwitch::~CStateSwitch() = default;

void CStateSwitch::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_HANDLER(info, CStateSwitch, "apply-deferred-states", onApplyDeferredStates);
}

// ---- building

CError* CStateSwitch::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = readTargets())
        return ZUL_ERROR_PASS(error, fullName());
    m_defaultBridge = getAttrStringCopy(CString("bridge"));
    if (CError* error = readStateData(this))
        return ZUL_ERROR_PASS(error, fullName());
    m_statesRead = true;
    return ZUL_ERROR_PASS(applyStates(true), fullName());
}

CError* CStateSwitch::readTargets()
{
    CStringList paths;
    getAttrStringCopy(CString("target")).split(paths, ' ', true);
    for (const CString* path : paths) {
        CObject* target = nullptr;
        if (CError* error = findObjectChecked(target, *path))
            return ZUL_ERROR_PASS(error, fullName());
        m_targets.add(target);
        m_targetRoots.add(target->root());
        m_targetNames.add(target->fullName());
    }
    return nullptr;
}

CError* CStateSwitch::readStateData(CObject* object)
{
    if (object->tag() == "ui:state-data") {
        if (CError* error = storeStateData(object))
            return ZUL_ERROR_PASS(error, fullName());
    }
    for (int i = 0; i < object->childCount(); ++i) {
        if (CError* error = readStateData(object->childAt(i)))
            return error;
    }
    return nullptr;
}

CError* CStateSwitch::storeStateData(CObject* object)
{
    CAttrMap copy(object->attrs());
    auto take = [&copy](const char* name) {
        CString text;
        if (auto* node = copy.find(CString(name))) {
            if (const CString* value = node->value.readString())
                text = *value;
            copy.erase(node);
        }
        return text;
    };
    take("name");
    take("full-name");
    const CString condition = take("if");
    const CString stateTag = take("state-tag");
    const CString target = take("state-target");
    CStateEntry* entry = &m_defaultEntry;
    if (!condition.isEmpty()) {
        entry = m_entries.add(new CStateEntry);
        if (!entry)
            return ZUL_ERROR(fullName(), "@zulstr_CStateSwitch_readStateData_NoMemory Out of memory.");
        if (CError* error = buildExpression(condition, *entry))
            return ZUL_ERROR_PASS(error, fullName());
    }
    if (!stateTag.isEmpty())
        entry->stateTag = stateTag;
    auto* set = entry->attributeSets.findOrInsert(target);
    for (auto attr = copy.begin(); set && attr; attr.next())
        set->value.findOrInsert(attr.key())->assign(attr.value());
    return nullptr;
}

// ---- evaluation

bool CStateSwitch::roundedValue(double value, int32_t& out)
{
    if (std::isnan(value))
        return false;
    double rounded = value >= 0 ? std::floor(value + 0.5) : -std::floor(0.5 - value);
    rounded = std::fmin(std::fmax(rounded, double(INT32_MIN)), double(INT32_MAX));
    out = int32_t(rounded);
    return true;
}

bool CStateSwitch::checkCondition(const CCondition& condition)
{
    CUIParam* param = uiParam(condition.bridge);
    if (!param) {
        CString line("No UIParam for ");
        line.append(condition.bridge);
        if (!fullName().isEmpty())
            line.append(" // ").append(fullName());
        writeLogLine(line);
        return true;
    }
    int32_t value = 0;
    bool listed = false;
    if (roundedValue(param->getValue(condition.elementOffset, -1)[0], value))
        listed = condition.values.indexOf(value) >= 0;
    return listed != condition.negate;
}

bool CStateSwitch::checkExpression(const CStateEntry& entry)
{
    for (const CCondGroup* group : entry.groups) {
        bool holds = true;
        for (int i = 0; holds && i < group->conditions.count(); ++i)
            holds = checkCondition(*group->conditions[i]);
        if (holds)
            return true;
    }
    return false;
}

// ---- application

CError* CStateSwitch::updateParamState(CUIParam*, int32_t, int32_t)
{
    m_inNotification = true;
    CError* error = applyStates(false);
    m_inNotification = false;
    return ZUL_ERROR_PASS(error, fullName());
}

CError* CStateSwitch::onApplyDeferredStates()
{
    m_deferredPending = false;
    return ZUL_ERROR_PASS(applyStates(true), fullName());
}

// The chosen entries are applied together: the targets are rebuilt at most
// once, from the last state tag among them, before any attribute is set, so
// that paths into a rebuilt target reach the new objects. Inside a
// parameter's notification the rebuild would destroy objects that the
// caller's stack may still use (the parameter's owner, hovered or dragged
// views, the switch itself), so the whole application then waits for the
// event bridge.
CError* CStateSwitch::applyStates(bool force)
{
    if (!force && !m_statesRead)
        return nullptr;
    CArray<CStateEntry*> chosen;
    for (CStateEntry* entry : m_entries) {
        if (checkExpression(*entry))
            chosen.add(entry);
    }
    if (chosen.isEmpty())
        chosen.add(&m_defaultEntry);
    CString tag;
    for (CStateEntry* entry : chosen) {
        if (!entry->stateTag.isEmpty())
            tag = entry->stateTag;
    }
    if (!tag.isEmpty() && tag != m_currentStateTag) {
        if (m_inNotification && deferApplication())
            return nullptr;
        if (CError* error = setStateTag(tag))
            return ZUL_ERROR_PASS(error, fullName());
    }
    for (CStateEntry* entry : chosen) {
        if (CError* error = applyAttributeSets(*entry))
            return ZUL_ERROR_PASS(error, fullName());
    }
    return nullptr;
}

// A tree without an event bridge has nothing to wait on and applies at once.
bool CStateSwitch::deferApplication()
{
    if (m_deferredPending)
        return true;
    uint32_t thread = 0;
    CObjectEventBridge* bridge = nullptr;
    if (!findEventBridge(thread, bridge))
        return false;
    m_deferredPending = true;
    CAttrMap attrs;
    runEventBridged(fullName(), kDeferredApplication, attrs);
    return true;
}

CError* CStateSwitch::applyStateEntry(CStateEntry& entry)
{
    if (!entry.stateTag.isEmpty()) {
        if (CError* error = setStateTag(entry.stateTag))
            return ZUL_ERROR_PASS(error, fullName());
    }
    return ZUL_ERROR_PASS(applyAttributeSets(entry), fullName());
}

CError* CStateSwitch::applyAttributeSets(CStateEntry& entry)
{
    for (auto set = entry.attributeSets.begin(); set; set.next()) {
        CStringList paths;
        set.key().split(paths, ' ', true);
        for (const CString* path : paths) {
            CObject* target = nullptr;
            if (CError* error = findObjectChecked(target, *path))
                return ZUL_ERROR_PASS(error, fullName());
            if (CError* error = target->setAttrs(set.value(), true))
                return ZUL_ERROR_PASS(error, fullName());
        }
    }
    return nullptr;
}

// ---- rebuilding the targets

// Every template is looked up before any target goes, so that a missing one
// leaves the old targets in place; a target holding the switch would destroy
// the switch while it rebuilds, and is refused. Each target is found again
// by its full name, here and before it goes: targets that nest, in this
// switch or another one, are replaced by the rebuild of the outer one.
CError* CStateSwitch::setStateTag(const CString& tag)
{
    if (tag == m_currentStateTag)
        return nullptr;
    for (int slot = 0; slot < m_targets.count(); ++slot)
        m_targets[slot] = findTarget(slot);
    for (CObject* target : m_targets) {
        if (!target || !target->parent())
            continue;
        if (isSelfOrDescendantOf(target->fullName()))
            return ZUL_ERROR(fullName(),
                             "@zulstr_CStateSwitch_setStateTag_OwnTarget Target '%1' holds the state switch.",
                             target->fullName());
        if (!target->parent()->hasTemplate(tag))
            return ZUL_ERROR(fullName(),
                             "@zulstr_CObject_createChild_NoTemplate Run-time template '%1' does not exist.", tag);
    }
    for (int slot = 0; slot < m_targets.count(); ++slot) {
        if (CError* error = rebuildTarget(slot, tag))
            return ZUL_ERROR_PASS(error, fullName());
    }
    m_currentStateTag = tag;
    return nullptr;
}

CObject* CStateSwitch::findTarget(int slot) const
{
    CObject* root = m_targetRoots[slot];
    return root ? root->findObject(*m_targetNames[slot]) : nullptr;
}

CError* CStateSwitch::rebuildTarget(int slot, const CString& tag)
{
    CObject* target = findTarget(slot);
    m_targets[slot] = target;
    if (!target || !target->parent())
        return nullptr;
    CObject* parent = target->parent();
    const CString name = target->getAttrStringCopy(CString("name"));
    target->destroyTree();
    m_targets[slot] = nullptr;
    CObject* rebuilt = nullptr;
    if (CError* error = parent->addChild(rebuilt, tag, name, true))
        return ZUL_ERROR_PASS(error, fullName());
    if (!rebuilt)
        return ZUL_ERROR(fullName(),
                         "@zulstr_CObject_createChild_InvalidObjectClass Object of invalid class created (child tag "
                         "'%1', child name '%2').",
                         tag, name);
    m_targets[slot] = rebuilt;
    CError* error = rebuilt->init();
    if (!error)
        error = rebuilt->createChilds();
    if (!error)
        error = rebuilt->initChilds();
    return ZUL_ERROR_PASS(error, fullName());
}

} // namespace zul
