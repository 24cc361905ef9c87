/*
 * Keeps one current parameter group and tells the rest of the editor when it changes. Requests
 * come from the attribute, the registered UI parameter or a direct call and meet in selectGroup,
 * which checks them through checkedGroup and passes a changed result to publish. Events from the
 * client or the group list run the last request through the same check again. m_requestedGroup
 * holds what was asked for and m_currentGroup what the check allowed.
 */
#include "UI/Params/CParamGroupSelector.h"

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/ParamRounding.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CValueList.h"

namespace zul {

namespace {

const char* const kUpdateGroupCount = "update-group-count";

// Items without a readable number yield -1 from groupOfItem and match nothing here, because
// checkedGroup returns negative requests before it searches the list.
bool listNamesGroup(const CValueList& list, int32_t group)
{
    for (int i = 0; i < list.texts().count(); ++i)
        if (CParamGroupSelector::groupOfItem(*list.texts()[i]) == group)
            return true;
    return false;
}

} // namespace

CParamGroupSelector::~CParamGroupSelector() = default;

void CParamGroupSelector::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CParamGroupSelector, "group-index", attrGroupIndex);
    ZUL_MESSAGE_HANDLER(info, CParamGroupSelector, "update-group-count", onUpdateGroupCount);
}

CError* CParamGroupSelector::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    // The id is what groupParam later looks the parameter up by.
    m_groupParamId = registerUIParamName(CString(".ui-param-group"));
    m_currentGroup = 0;
    m_requestedGroup = 0;
    const CString updateGroupCount(kUpdateGroupCount);
    // The client's event and the list's "values-changed" both lead to onUpdateGroupCount, since
    // either can alter which groups are valid.
    m_client.bind(this, CString("interface-client"), CString(), nullptr);
    m_client.setReportMissing(true);
    m_client.listenEvent(updateGroupCount, updateGroupCount);
    m_client.resolve();
    m_groupsList.bind(this, CString("active-groups-list"), updateGroupCount, nullptr);
    m_groupsList.listenEvent(CString("values-changed"), updateGroupCount);
    m_groupsList.resolve();
    return nullptr;
}

CError* CParamGroupSelector::initChilds()
{
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    // The list may stand after the selector in the description.
    m_groupsList.resolve();
    return ZUL_ERROR_PASS(sendEvent(CString("group-selector-ready"), false), fullName());
}

CError* CParamGroupSelector::attrGroupIndex(CAttrValue& value)
{
    int32_t group = 0;
    if (!value.readInt(group))
        group = 0;
    return ZUL_ERROR_PASS(selectGroup(group), fullName());
}

// Checks the request again rather than the current group, so a group that has just become valid
// can be taken.
CError* CParamGroupSelector::onUpdateGroupCount()
{
    return ZUL_ERROR_PASS(selectGroup(m_requestedGroup), fullName());
}

CError* CParamGroupSelector::updateRegisteredParam(const CUIParamUpdateInfo&)
{
    CUIParam* param = groupParam();
    if (!param)
        return nullptr;
    // Parameter values are doubles, so the group number is rounded back to an integer.
    const int32_t group = roundToInt32(param->getValue(0, m_currentGroup)[0]);
    return ZUL_ERROR_PASS(selectGroup(group), fullName());
}

CError* CParamGroupSelector::selectGroup(int32_t requested)
{
    // The request is stored before the check because resolving the list inside checkedGroup can
    // run onUpdateGroupCount, which reads it. The comparison follows the check for the same
    // reason: the group may already have been published by then.
    m_requestedGroup = requested;
    const int32_t group = checkedGroup(requested);
    if (group == m_currentGroup)
        return nullptr;
    return ZUL_ERROR_PASS(publish(group), fullName());
}

int32_t CParamGroupSelector::checkedGroup(int32_t requested)
{
    // Resolving may find a new list, whose change handling validates and
    // publishes the request inside this call.
    const CValueList* list = m_groupsList.resolve();
    if (requested < 0)
        return requested;
    // A list decides alone, without the client's count. An empty list sends any request from 0
    // upwards to group 0.
    if (list)
        return listNamesGroup(*list, requested) ? requested : 0;
    // Without a list the client's group count bounds the request, so that no
    // group the instance lacks becomes current.
    const CAudioInterfaceClient* client = m_client.lastTarget();
    // With 4 groups, request 3 passes and request 4 becomes 0. Without a client there is no bound
    // and the request stands.
    return client && requested >= client->groupCount() ? 0 : requested;
}

CError* CParamGroupSelector::publish(int32_t group)
{
    CAttrMap attrs;
    if (CAttrValue* index = attrs.findOrInsert("index"))
        index->setInt(group);
    m_currentGroup = group;
    // The parameter's echo comes back through updateRegisteredParam with the
    // group already current, and ends there.
    if (CUIParam* param = groupParam()) {
        CUIParamValue value;
        value[0] = group;
        param->setValue(0, value, m_currentGroup);
    }
    return sendEvent(CString("group-change"), attrs, false);
}

// Returns null outside registry mode or while UI parameters are inactive, and callers then go on
// without the parameter.
CUIParam* CParamGroupSelector::groupParam() const
{
    if (!isRegistryMode() || !isUIParamsActive())
        return nullptr;
    return registeredParam(m_groupParamId);
}

// "Bass;3" names group 2. Only the last ';' counts, so the name before it may contain others.
int32_t CParamGroupSelector::groupOfItem(const CString& itemText)
{
    const int at = lastOccurrence(itemText, CString(";"));
    if (at < 0)
        return -1;
    bool parsed = false;
    const int number = itemText.mid(at + 1).toInt(0, &parsed);
    return parsed ? number - 1 : -1;
}

} // namespace zul
