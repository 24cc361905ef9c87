#pragma once

#include "Core/CTargetListened.h"
#include "UI/Params/CDynListObject.h"
#include "UI/Params/CValueList.h"

namespace zul {

// Tag ui:dynlist-value-list: a value list seen as a dynamic list, so that a
// view binds either kind through one attribute. Its attribute "value-list"
// names the list; each value string splits at the list's separator into
// the shown text and the item's number (the position when the part after
// the separator is no number). Every list id gives the same items.
class CDynListValueList : public CDynListObject {
public:
    CDynListValueList() = default;
    ~CDynListValueList() override;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    virtual CError* onValuesChanged();
    CError* getListItems(int32_t listId, CStringList& out) override;

    // Binds target of owner to the list that owner's attribute attrName
    // names: a dynamic list directly, a value list through an adapter child
    // "dynlist-value-list" made from owner's "dynlist-value-list-tag". The
    // owner's handler runs on every change of the target and, when
    // handlerName is not empty, on every "dynamic-list-updated" of the list.
    // A name that finds neither kind leaves the target unresolved, is
    // logged, and is no error: the view works on without items.
    static CError* resolveList(CObject& owner, CTargetListened<CDynListObject*>& target, const CString& attrName,
                               const CString& handlerName);

    // The adapter's name under the view that binds a value list.
    static constexpr const char* kChildName = "dynlist-value-list";

private:
    CTargetListened<CValueList*> m_valueList;
};

} // namespace zul
