/*
 * Base delivery of an area's rectangles: it writes a trace line while debugging is on, does
 * nothing otherwise, and reports success either way.
 */
#include "UI/Layout/CViewAreaUpdateHandler.h"

#include "Core/CLog.h"

namespace zul {

CError* CViewAreaUpdateHandler::handleViewAreaUpdate(const CRectD& total, const CRectD& clip)
{
    if (isDebug)
        writeLogLine(traceLine(total, clip));
    return nullptr;
}

CString CViewAreaUpdateHandler::traceLine(const CRectD& total, const CRectD& clip) const
{
    const CString totalText = total.toString();
    const CString clipText = clip.isSame(total) ? CString("no") : clip.toString();
    CString tail("\" Total=");
    tail += totalText;
    tail += " Clip=";
    tail += clipText;
    CString line("handleViewAreaUpdate \"");
    CString name = traceName;
    name.narrow();
    // The name gets only what the fixed text leaves, so 100 characters of fixed text leave 923;
    // with nothing left the name is dropped.
    const int room = kMaxTraceLine - line.length() - tail.length();
    line += room > 0 ? name.mid(0, room) : CString();
    line += tail;
    if (line.length() > kMaxTraceLine)
        line.resize(kMaxTraceLine, true);
    return line;
}

} // namespace zul
