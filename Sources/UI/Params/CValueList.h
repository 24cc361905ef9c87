#pragma once

#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CStringList.h"

#include <cstdint>

namespace zul {

class CAttrValue;

// Tag ui:value-list-manual: an ordered list of choices for selectors,
// buttons, text views and pop-ups, found by path. Each item has the text
// that is shown and a value string (the whole collected entry) from which
// dynamic-list consumers read the item's number. The items of this class are
// the text paragraphs written under it; derived lists generate theirs in
// collectValues and rebuild the same way. Listeners hear "values-changed"
// when the items change and "value-list-ready" once, after the children are
// built; the message "update-values" rebuilds.
class CValueList : public CObject {
public:
    // The entry put first by "add-empty-value".
    static constexpr const char* kEmptyEntry = "---";

    CValueList() = default;
    ~CValueList() override;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;

    virtual CError* attrMaxCapacity(CAttrValue& value);
    virtual CError* onUpdateValues();
    // Appends the list's own items; the base lists its paragraph texts unless
    // they already stand in front as manual items.
    virtual CError* collectValues(CStringList& collected);

    // Builds the items again; raises "values-changed" only when they differ.
    CError* updateValues();
    // Replaces the items wholesale (texts and value strings equal); always
    // raises "values-changed".
    CError* setItems(const CStringList& items);

    // The texts of object's paragraph children, one entry per paragraph,
    // "[BR]" at each line break; nested paragraphs follow their parent.
    static void collectChildTexts(CObject& object, CStringList& out);

    const CStringList& texts() const { return m_texts; }
    const CStringList& values() const { return m_values; }
    const CString& separator() const { return m_separator; }
    // Leading items of the last rebuild that did not come from collectValues.
    int32_t manualCount() const { return m_manualCount; }
    int32_t maxCapacity() const { return m_maxCapacity; }
    bool addsEmptyValue() const { return m_addEmptyValue; }

private:
    void cutToCapacity(CStringList& collected) const;
    // The entry before the separator's last occurrence.
    CString shownText(const CString& entry) const;
    // The collected entries would give exactly the stored items.
    bool isStored(const CStringList& collected) const;

    int32_t m_manualCount = 0;
    bool m_addEmptyValue = false;
    bool m_addManualItems = false;
    int32_t m_maxCapacity = 0;
    CString m_separator;
    CStringList m_texts;
    CStringList m_values;
};

// Where separator occurs whole in text for the last time, or -1; code
// units compared by value, 8-bit and 16-bit texts alike. An empty separator
// never occurs.
int lastOccurrence(const CString& text, const CString& separator);

} // namespace zul
