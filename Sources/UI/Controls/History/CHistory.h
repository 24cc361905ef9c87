#pragma once

#include "Audio/InterfaceClient/CAudioInterfaceClient.h"
#include "Core/CTargetListened.h"
#include "UI/Views/CView.h"

namespace zul {

class CValueList;

// Tag ui:history: the instance's undo history, as the editor's interface
// client ("interface-client") receives it, shown by four children: the
// buttons ".button-undo" and ".button-redo", whose "is-disabled" follows
// the position, ".button-select", whose "selected-item" is the current
// position and which opens the pop-up of ".history-list", the value list of
// the entries' texts. Every move is a request to the audio side; the view
// changes nothing itself and follows the history the audio side sends back.
class CHistory : public CView {
public:
    CHistory() = default;
    ~CHistory() override;

    static void registerMembers(CClassInfo* info);
    static void declareMembers(CClassInfo* info) { registerMembers(info); }

    CError* initChilds() override;
    CError* onPopupResult(CAttrMap& attrs) override;
    virtual CError* onHistoryChange();
    virtual CError* onRedoClicked();
    virtual CError* onUndoClicked();

    CObject* undoButton = nullptr;
    CObject* redoButton = nullptr;
    CObject* selectButton = nullptr;
    CValueList* historyList = nullptr;
    CTargetListened<CAudioInterfaceClient*> interfaceClient;

private:
    CError* updateButtons();
    // The select button's position, or 0 without a select button.
    int32_t currentPosition();
    void requestPosition(int32_t position);
};

} // namespace zul
