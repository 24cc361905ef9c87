#include "Audio/Processes/CModProcessSwitchDef.h"

#include "Audio/Processes/CModProcessSwitch.h"
#include "Core/CError.h"
#include "Core/CStringList.h"

namespace zul {

CModProcessSwitchDef::~CModProcessSwitchDef()
{
    m_processList.clear();
}

CError* CModProcessSwitchDef::initChilds()
{
    if (CError* error = CAudioProcessDefBase::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    const CString defaultName = getAttrStringCopy("def-child-name");
    m_defIndex = getAttrInt("def-index", 0);
    CStringList items;
    getAttrStringCopy("process-list").split(items, ';', true);
    for (int32_t i = 0; i < items.count(); ++i)
        if (CError* error = readItem(*items[i], i, defaultName))
            return error;
    return nullptr;
}

CError* CModProcessSwitchDef::readItem(const CString& text, int32_t number, const CString& defaultName)
{
    const CString itemNumber = CString::fromInt(number);
    const int colon = text.find(':');
    if (colon < 0)
        return ZUL_ERROR(fullName(),
                         "@zulstr_CModProcessSwitchDef_init_NoIndex No index delimiter ':' found in item #%1.",
                         itemNumber);
    const CString indexText = text.mid(0, colon);
    bool parsed = false;
    const int32_t index = indexText.toInt(0, &parsed);
    if (!parsed || index < 0)
        return ZUL_ERROR(fullName(),
                         "@zulstr_CModProcessSwitchDef_init_IndexError Invalid index value '%1' in item #%2.",
                         indexText, itemNumber);
    bool inserted = false;
    auto* node = m_processList.findOrInsert(index, &inserted);
    if (!node)
        return ZUL_ERROR(fullName(), "@zulstr_CAudioProcessBase_NoMemory Not enough memory");
    if (!inserted)
        return ZUL_ERROR(
            fullName(), "@zulstr_CModProcessSwitchDef_init_IndexDupeError Duplicate index value '%1' used in item #%2.",
            indexText, itemNumber);
    CModProcessSwitchItem& item = node->value;
    const CString body = text.mid(colon + 1);
    const int equals = body.find('=');
    const CString path = equals < 0 ? body : body.mid(0, equals);
    item.name = equals < 0 ? CString() : body.mid(equals + 1);
    if (item.name.isEmpty()) {
        if (defaultName.isEmpty())
            return ZUL_ERROR(fullName(),
                             "@zulstr_CModProcessSwitchDef_init_NameEmpty Process's name for index %1 is empty while "
                             "default name is not provided.",
                             CString::fromInt(index));
        item.name = defaultName;
    }
    if (CError* error = findObjectChecked(item.definition, path))
        return ZUL_ERROR_PASS(error, fullName());
    // A switch that would create itself, or a definition around it, as its
    // child would build itself without end while it runs.
    for (const CObject* above = this; above; above = above->parent()) {
        if (above == item.definition) {
            item.definition = nullptr;
            return ZUL_ERROR(fullName(),
                             "@zulstr_CModProcessSwitchDef_init_Recursive Item #%1 names the switch or a definition "
                             "that contains it.",
                             itemNumber);
        }
    }
    return nullptr;
}

CAudioProcessBase* CModProcessSwitchDef::newProcess()
{
    return new CModProcessSwitch;
}

const CModProcessSwitchItem* CModProcessSwitchDef::itemFor(int32_t index) const
{
    auto* node = m_processList.find(index);
    if (!node)
        node = m_processList.find(m_defIndex);
    return node ? &node->value : nullptr;
}

} // namespace zul
