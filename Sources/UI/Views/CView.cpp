/*
 * Takes a view through init, the set-up of its children and its removal, and answers what the
 * sector map's hit test asks of it. init makes or borrows a colour slot table, finds the root and
 * parent views and builds two clips; the table's own colours are filled in last, as they need the
 * root's table. Views can share one table by reference count. The sector map lists views by plain
 * pointer, so removeFromParent has to take the view out of it; the destructor does not.
 */
#include "UI/Views/CView.h"

#include "Core/CError.h"
#include "Core/CStringList.h"
#include "Graphics/CLinearBitmap.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CWindowRendererBase.h"
#include "UI/Views/CWindowSharedData.h"

#include <cmath>

namespace zul {

CView::CView() = default;

// Clips go last first; a table still held here (removeFromParent never ran)
// is given back so that borrowers keep theirs and nothing leaks.
CView::~CView()
{
    // The second clip is built with a pointer to the first, so going from the end removes it
    // before the clip it points to.
    while (!clips.isEmpty())
        clips.removeAt(clips.count() - 1);
    releaseColorSlotTable();
}

void CView::registerMembers(CClassInfo* info)
{
    // The ATTRS macro is for handlers that take the message's CAttrMap, as onPopupCreated does;
    // onPopupClosed takes nothing and uses the plain one.
    CViewBaseCtlEvents::registerMembers(info);
    ZUL_ATTR_HANDLER(info, CView, "brush-set", attrBrushSet);
    ZUL_ATTR_HANDLER(info, CView, "color", attrColor);
    ZUL_ATTR_HANDLER(info, CView, "image-set", attrImageSet);
    ZUL_ATTR_HANDLER(info, CView, "image-set-range", attrImageSetRange);
    ZUL_ATTR_HANDLER(info, CView, "is-gradient-animated", attrIsGradientAnimated);
    ZUL_ATTR_HANDLER(info, CView, "palette", attrPalette);
    ZUL_MESSAGE_HANDLER(info, CView, "close-window", onCloseWindow);
    ZUL_MESSAGE_HANDLER(info, CView, "dynamic-palette-updated", onDynamicPaletteUpdated);
    ZUL_MESSAGE_HANDLER(info, CView, "gradient-timer", onGradientTimer);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CView, "pre-close-window", onPreCloseWindow);
    ZUL_MESSAGE_HANDLER(info, CView, "popup-closed", onPopupClosed);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CView, "popup-created", onPopupCreated);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CView, "popup-result", onPopupResult);
    ZUL_MESSAGE_ATTRS_HANDLER(info, CView, "popup-toggle", onPopupToggle);
    ZUL_MESSAGE_HANDLER(info, CView, "request-view-area-updates", onRequestViewAreaUpdates);
}

// ---- life cycle

CError* CView::init()
{
    if (CError* error = CViewBaseCtlEvents::init())
        return ZUL_ERROR_PASS(error, fullName());
    redirectGetViewAt.bind(this, CString("redirect-get-view-at"), CString(), this);
    windowSharedData.bindPath(this, CString("ui.window-shared-data"), CString(), this);
    windowSharedData.setReportMissing(true);
    isAutoRatio = getAttrBool(CString("is-auto-ratio"), false);
    isDebugInvertArea = getAttrBool(CString("is-debug-invert-area"), false);
    // Without the shared data init still goes on, and the scratch bitmaps are left as they were.
    if (CWindowSharedData* shared = windowSharedData.resolve()) {
        for (int i = 0; i < CWindowSharedData::kScratchCount; ++i)
            scratchBitmaps[i] = shared->scratchBitmap(i);
    }
    sectorWidth = sectorHeight = CViewClip::kSectorSize;
    stateImageRange = imageSetRange;
    // Only makes or borrows the table; its colours wait until rootView is known.
    if (CError* error = initColorSlotTable())
        return error;
    rootView = dynamic_cast<CView*>(rootPlacement);
    if (!rootView)
        return ZUL_ERROR(fullName(), "@zulstr_CView_init_NoRootView Unable to find root view.");
    // A view with no parent placement is treated as the window's root: it sets up the palette and
    // reads whether the window can be dragged, by default true. Any other view must have a CView
    // as its parent.
    if (parentPlacement) {
        parentView = dynamic_cast<CView*>(parent());
        if (!parentView)
            return ZUL_ERROR(fullName(), "@zulstr_CView_init_NoSectorMap Unable to find sector map.");
    } else {
        if (CError* error = initRootPalette())
            return ZUL_ERROR_PASS(error, fullName());
        isWindowDraggable = getAttrBool(CString("is-window-draggable"), true);
    }
    clips.add(new CViewClip(nullptr));
    clips.add(new CViewClip(clips[0]));
    mainClipIndex = 1;
    // What add returns is not looked at, so the count shows whether both clips were stored.
    if (clips.count() != 2)
        return ZUL_ERROR(fullName(), "@zulstr_CView_init_NoMemory Out of memory.");
    // A borrowed table is left alone: setting it up here would change the colours of the view that
    // lent it.
    if (!hasSharedColorSlots)
        initOwnColorSlots();
    return nullptr;
}

CError* CView::initColorSlotTable()
{
    CString shared = getAttrStringCopy(CString("shared-color"));
    // The root never borrows. The lender must already have its table, so its init has to have got
    // that far before this view's init runs.
    if (parentPlacement && !shared.isEmpty()) {
        auto* owner = dynamic_cast<CView*>(findObject(shared));
        if (!owner || !owner->colorSlotTable)
            return ZUL_ERROR(fullName(), "@zulstr_CView_init_NoSharedColor Unable to find shared color.");
        colorSlotTable = owner->colorSlotTable;
        // This reference is the borrower's own; releaseColorSlotTable gives it back, whichever of
        // the two views goes first.
        colorSlotTable->retain();
        hasSharedColorSlots = true;
        return nullptr;
    }
    colorSlotTable = new CColorSlotTable;
    if (!colorSlotTable)
        return ZUL_ERROR(fullName(), "@zulstr_CView_init_NoMemory Out of memory.");
    return nullptr;
}

void CView::initOwnColorSlots()
{
    colorSlotTable->rootTable = rootView->colorSlotTable;
    colorSlotTable->setBaseColorName(CString("Panel"));
    colorSlotTable->selectState(colorState);
    CString slots = getAttrStringCopy(CString("color-slots"));
    if (slots.isEmpty())
        return;
    CStringList pieces;
    slots.split(pieces, '|', true);
    // A lone "." gives its slot an empty name and so keeps the later slots in place: "A|.|B" names
    // slot 0 A, leaves slot 1 without a name and names slot 2 B.
    for (int i = 0; i < pieces.count(); ++i)
        colorSlotTable->setLayerSlotColorName(i, *pieces[i] == "." ? CString() : *pieces[i]);
}

CError* CView::createChilds()
{
    if (CError* error = CObject::createChilds())
        return ZUL_ERROR_PASS(error, fullName());
    return ZUL_ERROR_PASS(updateCompactSize(), fullName());
}

CError* CView::initChilds()
{
    if (CError* error = CViewBaseState::initChilds())
        return ZUL_ERROR_PASS(error, fullName());
    if (isScrollable) {
        scrollerBarH.bindPath(this, CString(".scroller-h.bar"), CString(), this);
        scrollerBarV.bindPath(this, CString(".scroller-v.bar"), CString(), this);
    }
    // For the root the area is updated before the renderer hears "content-ready", so that event
    // finds the layout worked out. An empty or unknown window name skips the event, and
    // "view-ready" follows in either case.
    if (!parentPlacement && area) {
        if (CError* error = area->update())
            return ZUL_ERROR_PASS(error, fullName());
        CString window = getAttrStringCopy(CString("window"));
        if (CObject* renderer = window.isEmpty() ? nullptr : findObject(window)) {
            if (CError* error = renderer->runEvent(CString("content-ready")))
                return ZUL_ERROR_PASS(error, fullName());
        }
    }
    return ZUL_ERROR_PASS(sendEvent(CString("view-ready"), false), fullName());
}

// Made and borrowed tables are given back alike. Clearing the pointer lets removeFromParent and
// the destructor both call this without releasing twice.
void CView::releaseColorSlotTable()
{
    if (colorSlotTable)
        colorSlotTable->release();
    colorSlotTable = nullptr;
}

// A view whose init failed part-way may lack its area, its root or its
// clips; each step below only touches what exists.
void CView::removeFromParent()
{
    releaseColorSlotTable();
    CSectorMap* map = rootPlacement ? rootPlacement->sectorMap : nullptr;
    if (map) {
        // The map may list the view under its last clip or under the area's present one, so both
        // are cleared. Sectors that no longer list it are skipped: with 128-pixel sectors, a last
        // clip from x 0 to 100 clears column 0, and an area clip from 100 to 300 then passes over
        // column 0 and tries columns 1 and 2.
        map->invalidateViewRect(this, lastClip);
        if (area)
            map->invalidateViewRect(this, area->clip());
    }
    if (auto* shared = dynamic_cast<CWindowSharedData*>(findObject(CString("ui.window-shared-data")))) {
        // Cleared only when it is this view, so another view under the mouse stays noted.
        if (shared->mouseOverView() == this)
            shared->setMouseOverView(nullptr);
    }
    CObject::removeFromParent();
}

// ---- window closing and pop-ups: answered here until their parts exist

CError* CView::onCloseWindow()
{
    return nullptr;
}

CError* CView::onPreCloseWindow(CAttrMap&)
{
    return nullptr;
}

CError* CView::onPopupClosed()
{
    return nullptr;
}

CError* CView::onPopupCreated(CAttrMap&)
{
    return nullptr;
}

CError* CView::onPopupToggle(CAttrMap&)
{
    return nullptr;
}

CError* CView::onPopupResult(CAttrMap&)
{
    return nullptr;
}

CError* CView::onRequestViewAreaUpdates()
{
    // Only raises a flag, so repeated requests count as one.
    wantsViewAreaUpdates = true;
    return nullptr;
}

// ---- hit test

bool CView::isShownInWindow() const
{
    // A view without an area counts as hidden, which keeps it out of hit tests.
    return area && area->isVisible();
}

bool CView::clipHolds(double x, double y) const
{
    // The left and top edges belong to the clip, the right and bottom ones do not: x 10 with width
    // 5 holds 10 but not 15. Clips that meet at an edge therefore never both hold a point, and an
    // empty clip holds none.
    return x >= lastClip.x && y >= lastClip.y && x < lastClip.x + lastClip.width && y < lastClip.y + lastClip.height;
}

CView* CView::hitTestTarget()
{
    // One step only: the target is returned without a look at its clip, its visibility or a
    // redirect of its own.
    CView* redirected = redirectGetViewAt.resolve();
    return redirected ? redirected : this;
}

} // namespace zul
