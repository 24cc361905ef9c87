/*
 * Prepares an error text for display and for the clipboard. init decodes the message in place,
 * initChilds then hands an escaped copy to the view that shows it, so decoding must come first.
 */
#include "UI/Controls/CWinErrorMessage.h"

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CSystem.h"
#include "UI/Views/ErrorMessageText.h"

namespace zul {

void CWinErrorMessage::declareMembers(CClassInfo* info)
{
    CView::registerMembers(info);
    ZUL_MESSAGE_HANDLER(info, CWinErrorMessage, "copy-to-clipboard", onCopyToClipboard);
}

CError* CWinErrorMessage::init()
{
    if (CError* error = CWinDrag::init())
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(decodeMessage(), fullName());
}

CError* CWinErrorMessage::initChilds()
{
    if (CError* error = CWinDrag::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(showMessage(), fullName());
}

CError* CWinErrorMessage::decodeMessage()
{
    const CString flag("is-title-message-encoded");
    if (!hasAttr(flag) || !getAttrBool(flag, false))
        return nullptr;
    // Cleared along with the decoding, so that a further pass would not decode text that is
    // already plain.
    attrs().findOrInsert(flag)->setBool(false);
    // Stored as it stands, so that "{...}" in the text is not expanded.
    return setAttrStringLiteral(CString("title-message"),
                                decodeLiteralText(getAttrStringCopy(CString("title-message"))), true);
}

CError* CWinErrorMessage::showMessage()
{
    const CString path = hasAttr(CString("message-view")) ? getAttrStringCopy(CString("message-view")) : CString();
    CObject* view = path.isEmpty() ? nullptr : findObject(path);
    // Without a message view the text is simply not shown, and this is no error.
    if (!view)
        return nullptr;
    // Only the view's copy is escaped; "title-message" keeps the plain text that onCopyToClipboard
    // puts on the clipboard.
    return view->setAttrStringLiteral(CString("title"), escapeMarkup(getAttrStringCopy(CString("title-message"))),
                                      true);
}

CError* CWinErrorMessage::onCopyToClipboard()
{
    setClipboardText(getAttrStringCopy(CString("title-message")));
    return nullptr;
}

} // namespace zul
