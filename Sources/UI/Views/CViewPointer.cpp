#include "UI/Views/CView.h"

#include "Core/CError.h"
#include "Platform/CSystemPointer.h"
#include "UI/CFileDialog.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CHIDInfoUpdateHandler.h"
#include "UI/Views/CWindowRendererBase.h"

#include <cmath>
#include <cstdint>

namespace zul {

namespace {

// Half away from zero, saturated to the 32-bit range; NaN gives false.
bool roundedScreenCoordinate(double value, int32_t& out)
{
    if (std::isnan(value))
        return false;
    double rounded = value < 0 ? -std::floor(0.5 - value) : std::floor(value + 0.5);
    if (rounded < double(INT32_MIN))
        rounded = double(INT32_MIN);
    if (rounded > double(INT32_MAX))
        rounded = double(INT32_MAX);
    out = int32_t(rounded);
    return true;
}

// Points off every monitor are refused; those of monitors left of or above
// the primary one have negative coordinates and are kept.
bool onVirtualScreen(int32_t x, int32_t y)
{
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    CSystemPointer::virtualScreen(left, top, right, bottom);
    return x >= left && y >= top && x < right && y < bottom;
}

} // namespace

CObject* CView::windowRenderer()
{
    CView* root = rootView ? rootView : this;
    CString path = root->getAttrStringCopy(CString("window"));
    return path.isEmpty() ? nullptr : findObject(path);
}

WindowHandle CView::getWindowHandle()
{
    auto* renderer = dynamic_cast<CWindowRendererBase*>(windowRenderer());
    return renderer ? renderer->windowHandle() : nullptr;
}

CError* CView::openFileDialog(const CFileDialogRequest& request)
{
    CFileDialogRequest placed = request;
    placed.requester = this;
    placed.requesterWindow = getWindowHandle();
    return CFileDialog::createDialog(placed);
}

bool CView::hasOpenFileDialog()
{
    return CFileDialog::instance().isPendingFrom(getNotifyServerId(), fullName());
}

bool CView::getCursorPos(double& x, double& y, bool relativeToClip)
{
    x = y = -1;
    auto* renderer = dynamic_cast<CWindowRendererBase*>(windowRenderer());
    CWindowSharedData::PointerRecord* record = renderer ? getWindowPointerRecord() : nullptr;
    if (!renderer || !renderer->windowHandle() || !record || !area)
        return false;
    CError::logAndDelete(renderer->publishWindowPosition());
    const CRectD& r = relativeToClip ? area->clip() : area->total();
    x = record->x - renderer->getAttrDouble(CString("actual-x"), 0) - r.x;
    y = record->y - renderer->getAttrDouble(CString("actual-y"), 0) - r.y;
    return x > -0.01 && y > -0.01 && x < r.width + 0.01 && y < r.height + 0.01;
}

CWindowSharedData::PointerRecord* CView::getWindowPointerRecord()
{
    CWindowSharedData* shared = windowSharedData.getTarget();
    return shared ? &shared->pointer() : nullptr;
}

void CView::setCursorPos(double x, double y, bool ignoreNextMove)
{
    movePointer(x, y, ignoreNextMove);
}

void CView::setCursorPosInView(double x, double y, bool ignoreNextMove)
{
    CObject* renderer = windowRenderer();
    if (!renderer || !area)
        return;
    CError::logAndDelete(renderer->runEvent(CString("update-window-origin")));
    const CRectD& total = area->total();
    movePointer(renderer->getAttrDouble(CString("actual-x"), 0) + x + total.x,
                renderer->getAttrDouble(CString("actual-y"), 0) + y + total.y, ignoreNextMove);
}

// The record and the drags hear of the move before the system pointer
// goes; the flag is set only when the system pointer really moves, as a
// call that leaves it in place brings no move to ignore.
void CView::movePointer(double x, double y, bool ignoreNextMove)
{
    int32_t px = 0, py = 0;
    if (!roundedScreenCoordinate(x, px) || !roundedScreenCoordinate(y, py) || !onVirtualScreen(px, py))
        return;
    CWindowSharedData::PointerRecord* record = getWindowPointerRecord();
    if (!record)
        return;
    record->x = record->dragX = x;
    record->y = record->dragY = y;
    for (int i = 0; i < record->activeDrags.count(); ++i)
        record->activeDrags[i]->handleHIDInfoUpdate();
    int32_t oldX = 0, oldY = 0;
    bool known = CSystemPointer::position(oldX, oldY);
    if (!known || oldX != px || oldY != py)
        record->ignoreNextMove = ignoreNextMove;
    CSystemPointer::setPosition(px, py);
}

// Only a change reaches the system, so that its display counter stays
// balanced however often callers ask.
void CView::setCursorVisible(bool visible)
{
    CWindowSharedData::PointerRecord* record = getWindowPointerRecord();
    if (!record || record->isPointerVisible == visible)
        return;
    record->isPointerVisible = visible;
    CSystemPointer::show(visible);
}

} // namespace zul
