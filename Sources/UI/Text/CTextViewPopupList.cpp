// A text view as the list of a pop-up: the choice delivered to the result
// target, the cascading sub-list of a dynamic-list item.
#include "UI/Text/CTextView.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/Params/CDynList.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Views/ViewLog.h"

namespace zul {

namespace {

void logNotFound(const char* what, const CString& path, const CObject& view)
{
    CString line(what);
    line.append(" not found: '");
    line.append(path);
    line.append("'; the choice is dropped");
    writeObjectLogLine(line, view);
}

} // namespace

// The item of the text source when the index lies in it, else the
// paragraph's own text.
CString CTextView::choiceText(int32_t index)
{
    // The item is the full text from the source, while the paragraph may show it shortened at the
    // separator or marked as not available. A receiver therefore gets the unaltered item.
    if (index >= 0 && index < textSourceItems.count())
        return *textSourceItems[index];
    return wrapper->getParagraph(index).text;
}

// A single-value view shows one item of its list in paragraph 0: that item
// is the choice, not the list's first.
int32_t CTextView::reportedIndex(int32_t index) const
{
    // If the view shows item 3 of its list, a click on paragraph 0 is reported as 3. A view that
    // shows the whole list has -1 here and reports the index unchanged.
    return textSourceSingleValue >= 0 && index == 0 ? textSourceSingleValue : index;
}

CError* CTextView::fillChoiceAttrs(int32_t index, CAttrMap& attrs)
{
    // The list's own attributes go in first, so that list-id, index and text, set below, win over
    // attributes of the same name.
    if (textSourceList) {
        CAttrMap listAttrs;
        if (CError* error = textSourceList->getListAttributes(textSourceListId, index, listAttrs))
            return ZUL_ERROR_PASS(error, fullName());
        for (auto it = listAttrs.begin(); it != listAttrs.end(); ++it) {
            CAttrValue value(it.value());
            const CString* text = value.readString();
            // A value that cannot be read as a string is passed on as an empty one, so its key
            // still reaches the receiver.
            attrs.findOrInsert(it.key())->setFromCString(text ? *text : CString());
        }
    }
    const int32_t reported = reportedIndex(index);
    // -1 tells the receiver that the choice did not come from a dynamic list.
    attrs.findOrInsert("list-id")->setInt(textSourceList ? textSourceListId : -1);
    attrs.findOrInsert("index")->setInt(reported);
    attrs.findOrInsert("text")->setFromCString(choiceText(reported));
    return nullptr;
}

CError* CTextView::deliverChoice(int32_t index)
{
    LifeGuard guard(*this);
    const CString targetPath = getAttrStringCopy(CString("result-target"));
    // A missing target is logged but does not stop the method here, since the item may still have
    // a sub-list to open.
    CObject* target = targetPath.isEmpty() ? nullptr : findObject(targetPath);
    if (!targetPath.isEmpty() && !target)
        logNotFound("Result target", targetPath, *this);
    bool opened = false;
    if (CError* error = openSubList(index, opened))
        return ZUL_ERROR_PASS(error, guard.context);
    // An item that opened a sub-list is a step on the way and not the final choice, so nothing is
    // delivered for it.
    if (guard.isViewDestroyed || opened || !target)
        return nullptr;
    // Delivery has two independent parts: the index written straight into an attribute of the
    // target, and the full result sent as an event to the receiver. Either is left out when its
    // attribute name is empty.
    const CString indexAttr = getAttrStringCopy(CString("result-target-index-attr"));
    if (!indexAttr.isEmpty()) {
        if (CError* error = target->setAttrInt(indexAttr, reportedIndex(index), true))
            return ZUL_ERROR_PASS(error, guard.context);
        if (guard.isViewDestroyed)
            return nullptr;
    }
    const CString redirectAttr = getAttrStringCopy(CString("result-target-redirect-attr"));
    if (redirectAttr.isEmpty())
        return nullptr;
    // The target may have gone with the index write; look it up again.
    target = findObject(targetPath);
    // The receiver is found in two steps: redirectAttr names an attribute of the target, and that
    // attribute holds the path of the object that gets the result.
    const CString receiverPath = target ? target->getAttrStringCopy(redirectAttr) : CString();
    CObject* receiver = receiverPath.isEmpty() ? nullptr : findObject(receiverPath);
    if (!receiver) {
        logNotFound("Result receiver", receiverPath, *this);
        return nullptr;
    }
    CAttrMap result;
    if (CError* error = fillChoiceAttrs(index, result))
        return ZUL_ERROR_PASS(error, guard.context);
    return ZUL_ERROR_PASS(receiver->runEvent(CString("popup-result"), result), guard.context);
}

CError* CTextView::openSubList(int32_t index, bool& opened)
{
    // Set first, so a caller reads false after every early return, errors included.
    opened = false;
    if (!textSourceList || !wrapper)
        return nullptr;
    LifeGuard guard(*this);
    // Sent before it is known whether the item has a sub-list, so it also happens when the choice
    // moves to an item without one.
    if (CError* error = runEvent(CString("popup-toggle")))
        return ZUL_ERROR_PASS(error, guard.context);
    if (guard.isViewDestroyed)
        return nullptr;
    if (textSourceList->getChildListId(textSourceListId, wrapper->selectedParagraph) == -1)
        return nullptr;
    // Set before the pop-up event, so deliverChoice holds the choice back once the item is known
    // to have a sub-list.
    opened = true;
    CAttrMap popup;
    popup.findOrInsert("popup-tag")->setFromChars("ui:window-app-popup-list");
    popup.findOrInsert("is-popup-window")->setInt(0);
    popup.findOrInsert("is-same-width")->setInt(0);
    popup.findOrInsert("original-opener")->setFromChars("{original-opener}");
    // List id and item together identify the sub-list, the same pair that getChildListId takes.
    popup.findOrInsert("popup-dynamic-list-parent-id")->setInt(textSourceListId);
    popup.findOrInsert("popup-dynamic-list-parent-item")->setInt(index);
    popup.findOrInsert("popup-inner-border")->setFromChars("LR6");
    popup.findOrInsert("popup-result-target-redirect-attr")->setFromChars("original-opener");
    popup.findOrInsert("popup-text-alignment")->setFromChars("left");
    popup.findOrInsert("shift-x")->setInt(-5);
    // Paragraph positions are in scaled pixels and the shift is not: a top of 60 at scale 2 gives
    // 30, which lines the sub-list up with its item.
    popup.findOrInsert("shift-y")->setDouble(wrapper->getParagraph(index).top / uiScale());
    popup.findOrInsert("window-alignment")->setFromChars("right");
    return ZUL_ERROR_PASS(runEvent(CString("popup-toggle"), popup), guard.context);
}

} // namespace zul
