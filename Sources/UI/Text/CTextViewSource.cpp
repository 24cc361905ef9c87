// The text view's paragraphs refilled from its dynamic list or value list.
#include "UI/Text/CTextView.h"

#include "Core/CError.h"
#include "UI/Params/CDynList.h"
#include "UI/Params/CValueList.h"
#include "UI/Text/CTextWrapper.h"

namespace zul {

// What stands before the separator's last occurrence; the whole text
// without one.
CString CTextView::separated(const CString& text) const
{
    const int size = separatorText.length();
    if (size == 0)
        return text;
    // Searches from the end, so with the separator " - " the text "a - b - c" matches at 5 and
    // gives "a - b". A text shorter than the separator starts below 0 and comes back whole.
    for (int at = text.length() - size; at >= 0; --at) {
        int matched = 0;
        while (matched < size && text.at(at + matched) == separatorText.at(matched))
            ++matched;
        if (matched == size)
            return text.mid(0, at);
    }
    return text;
}

void CTextView::fillFromDynamicList()
{
    // Parent list and item lead to the list shown here; this is how a sub-list finds its own
    // entries.
    textSourceListId = textSourceList->getChildListId(textSourceParentId, textSourceParentItem);
    textSourceItems.clear();
    textSourceList->clearListEntry(textSourceListId);
    textSourceList->setShortTexts(false);
    // The error is owned here and dropped: a list that cannot be read is filled with whatever
    // items arrived, and with none the view shows its no-items line.
    if (CError* error = textSourceList->getListItems(textSourceListId, textSourceItems))
        delete error;
    for (int i = 0; i < textSourceItems.count(); ++i) {
        CString text = separated(*textSourceItems[i]);
        if (textSourceList->isItemNotAvailable(textSourceListId, i)) {
            // The mark and the shortening affect the paragraph alone. textSourceItems keeps the
            // full text, which choiceText later delivers.
            CString marked("[N/A]");
            marked += text;
            text = marked;
        }
        wrapper->addParagraph(text);
    }
    wrapper->setMarkedParagraph(textSourceList->getMarkedItem(textSourceListId));
}

void CTextView::fillFromValueList()
{
    textSourceItems.assign(textSourceValueList->texts());
    const int32_t single = getAttrInt(CString("text-source-single-value"), -1);
    // Any negative setting is stored as -1, meaning that the whole list is shown; reportedIndex
    // relies on this.
    textSourceSingleValue = single < 0 ? -1 : single;
    if (single >= 0) {
        // An index past the list still adds a paragraph, an empty one, so the view does not count
        // as having no items.
        wrapper->addParagraph(
            separated(single < textSourceItems.count() ? *textSourceItems[single] : CString::emptyString()));
        return;
    }
    for (const CString* item : textSourceItems)
        wrapper->addParagraph(separated(*item));
}

CError* CTextView::updateFromTextSource()
{
    if (!wrapper)
        return nullptr;
    // The state of the last fill is reset before anything is added. If both sources are set, the
    // dynamic list is used.
    isShowingNoItems = 0;
    textSourceSingleValue = -1;
    wrapper->clear();
    if (textSourceList)
        fillFromDynamicList();
    else if (textSourceValueList)
        fillFromValueList();
    wrapper->updateLayout();
    // Taken before the placeholder is added, since that line would make the count 1. The view is
    // then disabled although it shows a text, and a later fill with items enables it again.
    const bool empty = wrapper->paragraphCount() == 0;
    if (CError* error = setAttrInt(CString("is-disabled"), empty ? 1 : 0, true))
        return ZUL_ERROR_PASS(error, fullName());
    if (empty) {
        wrapper->addParagraph(getAttrStringCopy(CString("no-items-title"), CString("<no items>")));
        isShowingNoItems = 1;
    }
    // Comes after the placeholder, so the size fits what is shown.
    if (CError* error = updateCompactSize())
        return ZUL_ERROR_PASS(error, fullName());
    updateClipRects();
    invalidate();
    return nullptr;
}

} // namespace zul
