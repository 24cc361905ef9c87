/*
 * Presents a value list as a dynamic list, so that views read either kind through one interface.
 * init() binds the value list and listens for its changes, which onValuesChanged() passes on
 * through notifyListUpdated(). getListItems() keeps no copy of the items: it splits the current
 * strings on each call and records one number per position. Views start at resolveList(), which
 * checks what an attribute names and, for a value list, first creates the adapter as a child.
 */
#include "UI/Params/CDynListValueList.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"

namespace zul {

namespace {

// The number after the separator, or the position when there is none.
int32_t itemValue(const CString& valueText, int32_t position)
{
    // The flag tells a real 0 from text that is no number: "0" gives 0, while "x" at position 4
    // gives 4.
    bool parsed = false;
    const int value = valueText.toInt(0, &parsed);
    return parsed ? value : position;
}

void logUnresolvedList(const CObject& owner, const CString& attrName, const CString& path)
{
    CString line("No list found for attribute '");
    line.append(attrName);
    line.append("' ('");
    line.append(path);
    line.append("') of ");
    line.append(owner.fullName());
    writeLogLine(line);
}

} // namespace

CDynListValueList::~CDynListValueList() = default;

void CDynListValueList::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_MESSAGE_HANDLER(info, CDynListValueList, "values-changed", onValuesChanged);
}

CError* CDynListValueList::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    const CString changeEvent("values-changed");
    m_valueList.bind(this, CString("value-list"), changeEvent, nullptr);
    m_valueList.setReportMissing(true);
    m_valueList.listenEvent(changeEvent, changeEvent);
    m_valueList.resolve();
    return nullptr;
}

CError* CDynListValueList::onValuesChanged()
{
    return ZUL_ERROR_PASS(notifyListUpdated(), fullName());
}

CError* CDynListValueList::getListItems(int32_t listId, CStringList& out)
{
    // Without a list nothing is added to out and no error is returned.
    const CValueList* list = m_valueList.resolve();
    if (!list)
        return nullptr;
    const CString& separator = list->separator();
    for (int w = 0; w < list->values().count(); ++w) {
        const CString& entry = *list->values()[w];
        // Splitting at the last separator keeps earlier ones in the text: with ":" the entry
        // "A:B:7" gives "A:B" and 7.
        const int at = lastOccurrence(entry, separator);
        if (at < 0) {
            recordItem(listId, w, w);
            out.add(entry);
            continue;
        }
        // The number starts after the whole separator, so separators of
        // more than one character give numbers too.
        recordItem(listId, w, itemValue(entry.mid(at + separator.length()), w));
        out.add(entry.mid(0, at));
    }
    return nullptr;
}

CError* CDynListValueList::resolveList(CObject& owner, CTargetListened<CDynListObject*>& target,
                                       const CString& attrName, const CString& handlerName)
{
    const CString path = owner.getAttrStringCopy(attrName);
    if (auto* valueList = dynamic_cast<CValueList*>(owner.findObject(path))) {
        // The path was resolved from owner, but the adapter looks the list up from its own place,
        // so it gets the full name.
        CAttrMap attrs;
        if (CAttrValue* name = attrs.findOrInsert("value-list"))
            name->setFromCString(valueList->fullName());
        CDynListValueList* adapter = nullptr;
        const CString tag = owner.getAttrStringCopy(CString("dynlist-value-list-tag"));
        if (CError* error = owner.createChild(adapter, tag, CString(kChildName), true, &attrs, nullptr))
            return ZUL_ERROR_PASS(error, owner.fullName());
        // attrName still names the value list itself, so the target is bound to the adapter's full
        // name instead.
        target.bindPath(&owner, adapter->fullName(), handlerName, nullptr);
    } else {
        target.bind(&owner, attrName, handlerName, nullptr);
    }
    target.resolve();
    if (!handlerName.isEmpty()) {
        target.listenEvent(CString("dynamic-list-updated"), handlerName);
        target.resolve();
    }
    // An empty path names no list, so nothing is missing: most buttons
    // carry the attribute empty.
    if (!target.lastTarget() && !path.isEmpty())
        logUnresolvedList(owner, attrName, path);
    return nullptr;
}

} // namespace zul
