/*
 * Keeps a history list, a select button and the undo and redo buttons in step with the audio
 * client's undo history. Clicks and popup picks only ask the client for another position. Its
 * change event then runs onHistoryChange, which refills the list, stores the position in the
 * select button and updates the other two. That button's selected-item is where the handlers read
 * the position from. The children must be found before the client is bound, since a client found
 * at once fills the list.
 */
#include "UI/Controls/History/CHistory.h"

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/Params/CValueList.h"

namespace zul {
namespace {

CError* findHistoryChild(CObject& view, const char* path, CObject*& child)
{
    return view.findObjectChecked(child, CString(path));
}

} // namespace

CHistory::~CHistory() = default;

void CHistory::registerMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_MESSAGE_HANDLER(info, CHistory, "history-change", onHistoryChange);
    ZUL_MESSAGE_HANDLER(info, CHistory, "redo-clicked", onRedoClicked);
    ZUL_MESSAGE_HANDLER(info, CHistory, "undo-clicked", onUndoClicked);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CHistory, "popup-result", onPopupResult);
}

CError* CHistory::initChilds()
{
    if (CError* error = CView::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findHistoryChild(*this, ".button-redo", redoButton))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findHistoryChild(*this, ".button-select", selectButton))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findHistoryChild(*this, ".button-undo", undoButton))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = findObjectChecked(historyList, CString(".history-list")))
        return ZUL_ERROR_PASS(error, fullName());
    const CString change("history-change");
    interfaceClient.bind(this, CString("interface-client"), change, nullptr);
    interfaceClient.setReportMissing(true);
    interfaceClient.listenEvent(CString("undo-history-changed"), change);
    // A client found now runs "history-change", which fills the list.
    interfaceClient.resolve();
    return nullptr;
}

CError* CHistory::onHistoryChange()
{
    // Without a client the list and buttons keep their last state.
    CAudioInterfaceClient* client = interfaceClient.resolve();
    if (!client || !historyList)
        return nullptr;
    // List and position are both set before updateButtons, which reads them back from the views.
    if (CError* error = historyList->setItems(client->undoNames()))
        return ZUL_ERROR_PASS(error, fullName());
    if (CError* error = selectButton->setAttrInt(CString("selected-item"), client->undoPosition(), true))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(updateButtons(), fullName());
}

CError* CHistory::updateButtons()
{
    // With 5 names, position 4 disables redo and position 0 disables undo. An empty list or
    // position -1 disables both.
    const int32_t count = historyList->texts().count();
    const int32_t position = selectButton->getAttrInt(CString("selected-item"), 0);
    const bool known = count != 0 && position != -1;
    const int32_t redoDisabled = !known || count == position + 1 ? 1 : 0;
    const int32_t undoDisabled = !known || position == 0 ? 1 : 0;
    if (CError* error = redoButton->setAttrInt(CString("is-disabled"), redoDisabled, true))
        return error;
    return undoButton->setAttrInt(CString("is-disabled"), undoDisabled, true);
}

int32_t CHistory::currentPosition()
{
    return selectButton ? selectButton->getAttrInt(CString("selected-item"), 0) : 0;
}

void CHistory::requestPosition(int32_t position)
{
    // Positions out of range are the audio side's to ignore.
    if (CAudioInterfaceClient* client = interfaceClient.resolve())
        client->setUndoPosition(position);
}

CError* CHistory::onUndoClicked()
{
    // At position 0 this asks for -1 and leaves it to the client to ignore it.
    requestPosition(currentPosition() - 1);
    return nullptr;
}

CError* CHistory::onRedoClicked()
{
    requestPosition(currentPosition() + 1);
    return nullptr;
}

CError* CHistory::onPopupResult(CAttrMap& attrs)
{
    // A result without a row picked is no request at all: taking it as
    // position 0 would undo the whole history.
    CAttrValue* index = attrs.findValue(CString("index"));
    int32_t position = 0;
    // Nothing is requested when the index is absent or cannot be read as an integer.
    if (index && index->readInt(position))
        requestPosition(position);
    return nullptr;
}

} // namespace zul
