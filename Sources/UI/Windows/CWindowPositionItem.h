#pragma once

#include "Core/CString.h"

namespace zul {

// The application-data item that keeps where the user left a window: its
// name from the window position ids, and its text, the window's offset from
// the window that encloses it in unscaled pixels ("24 32", "-7 5"), so that
// it reopens in the same place at another UI scale.
class CWindowPositionItem {
public:
    // "winpos-" + the enclosing window's id + "-" + the window's own id, or
    // "winpos-" + the own id for a window with nothing around it.
    static CString name(bool hasEnclosing, const CString& enclosingId, const CString& ownId);

    // The offset in screen pixels divided by the UI scale, each rounded half
    // away from zero.
    static CString format(double screenDx, double screenDy, double uiScale);
    // False unless the text holds exactly two space-separated pieces; a piece
    // that is not an integer counts as 0.
    static bool parse(const CString& text, int& dx, int& dy);
};

} // namespace zul
