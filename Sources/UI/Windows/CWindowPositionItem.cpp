/*
 * Builds the item name and the offset text of a stored window position and reads that text back.
 */
#include "UI/Windows/CWindowPositionItem.h"

#include "Core/CStringList.h"

namespace zul {

CString CWindowPositionItem::name(bool hasEnclosing, const CString& enclosingId, const CString& ownId)
{
    CString text("winpos-");
    if (hasEnclosing) {
        text.append(enclosingId);
        text.append("-");
    }
    text.append(ownId);
    return text;
}

CString CWindowPositionItem::format(double screenDx, double screenDy, double uiScale)
{
    // At a UI scale of 1.5, offsets of 36 and 48 become "24 32".
    CString text = CString::fromDouble(screenDx / uiScale, 0);
    text.append(" ");
    text.append(CString::fromDouble(screenDy / uiScale, 0));
    return text;
}

bool CWindowPositionItem::parse(const CString& text, int& dx, int& dy)
{
    CStringList pieces;
    text.split(pieces, ' ', true);
    // On a false return dx and dy keep the caller's values.
    if (pieces.count() != 2)
        return false;
    dx = pieces[0]->toInt(0);
    dy = pieces[1]->toInt(0);
    return true;
}

} // namespace zul
