/*
 * Bundles the writes of several parameters into one client transaction and names it after what
 * changed. addParam attaches a parameter's bridge to the open transaction; a commit then gathers
 * the changed names from the bridges, builds the description and commits or cancels. Each ending
 * except close detaches the bridges and opens the next transaction, so parameters must be added
 * again for every gesture. Without a client the transaction id stays -1 and nothing is committed.
 */
#include "UI/Params/CUIParamUndoGroup.h"

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Audio/Params/CAudioParamInfo.h"
#include "UI/Params/CParamBridge.h"
#include "UI/Params/CUIParam.h"

namespace zul {

namespace {

bool listHolds(const CStringList& list, const CString& name)
{
    for (int i = 0; i < list.count(); ++i)
        if (*list[i] == name)
            return true;
    return false;
}

} // namespace

// The parameters may be gone by now (children of the owner go first): only
// the transaction is ended.
CUIParamUndoGroup::~CUIParamUndoGroup()
{
    if (!m_client)
        return;
    if (m_transaction != -1)
        m_client->cancelTransaction(m_transaction);
    m_client->removeClientReference(&m_client);
}

int32_t CUIParamUndoGroup::init(CAudioInterfaceClient* client)
{
    // The client holds the address of m_client, so the old client has to drop it before the field
    // is given another value.
    if (m_client)
        m_client->removeClientReference(&m_client);
    m_client = client;
    if (m_client)
        m_client->addClientReference(&m_client);
    m_transaction = m_client ? m_client->beginTransaction(CString(), false, -1) : -1;
    return m_transaction;
}

void CUIParamUndoGroup::addParam(CUIParam* param)
{
    CParamBridge* bridge = param ? param->bridge() : nullptr;
    // Parameters without a bridge have nothing to attach, and one already added must not pass
    // again: forgetWrittenGroups below would drop the groups it has written so far.
    if (!bridge || m_params.indexOf(param) >= 0)
        return;
    m_params.add(param);
    // One parameter that spans several groups is enough to make the description list group names.
    if (!bridge->isSingleGroup())
        m_allSingleGroup = false;
    // The groups the gesture writes name the step, whatever the current one.
    param->forgetWrittenGroups();
    bridge->attachTransaction(m_transaction);
}

void CUIParamUndoGroup::collectChanges(int index)
{
    CUIParam* param = m_params[index];
    CParamBridge* bridge = param->bridge();
    // Writing alone does not count: a bridge that reports no change adds no name, and a gesture
    // made up of such bridges is cancelled.
    if (!bridge || !bridge->isChanged())
        return;
    CArray<int32_t> groups;
    for (auto it = param->writtenGroups().begin(); it != param->writtenGroups().end(); ++it)
        groups.add(it.key());
    // A parameter that wrote nothing names its current group only when no
    // other one of the gesture wrote through the same bridge: the change
    // then came by another way (a reset, a copy).
    if (groups.isEmpty() && bridgeWrittenByAnother(index))
        return;
    if (groups.isEmpty())
        groups.add(param->currentGroup());
    const CString& name = bridge->getParamInfo().visualName;
    for (int32_t group : groups) {
        CString groupName;
        m_client->getGroupName(groupName, group);
        // The key is the display name, so two groups of the same name share an entry. A parameter
        // name is added once per entry, which lets buildDescription take a count of 1 as one
        // distinct name.
        auto* node = m_changedNames.findOrInsert(groupName);
        if (node && !listHolds(node->value, name))
            node->value.add(name);
    }
}

bool CUIParamUndoGroup::bridgeWrittenByAnother(int index) const
{
    CParamBridge* bridge = m_params[index]->bridge();
    for (int i = 0; i < m_params.count(); ++i)
        if (i != index && m_params[i]->bridge() == bridge && !m_params[i]->writtenGroups().isEmpty())
            return true;
    return false;
}

CString CUIParamUndoGroup::buildDescription(const CString& text) const
{
    auto first = m_changedNames.begin();
    CString result;
    // The first group in name order decides. With only "Cutoff" in it the result starts "Cutoff
    // change", even if the owner passed a text; with several names the text is used, and the first
    // name stands in when the text is empty. Groups "A" and "B" then give "Cutoff change (A) (B)".
    if (first != m_changedNames.end() && first.value().count() == 1)
        result = CString(*first.value()[0]).append(" change");
    else {
        result = text;
        if (result.isEmpty() && first != m_changedNames.end() && first.value().count() > 0)
            result = CString(*first.value()[0]).append(" change");
    }
    if (m_allSingleGroup)
        return result;
    // Every group the gesture changed is named, in the order of the names.
    for (auto it = m_changedNames.begin(); it != m_changedNames.end(); ++it)
        result.append(" (").append(it.key()).append(")");
    return result;
}

int32_t CUIParamUndoGroup::commit(const CString& text)
{
    finishTransaction(text);
    return endGesture(false);
}

int32_t CUIParamUndoGroup::commitContinuous()
{
    finishTransaction(CString());
    return endGesture(true);
}

// Must run before detachAll, which clears the parameter list and the single-group flag that the
// description is built from.
void CUIParamUndoGroup::finishTransaction(const CString& text)
{
    // Names of the previous gesture are still here after its commit and would leak into this one.
    m_changedNames.clear();
    if (m_transaction != -1 && m_client) {
        for (int i = 0; i < m_params.count(); ++i)
            collectChanges(i);
        if (m_changedNames.isEmpty())
            m_client->cancelTransaction(m_transaction);
        else
            m_client->commitTransaction(m_transaction, buildDescription(text));
    }
    m_transaction = -1;
}

int32_t CUIParamUndoGroup::cancel()
{
    m_changedNames.clear();
    if (m_transaction != -1 && m_client)
        m_client->cancelTransaction(m_transaction);
    m_transaction = -1;
    return endGesture(false);
}

void CUIParamUndoGroup::close()
{
    m_changedNames.clear();
    if (m_transaction != -1 && m_client)
        m_client->cancelTransaction(m_transaction);
    m_transaction = -1;
    // Unlike the other endings, close opens no new transaction after letting the bridges go.
    detachAll();
    if (m_client)
        m_client->removeClientReference(&m_client);
    m_client = nullptr;
}

void CUIParamUndoGroup::detachAll()
{
    for (CUIParam* param : m_params)
        if (CParamBridge* bridge = param->bridge())
            bridge->attachTransaction(-1);
    m_params.clear();
    m_allSingleGroup = true;
}

int32_t CUIParamUndoGroup::endGesture(bool mergeableNext)
{
    // Bridges leave the finished transaction before the next one opens; they join that one only
    // through addParam.
    detachAll();
    m_transaction = m_client ? m_client->beginTransaction(CString(), mergeableNext, -1) : -1;
    return m_transaction;
}

} // namespace zul
