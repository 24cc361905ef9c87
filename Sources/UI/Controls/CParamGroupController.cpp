/*
 * Runs the group commands of a set of parameter bridges as single undo steps. At child
 * initialisation it resolves the client and the selector, takes the selector's current group, then
 * gathers bridges from its children. After that the selector's event keeps the current group up to
 * date, and the copy and reset messages check the groups against the client, open a transaction,
 * pass its id to each bridge and commit it.
 */
#include "UI/Controls/CParamGroupController.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/Params/CParamBridge.h"

namespace zul {

namespace {

// The group a copy request names: the number after the last ';' (or the
// whole text) minus one; -1 when it names none.
int32_t targetOf(const CAttrMap& attrs)
{
    CAttrValue* value = attrs.findValue(CString("text"));
    const CString* text = value ? value->readString() : nullptr;
    if (!text)
        return -1;
    // For "Lead;3" the ';' is at 4, the rest is "3" and the result is index 2. A number 0 gives
    // -1, which the range check of the copy command refuses.
    const int at = lastOccurrence(*text, CString(";"));
    bool parsed = false;
    const int number = text->mid(at + 1).toInt(0, &parsed);
    return parsed ? number - 1 : -1;
}

} // namespace

CParamGroupController::~CParamGroupController() = default;

void CParamGroupController::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CParamGroupController, "group-change", onGroupChange);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CParamGroupController, "copy-group", onCopyGroup);
    ZUL_MESSAGE_HANDLER(info, CParamGroupController, "reset-group", onResetGroup);
}

CError* CParamGroupController::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = bindTargets())
        return error;
    // bindTargets succeeded, so the selector is resolved and needs no null check. The event only
    // tells of later changes, so the starting group is read here.
    m_currentGroup = m_groupSelector.lastTarget()->currentGroupIndex();
    m_undoDisabled = getAttrBool(CString("is-undo-disabled"), false);
    collectBridges();
    return nullptr;
}

CError* CParamGroupController::bindTargets()
{
    m_client.bind(this, CString("interface-client"), CString(), nullptr);
    m_client.setReportMissing(true);
    const CString groupChange("group-change");
    m_groupSelector.bind(this, CString("group-selector"), CString(), nullptr);
    m_groupSelector.setReportMissing(true);
    // The selector's event comes back as this object's own "group-change" message, which
    // declareMembers routes to onGroupChange.
    m_groupSelector.listenEvent(groupChange, groupChange);
    // Without them every command would reach through a null pointer.
    if (!m_groupSelector.resolve())
        return ZUL_ERROR(fullName(), "@zulstr_CParamGroupController_initChilds_NoGroupSelector Unable to locate "
                                     "group selector.");
    if (!m_client.resolve())
        return ZUL_ERROR(fullName(), "@zulstr_CParamGroupController_initChilds_NoInterfaceClient Unable to locate "
                                     "interface client.");
    return nullptr;
}

void CParamGroupController::collectBridges()
{
    for (int i = 0; i < childCount(); ++i)
        collectFrom(*childAt(i));
}

void CParamGroupController::collectFrom(CObject& child)
{
    // A "bridge" path is looked up from the child and wins over "object", even when it leads to no
    // bridge; an "object" path is looked up from this controller.
    const CString bridgePath = child.getAttrStringCopy(CString("bridge"));
    if (!bridgePath.isEmpty()) {
        if (auto* bridge = dynamic_cast<CParamBridge*>(child.findObject(bridgePath)))
            m_bridges.add(bridge);
        return;
    }
    const CString objectPath = child.getAttrStringCopy(CString("object"));
    if (objectPath.isEmpty())
        return;
    // A controller later in the tree has no bridges yet and gives none.
    if (auto* other = dynamic_cast<CParamGroupController*>(findObject(objectPath)))
        for (CParamBridge* bridge : other->bridges())
            m_bridges.add(bridge);
}

CError* CParamGroupController::onGroupChange(CAttrMap& attrs)
{
    // Stored unchecked: the selector's index may lie outside the client's groups, so each command
    // tests it before use.
    m_currentGroup = attrs.intAt("index");
    return nullptr;
}

bool CParamGroupController::isGroupOfClient(int32_t group, const CAudioInterfaceClient& client) const
{
    return group >= 0 && group < client.groupCount();
}

CError* CParamGroupController::onCopyGroup(CAttrMap& attrs)
{
    const int32_t target = targetOf(attrs);
    CAudioInterfaceClient* client = m_client.resolve();
    // All checks come before beginCommand, so a refused request, such as copying a group onto
    // itself, opens no transaction and leaves no empty undo step.
    if (!client || target == m_currentGroup || !isGroupOfClient(target, *client) ||
        !isGroupOfClient(m_currentGroup, *client))
        return nullptr;
    const int32_t transactionId = beginCommand(*client, copyText(*client, target));
    for (CParamBridge* bridge : m_bridges)
        bridge->copyGroup(m_currentGroup, target, transactionId);
    endCommand(*client, transactionId);
    return nullptr;
}

CError* CParamGroupController::onResetGroup()
{
    CAudioInterfaceClient* client = m_client.resolve();
    if (!client || !isGroupOfClient(m_currentGroup, *client))
        return nullptr;
    const int32_t transactionId = beginCommand(*client, resetText(*client));
    // The bridges share one transaction id, so their changes are undone together.
    for (CParamBridge* bridge : m_bridges)
        bridge->reset(m_currentGroup, -1, transactionId, false, false);
    endCommand(*client, transactionId);
    return nullptr;
}

int32_t CParamGroupController::beginCommand(CAudioInterfaceClient& client, const CString& undoText)
{
    return m_undoDisabled ? -1 : client.beginTransaction(undoText, false, -1);
}

void CParamGroupController::endCommand(CAudioInterfaceClient& client, int32_t transactionId)
{
    // The id is -1 when undo is disabled; then nothing was opened and there is nothing to commit.
    if (transactionId != -1)
        client.commitTransaction(transactionId, CString());
}

CString CParamGroupController::copyText(const CAudioInterfaceClient& client, int32_t target)
{
    // beginCommand ignores the text when undo is disabled, so the names are not looked up.
    if (m_undoDisabled)
        return CString();
    CString name;
    CString text("Group ");
    // The one name buffer serves both lookups, so the first name must be appended before the
    // second call overwrites it. Groups "A" and "B" with title "Osc" give "Group A to B copy
    // (Osc)".
    text.append(client.getGroupName(name, m_currentGroup));
    text.append(" to ");
    text.append(client.getGroupName(name, target));
    text.append(" copy");
    const CString title = getAttrStringCopy(CString("title"));
    if (!title.isEmpty())
        text.append(" (").append(title).append(")");
    return text;
}

CString CParamGroupController::resetText(const CAudioInterfaceClient& client)
{
    if (m_undoDisabled)
        return CString();
    CString name;
    client.getGroupName(name, m_currentGroup);
    const CString title = getAttrStringCopy(CString("title"));
    // Group "A" gives "Group A reset" without a title and "Osc (A) reset" with title "Osc".
    if (title.isEmpty())
        return CString("Group ").append(name).append(" reset");
    return CString(title).append(" (").append(name).append(") reset");
}

} // namespace zul
