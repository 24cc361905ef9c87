/*
 * Keeps two parallel lists, the shown texts and the whole entries behind them. A rebuild gathers
 * the empty entry, the manual paragraphs and whatever collectValues adds into one temporary list,
 * cuts it to capacity and compares it with what is stored; only a difference replaces both lists
 * and raises the event. Attribute changes, the update message and the end of child building all
 * lead into updateValues, while setItems bypasses the gathering, the cut and the comparison.
 */
#include "UI/Params/CValueList.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"

namespace zul {

namespace {

bool sameUnits(const CString& text, int at, const CString& part)
{
    // There is no bounds check here: at + part.length() must not exceed text.length(). Both
    // callers ensure it, one by its start position and the other by comparing lengths first.
    for (int k = 0; k < part.length(); ++k) {
        if (text.at(at + k) != part.at(k))
            return false;
    }
    return true;
}

// text equals the first length units of entry.
bool isPrefix(const CString& text, const CString& entry, int length)
{
    return text.length() == length && sameUnits(entry, 0, text);
}

} // namespace

int lastOccurrence(const CString& text, const CString& separator)
{
    if (separator.isEmpty())
        return -1;
    // A separator longer than the text makes the start negative, so the loop is skipped and -1 is
    // returned.
    for (int at = text.length() - separator.length(); at >= 0; --at) {
        if (sameUnits(text, at, separator))
            return at;
    }
    return -1;
}

CValueList::~CValueList() = default;

void CValueList::declareMembers(CClassInfo* info)
{
    CObject::declareMembers(info);
    ZUL_ATTR_HANDLER(info, CValueList, "max-capacity", attrMaxCapacity);
    ZUL_MESSAGE_HANDLER(info, CValueList, "update-values", onUpdateValues);
}

CError* CValueList::init()
{
    if (CError* error = CObject::init())
        return ZUL_ERROR_PASS(error, fullName());
    m_addEmptyValue = getAttrBool(CString("add-empty-value"), false);
    m_addManualItems = getAttrBool(CString("is-add-manual-items"), false);
    m_separator = getAttrString(CString("separator-char"));
    return nullptr;
}

CError* CValueList::initChilds()
{
    // The children have to exist before updateValues, which reads the paragraph texts from them.
    if (CError* error = CObject::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = updateValues())
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(sendEvent(CString("value-list-ready"), false), fullName());
}

CError* CValueList::attrMaxCapacity(CAttrValue& value)
{
    int32_t capacity = 0;
    // An unreadable value counts as 0, which cutToCapacity takes as no limit.
    if (!value.readInt(capacity))
        capacity = 0;
    if (capacity == m_maxCapacity)
        return nullptr;
    m_maxCapacity = capacity;
    return ZUL_ERROR_PASS(updateValues(), fullName());
}

CError* CValueList::onUpdateValues()
{
    return ZUL_ERROR_PASS(updateValues(), fullName());
}

CError* CValueList::collectValues(CStringList& collected)
{
    // With "is-add-manual-items" the paragraphs already lead the list as
    // manual items; listing them again would show every choice twice.
    if (!m_addManualItems)
        collectChildTexts(*this, collected);
    return nullptr;
}

CError* CValueList::updateValues()
{
    CStringList collected;
    if (m_addEmptyValue)
        collected.add(CString(kEmptyEntry));
    if (m_addManualItems)
        collectChildTexts(*this, collected);
    // Counted before collectValues runs, so that the leading items are kept apart from the
    // generated ones and do not use up the capacity.
    m_manualCount = collected.count();
    if (CError* error = collectValues(collected))
        return ZUL_ERROR_PASS(error, fullName());
    cutToCapacity(collected);
    if (isStored(collected))
        return nullptr;
    CStringList texts;
    for (int i = 0; i < collected.count(); ++i)
        texts.add(shownText(*collected[i]));
    m_texts.assign(texts);
    m_values.assign(collected);
    return ZUL_ERROR_PASS(sendEvent(CString("values-changed"), false), fullName());
}

CError* CValueList::setItems(const CStringList& items)
{
    m_texts.assign(items);
    m_values.assign(m_texts);
    return ZUL_ERROR_PASS(sendEvent(CString("values-changed"), false), fullName());
}

void CValueList::cutToCapacity(CStringList& collected) const
{
    if (m_maxCapacity <= 0)
        return;
    // The leading items come on top of the capacity: a capacity of 4 with 3 leading items keeps 7.
    // The sum is 64-bit so that a large capacity cannot overflow; the cast below is reached only
    // when limit is smaller than an int count.
    const int64_t limit = int64_t(m_maxCapacity) + m_manualCount;
    if (collected.count() > limit)
        collected.resize(static_cast<int>(limit));
}

CString CValueList::shownText(const CString& entry) const
{
    // With the separator "|", the entry "A|B|7" is shown as "A|B", while m_values keeps all of it.
    // Without a separator in the entry, text and value are the same.
    const int at = lastOccurrence(entry, m_separator);
    return at < 0 ? entry : entry.mid(0, at);
}

bool CValueList::isStored(const CStringList& collected) const
{
    // Compared in place: an unchanged rebuild, the common case, makes no
    // split copies.
    if (collected.count() != m_values.count() || collected.count() != m_texts.count())
        return false;
    for (int i = 0; i < collected.count(); ++i) {
        const CString& entry = *collected[i];
        const int at = lastOccurrence(entry, m_separator);
        if (entry != *m_values[i] || !isPrefix(*m_texts[i], entry, at < 0 ? entry.length() : at))
            return false;
    }
    return true;
}

// ---- paragraphs

namespace {

void appendAccumulated(CString& acc, CStringList& out)
{
    // Empty text makes no entry, so a paragraph without content adds no blank choice.
    if (acc.isEmpty())
        return;
    out.add(acc);
    acc = CString();
}

} // namespace

void CValueList::collectChildTexts(CObject& object, CStringList& out)
{
    // Text gathers here until a paragraph or the end of the children flushes it: content "A", a
    // line break and content "B" become the one entry "A[BR]B".
    CString acc;
    for (int i = 0; i < object.childCount(); ++i) {
        CObject& child = *object.childAt(i);
        if (child.tag() == "content") {
            acc.append(child.getAttrString(CString("value")));
        } else if (child.tag() == "ui:textview-br") {
            acc.append("[BR]");
        } else if (child.tag() == "ui:textview-p") {
            acc.append(child.getAttrString(CString("content")));
            // Flushed before the recursion, which uses an acc of its own; otherwise the nested
            // entries would come ahead of their parent.
            appendAccumulated(acc, out);
            collectChildTexts(child, out);
        }
    }
    appendAccumulated(acc, out);
}

} // namespace zul
