/*
 * Decides where a window stands and carries that to the system and back into the attributes.
 * Coordinates gather in m_x and m_y; applyWindowBounds resizes the sector map, runs the alignment
 * rules when the root view asks for them and marks the bounds as pending. flushPendingBounds then
 * moves the window, at once or in step with a render pass. In the other direction,
 * publishWindowPosition reads the window's real rectangle into the fields and attributes.
 */
#include "Core/CError.h"
#include "Platform/CVisibleWindows.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Windows/CWindowRenderer.h"
#include "UI/Windows/WindowGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace zul {

namespace {

// Anchors and positions count as unset or unchanged within this distance.
constexpr double kNearZero = DBL_EPSILON;

// A value that alignWindow or applyOpenerRules tests for must be listed here too, or alignWindow
// rejects it before its rule can run.
bool isAlignment(const CString& a)
{
    for (const char* known :
         {"bottom", "bottom-center", "bottom-local-center", "center", "center-overlay", "left", "right", "cursor"})
        if (a == CString(known))
            return true;
    return false;
}

} // namespace

// Reads both coordinates, whichever of them changed, and rounds them to whole pixels: 10.5 becomes
// 11 and -10.5 becomes -11.
CError* CWindowRenderer::attrXY(CAttrValue&)
{
    m_x = roundHalfAway(getAttrDouble(CString("x"), 0));
    m_y = roundHalfAway(getAttrDouble(CString("y"), 0));
    if (CError* error = applyWindowBounds(true))
        return ZUL_ERROR_PASS(error, fullName());
    // Set only once the bounds are applied. onWinposStoreTimer does the writing, so several moves
    // between two ticks cost one store.
    m_positionStorePending = true;
    return nullptr;
}

CError* CWindowRenderer::applyWindowBounds(bool moveNow)
{
    // Too early to size or move anything, but attrXY has already put the coordinates in m_x and
    // m_y, where a later call finds them.
    if (state() < kChildsInitialized)
        return nullptr;
    double width = 0, height = 0;
    getContentSize(width, height);
    if (width < 1 || height < 1)
        return nullptr;
    if (CError* error = resizeSectorMap(width, height))
        return ZUL_ERROR_PASS(error, fullName());
    // A child window takes only the new sector map from here; its bounds are marked pending in
    // onUpdateWindowBounds.
    if (m_isChildWindow)
        return nullptr;
    // A negative m_constrainY means no limit. Otherwise it is where the pop-up's bottom edge must
    // lie: 500 with a height of 120 gives a top of 380.
    if (m_isPopupWindow && m_constrainY >= 0)
        m_y = m_constrainY - height;
    if (m_rootView->getAttrBool(CString("is-window-alignment-auto"), false)) {
        if (CError* error = alignWindow())
            return ZUL_ERROR_PASS(error, fullName());
    }
    m_boundsPending = true;
    if (moveNow)
        flushPendingBounds();
    return nullptr;
}

void CWindowRenderer::flushPendingBounds()
{
    if (!m_boundsPending)
        return;
    // Cleared before the move, so a call that arrives here while the window is being moved finds
    // nothing left to do.
    m_boundsPending = false;
    double width = 0, height = 0;
    getContentSize(width, height);
    moveWindow(width, height, m_isChildWindow ? kSizeOnlyFlags : kMoveFlags);
}

// A root view laid out below a pixel leaves the window as it is.
void CWindowRenderer::moveWindow(double width, double height, uint32_t flags)
{
    if (!m_window || width < 1 || height < 1)
        return;
    const bool sizeOnly = flags == kSizeOnlyFlags;
    // Left edge and width are rounded apart, so the size does not depend on the position: left
    // 10.5 and width 300.5 give 11 to 312, 301 pixels wide, where rounding the sum would lose one.
    const int32_t left = sizeOnly ? 0 : roundHalfAway(m_x);
    const int32_t top = sizeOnly ? 0 : roundHalfAway(m_y);
    CVisibleWindows::setWindowPos(m_window, {left, top, left + roundHalfAway(width), top + roundHalfAway(height)},
                                  flags);
}

CError* CWindowRenderer::publishWindowPosition()
{
    WindowRect rect;
    if (!m_window || !CVisibleWindows::windowRect(m_window, rect))
        return nullptr;
    // m_x and m_y follow as well; otherwise the next flush would put the window back where it
    // stood before the system or the user moved it.
    m_x = m_actualX = rect.left;
    m_y = m_actualY = rect.top;
    setScreenRect(m_actualX, m_actualY, rect.right - rect.left, rect.bottom - rect.top);
    // Queued, not run: the window is where the system put it.
    const struct {
        const char* name;
        double value;
    } published[] = {{"actual-x", m_actualX}, {"actual-y", m_actualY}, {"x", m_actualX}, {"y", m_actualY}};
    for (const auto& attr : published) {
        if (CError* error = setAttrDouble(CString(attr.name), attr.value, false))
            return ZUL_ERROR_PASS(error, fullName());
    }
    return nullptr;
}

// Without a true is-winsize the new bounds stay pending for a later render pass; with it the
// window is drawn, moved and kept on its monitor before this returns.
CError* CWindowRenderer::onUpdateWindowBounds(CAttrMap& attrs)
{
    if (CError* error = applyWindowBounds(false))
        return ZUL_ERROR_PASS(error, fullName());
    bool isWinsize = false;
    if (!attrs.findOrInsert("is-winsize")->readBool(isWinsize) || !isWinsize)
        return nullptr;
    // Needed again because applyWindowBounds returns before setting it for a child window.
    m_boundsPending = true;
    if (CError* error = render())
        return ZUL_ERROR_PASS(error, fullName());
    // render flushes by itself for a window that is not a child, so this serves child windows and
    // passes that ended early. It has to precede constrainToMonitor, which measures the window
    // where it really is.
    flushPendingBounds();
    return ZUL_ERROR_PASS(constrainToMonitor(), fullName());
}

CError* CWindowRenderer::onUpdateWindowOrigin()
{
    return ZUL_ERROR_PASS(publishWindowPosition(), fullName());
}

// The counterpart of onRenderTimer, which stands back under the same three conditions, so a pass
// comes from either the timer or the host's idle call, not both.
void CWindowRenderer::onEditorIdle()
{
    if (!m_isPluginVst || !m_isMainWindow || !isBuiltinRefreshOn())
        return;
    CError::logAndDelete(render());
}

// Fills rect with x, y, width and height, not with edges. On false, rect and window are left
// untouched.
bool CWindowRenderer::viewRectOf(CObject* object, int32_t rect[4], void*& window)
{
    auto* view = dynamic_cast<CView*>(object);
    const WindowHandle handle = view && view->area && view->isShownInWindow() ? view->getWindowHandle() : nullptr;
    if (!handle)
        return false;
    const CRectD& total = view->area->total();
    rect[0] = int32_t(std::lround(total.x));
    rect[1] = int32_t(std::lround(total.y));
    rect[2] = int32_t(std::lround(total.width));
    rect[3] = int32_t(std::lround(total.height));
    window = handle;
    return true;
}

bool CWindowRenderer::isBuiltinRefreshOn()
{
    CObject* settings = m_reportedNoSettings ? m_globalSettings.resolve() : m_globalSettings.getTarget();
    if (!settings) {
        // Without the settings the timer keeps rendering; said once.
        m_reportedNoSettings = true;
        return false;
    }
    RefreshSlot& kept = m_refreshSlot;
    // The slot found last time serves until the settings object or the path revision changes. A
    // missing attribute is not remembered: it is looked up again on each call.
    if (!kept.slot || kept.settings != settings || kept.pathRevision != CObject::pathRevision()) {
        kept.settings = settings;
        kept.pathRevision = CObject::pathRevision();
        kept.slot = settings->attrs().findValue(CString("builtin-refresh"));
    }
    bool isOn = false;
    return kept.slot && kept.slot->readBool(isOn) && isOn;
}

// Writes the field along with the attribute, because a queued attribute change would come too late
// for the flush that can follow alignment directly.
CError* CWindowRenderer::setPosition(double x, double y, bool setX, bool setY, bool immediate)
{
    if (setX) {
        m_x = x;
        if (CError* error = setAttrDouble(CString("x"), x, immediate))
            return ZUL_ERROR_PASS(error, fullName());
    }
    if (setY) {
        m_y = y;
        if (CError* error = setAttrDouble(CString("y"), y, immediate))
            return ZUL_ERROR_PASS(error, fullName());
    }
    return nullptr;
}

CError* CWindowRenderer::alignWindow()
{
    // The anchor keeps the position asked for before alignment changed it. Measured from m_x
    // instead, "left" would push the window further left by its own width on every call.
    if (std::fabs(m_anchorX) <= kNearZero && std::fabs(m_anchorY) <= kNearZero) {
        m_anchorX = m_x;
        m_anchorY = m_y;
    }
    double width = 0, height = 0;
    getContentSize(width, height);
    if (width < 1 || height < 1)
        return nullptr;
    const CString alignment = m_rootView->getAttrStringCopy(CString("window-alignment"));
    if (!isAlignment(alignment))
        return ZUL_ERROR(fullName(), "@zulstr_CWindow_createWindow_InvalidWinAlign Invalid window alignment '%1'",
                         alignment);
    // This rule stands alone and skips the opener, the limit and the centring below. A pointer at
    // 100, 200 gives 105, 203.
    if (alignment == CString("cursor")) {
        CWindowSharedData* shared = m_windowSharedData.resolve();
        const double px = shared ? shared->pointer().x : 0, py = shared ? shared->pointer().y : 0;
        return setPosition(px + 5.0, py + 3.0, true, true, false);
    }
    if (!(alignment == CString("bottom"))) {
        if (CError* error = applyOpenerRules(alignment))
            return error;
    }
    // The opener rules for these alignments set x at most, so y is free to come from the limit
    // here.
    const bool fromBelow = alignment == CString("bottom") || alignment == CString("bottom-local-center");
    if (m_isPopupWindow && m_constrainY >= 0 && fromBelow) {
        if (CError* error = setPosition(0, m_constrainY - height, false, true, false))
            return error;
    }
    WindowRect desktop;
    // Comes last and overrides the rules above for a main window. The halves are cut to whole
    // pixels: 1920 less 801 is 1119, which gives x 559.
    if (m_isMainWindow && !m_isChildWindow && CVisibleWindows::desktopRect(desktop)) {
        const int32_t x = (desktop.right - roundHalfAway(width)) / 2;
        const int32_t y = (desktop.bottom - roundHalfAway(height)) / 2;
        return setPosition(x, y, true, true, false);
    }
    return nullptr;
}

// The rules that place the window against the view that opened it and that
// view's window, in their fixed order.
CError* CWindowRenderer::applyOpenerRules(const CString& a)
{
    const CString openerName = m_rootView->getAttrStringCopy(CString("opener"));
    auto* opener = openerName.isEmpty() ? nullptr : dynamic_cast<CView*>(findObject(openerName));
    CView* openerRoot = opener ? (opener->rootView ? opener->rootView : opener) : nullptr;
    // An opener that cannot be found or has no layout is not an error; the window keeps the
    // position it has.
    if (!opener || !opener->area || !openerRoot->area || !m_rootView->area)
        return nullptr;
    const CRectD& o = opener->area->total();
    const double rw = openerRoot->area->total().width, rh = openerRoot->area->total().height;
    const double w = m_rootView->area->total().width, h = m_rootView->area->total().height;
    // Subtracting o.x from an anchor at the opener leads back to the left edge of its root view.
    // "center", "left" and "right" also take off o.height, which fits an anchor at the opener's
    // lower edge, while "center-overlay" counts from the upper one.
    const double ax = m_anchorX, ay = m_anchorY;
    CError* error = nullptr;
    if (a == CString("bottom-center") || a == CString("center"))
        error = setPosition(ax - o.x + (rw - w) / 2, 0, true, false, false);
    if (!error && a == CString("bottom-local-center"))
        error = setPosition(ax + (o.width - w) / 2, 0, true, false, false);
    if (!error && a == CString("center"))
        error = setPosition(0, ay - o.y - o.height + (rh - h) / 2, false, true, false);
    if (!error && a == CString("center-overlay"))
        error = setPosition(ax + (o.width - w) / 2, ay + (o.height - h) / 2, true, true, false);
    // The window's right edge meets the root view's left edge: ax 500, o.x 100 and w 250 give 150,
    // and 150 + 250 is 400.
    if (!error && a == CString("left"))
        error = setPosition(ax - w - o.x, 0, true, false, false);
    if (!error && a == CString("right"))
        error = setPosition(ax + rw - o.x, 0, true, false, false);
    if (!error && (a == CString("left") || a == CString("right")))
        error = setPosition(0, ay - o.y - o.height, false, true, false);
    return error;
}

CError* CWindowRenderer::constrainToMonitor()
{
    WindowRect rect, work;
    if (m_isChildWindow || !m_topLevelWindow || !CVisibleWindows::windowRect(m_topLevelWindow, rect))
        return nullptr;
    if (!CVisibleWindows::monitorWorkAreaOfRect(rect, work))
        return nullptr;
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    // The right limit is applied first and the left one last, so a window too wide for the work
    // area keeps its left edge visible. In a work area from 0 to 1920, a width of 400 at 1700
    // moves to 1520, and a width of 2000 goes to 0.
    const double nx = std::max(work.left, std::min(rect.left, work.right - w));
    const double ny = std::max(work.top, std::min(rect.top, work.bottom - h));
    if (std::fabs(rect.left - nx) > kNearZero) {
        if (CError* error = setAttrDouble(CString("x"), nx, true))
            return ZUL_ERROR_PASS(error, fullName());
    }
    if (std::fabs(rect.top - ny) > kNearZero)
        return ZUL_ERROR_PASS(setAttrDouble(CString("y"), ny, true), fullName());
    return nullptr;
}

} // namespace zul
