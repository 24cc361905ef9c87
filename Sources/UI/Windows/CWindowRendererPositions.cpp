#include "Core/CError.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "UI/Views/CView.h"
#include "UI/Windows/CWindowPositionItem.h"
#include "UI/Windows/CWindowRenderer.h"

namespace zul {

// A window whose id is missing, or whose enclosing window's id is, opens at
// its aligned position: a stored position is a convenience, and a window the
// user cannot open at all is worse than one in the wrong place.
CError* CWindowRenderer::restoreWindowPosition()
{
    if (!m_isWindowPositionStored || !m_rootView->getAttrBool(CString("is-window-position-storing-enabled"), false))
        return nullptr;
    CWindowRenderer* enclosing = enclosingWindowOrNull();
    CString name;
    if (CError* error = positionItemName(enclosing, name)) {
        CError::logAndDelete(error);
        return nullptr;
    }
    int dx = 0, dy = 0;
    if (!CWindowPositionItem::parse(positionStore().readStringItem(name, CString()), dx, dy))
        return nullptr;
    double baseX = 0, baseY = 0;
    positionBase(enclosing, baseX, baseY);
    const double scale = m_rootView->uiScale();
    if (CError* error = setAttrDouble(CString("x"), baseX + dx * scale, false))
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(setAttrDouble(CString("y"), baseY + dy * scale, true), fullName());
}

// Only a window that exists has a place the user left it at; before it is
// made, x and y hold what it will be made with and would overwrite the
// stored position with it.
void CWindowRenderer::storeWindowPosition()
{
    if (!m_isWindowPositionStored || !m_window)
        return;
    CWindowRenderer* enclosing = enclosingWindowOrNull();
    CString name;
    if (CError* error = positionItemName(enclosing, name)) {
        // A nameless item would be shared by every window without an id.
        if (!m_reportedNoPositionName)
            CError::log(error);
        m_reportedNoPositionName = true;
        delete error;
        return;
    }
    double baseX = 0, baseY = 0;
    positionBase(enclosing, baseX, baseY);
    CError::logAndDelete(publishWindowPosition());
    const CString text = CWindowPositionItem::format(m_actualX - baseX, m_actualY - baseY, m_rootView->uiScale());
    positionStore().writeStringItem(name, text, this);
}

CError* CWindowRenderer::onWinposStoreTimer()
{
    if (!m_positionStorePending)
        return nullptr;
    m_positionStorePending = false;
    storeWindowPosition();
    return nullptr;
}

// Windows with nothing around them (a stand-alone main window) keep their
// offset from the screen's origin.
CWindowRenderer* CWindowRenderer::enclosingWindowOrNull()
{
    CWindowRenderer* enclosing = nullptr;
    delete findEnclosingWindow(enclosing);
    return enclosing;
}

CError* CWindowRenderer::positionItemName(CWindowRenderer* enclosing, CString& name)
{
    const CString idName("window-position-id");
    const CString enclosingId = enclosing ? enclosing->rootView()->getAttrStringCopy(idName) : CString();
    if (enclosing && enclosingId.isEmpty())
        return ZUL_ERROR(fullName(), "@zulstr_CWindowRenderer_restoreWindowPosition_NoParentWinPosId Parent window "
                                     "position ID is empty.");
    const CString ownId = m_rootView->getAttrStringCopy(idName);
    if (ownId.isEmpty())
        return ZUL_ERROR(fullName(),
                         "@zulstr_CWindowRenderer_restoreWindowPosition_NoWinPosId Window position ID is empty.");
    name = CWindowPositionItem::name(enclosing != nullptr, enclosingId, ownId);
    return nullptr;
}

CApplicationData& CWindowRenderer::positionStore() const
{
    if (m_isWindowPositionStoredGlobally)
        return CGlobalData::instance();
    return CLocalData::instance();
}

// The enclosing window's position, brought up to date first.
void CWindowRenderer::positionBase(CWindowRenderer* enclosing, double& x, double& y)
{
    x = y = 0;
    if (!enclosing)
        return;
    CError::logAndDelete(enclosing->publishWindowPosition());
    x = enclosing->m_actualX;
    y = enclosing->m_actualY;
}

} // namespace zul
