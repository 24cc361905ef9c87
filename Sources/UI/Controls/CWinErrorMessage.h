#pragma once

#include "UI/Controls/CWinDrag.h"

namespace zul {

// Tag ui:win-error-message: the root view of the error pop-up, a window drag
// frame that shows an error text ("title-message") and copies it to the
// clipboard ("copy-to-clipboard"). The text is kept exactly as the error
// gave it: a request that brings it encoded (see ErrorMessageText.h) is
// decoded into the attribute without reference expansion, and the view that
// "message-view" names gets it as its "title" with the markup made plain.
class CWinErrorMessage : public CWinDrag {
public:
    CWinErrorMessage() = default;

    static void declareMembers(CClassInfo* info);

    CError* init() override;
    CError* initChilds() override;
    // Copies the message alone, without the title, whether or not the
    // window shows its copy control; clipboard failures are silent.
    virtual CError* onCopyToClipboard();

private:
    CError* decodeMessage();
    CError* showMessage();
};

} // namespace zul
