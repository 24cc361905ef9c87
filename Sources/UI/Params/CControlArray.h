#pragma once

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CTargetListened.h"
#include "UI/Params/CDynListObject.h"
#include "UI/Params/CUIParamUpdateHandler.h"
#include "UI/Params/CValueList.h"
#include "UI/Views/CView.h"

#include <cstdint>

namespace zul {

class CStringList;
class CUIParam;

// Tag ui:control-array: a row of like controls made from the run-time
// template "object-tag", one object per element (object0, object1, ...).
// Their number follows the child UI parameter "ui-param-count", the title
// list "object-title-list" or, once, "object-count"; each object gets its
// index, its title and its value ("object-index", "object-index-incr",
// "object-title", "object-value", "object-value-title") as attributes. The
// values are the elements of the child "ui-param-values" or, in attribute
// mode, the array's own "object-value"; the dynamic list or value list
// "object-value-list" maps them to item positions and texts. An object whose
// value has no item shows the state "error". The objects send pop-up
// results, "set-object-value-by-string" and "toggle-default-value" to the
// array, which edits the values.
class CControlArray : public CView, public CUIParamUpdateHandler {
public:
    // The most objects an array holds: a count from a parameter or an
    // attribute beyond it is bounded here (and logged).
    static constexpr int32_t kMaxObjects = 256;

    CControlArray() = default;
    ~CControlArray() override;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;
    CError* attrIsDisabled(CAttrValue& value) override;
    CError* onPopupResult(CAttrMap& attrs) override;

    virtual CError* attrElement(CAttrValue& value);
    virtual CError* attrSelectedObject(CAttrValue& value);
    virtual CError* onObjectTitleListUpdate();
    virtual CError* onObjectValueListUpdate();
    virtual CError* onSetObjectValueByString(CAttrMap& attrs);
    virtual CError* onToggleDefaultValue(CAttrMap& attrs);
    // The deferred destruction of a removed object, named by its object id,
    // so that a new object under the same name is never the one destroyed.
    CError* onReleaseObject(CAttrMap& attrs);

    void performRegisterUIParam(CUIParam* param) override;
    void performActivateUIParam(CUIParam* param) override;
    void performDeactivateUIParam(CUIParam* param) override;
    CError* updateParamState(CUIParam* param, int32_t first, int32_t count) override;

    CError* changeObjectCount(int32_t count);
    // The value position of an object, -1 when there is none.
    int32_t getObjectValue(int32_t index);
    CError* bindValueList();
    // Refreshes every object's value attributes and error state.
    CError* updateObjects();

    int32_t objectCount() const { return m_objects.count(); }
    CView* object(int32_t index) const { return m_objects[index]; }
    int32_t selectedIndex() const { return m_selectedIndex; }
    int32_t element() const { return m_element; }
    bool isAttrMode() const { return m_attrMode; }

private:
    using IndexValues = CMap<int32_t, double>;

    CError* growObjects(int32_t count);
    CError* createObject(int32_t index, const CStringList* titles, const CStringList* valueTitles);
    CError* shrinkObjects(int32_t count);
    CError* refreshObject(int32_t index, const CStringList* texts);
    // The attributes a new object starts with; returns its value position.
    int32_t objectAttrs(int32_t index, const CStringList* titles, const CStringList* valueTitles, CAttrMap& attrs);
    // The view that shows an object's state: "object-state-path" of the
    // object, else the object.
    CView* stateView(CView& object);
    CError* showError(CView& object, bool isError, bool immediate);
    void queueLayout();
    // Fetches the value list's texts for list 0; false when it does not resolve.
    bool fetchValueTexts(CStringList& texts, bool shortTexts, bool emptyEntryFirst);
    // The value an item position stands for: its recorded value, else the position.
    int32_t positionValue(int32_t position);
    // The position of a value in the value list, or the value unmapped.
    int32_t valuePosition(int32_t value);
    CError* setOwnObjectValue(int32_t value);
    CError* writeParamValue(int32_t index, int32_t value);
    IndexValues& rememberedFor(int32_t element, int32_t upToIndex);
    int32_t boundedCount(int32_t count) const;

    int32_t m_element = 0;
    bool m_attrMode = false;
    bool m_ignoreInactiveValues = false;
    bool m_uniqueValuesOnly = false;
    CArray<CView*> m_objects;
    CString m_objectTag;
    CTargetListened<CValueList*> m_titleList;
    CTargetListened<CDynListObject*> m_valueList;
    CMap<int32_t, IndexValues> m_rememberedValues;
    int32_t m_selectedIndex = -1;
    CUIParam* m_countParam = nullptr;
    CUIParam* m_selectedObjectParam = nullptr;
    CUIParam* m_valuesParam = nullptr;
};

} // namespace zul
