#pragma once

#include "Core/CArray.h"
#include "Core/CObject.h"
#include "Core/CStringList.h"
#include "Graphics/CLinearBitmap.h"

#include <cstdint>

namespace zul {

class CHIDInfoUpdateHandler;
class CView;
class CWindowCloser;
class CWindowRendererBase;

// Tag ui:window-shared-data, found by views at "ui.window-shared-data": what
// every window of one editor shares. The scratch bitmaps serve the tile
// painter of every view; the pointer record follows the pointer in screen
// pixels; the renderers of the open windows are listed by full name so that
// a screen point can be traced to the view under it.
class CWindowSharedData : public CObject {
public:
    enum Scratch { kOpacityLayer, kShownLook, kTargetLook, kScratchCount };

    struct PointerRecord {
        double x = 0;
        double y = 0;
        double dragX = 0;
        double dragY = 0;
        CArray<CHIDInfoUpdateHandler*> activeDrags;
        bool isPointerVisible = true;
    };

    static void declareMembers(CClassInfo* info);

    CLinearBitmap* scratchBitmap(int which) { return &m_scratch[which]; }
    PointerRecord& pointer() { return m_pointer; }
    int32_t popupCounter = 0;

    // The open windows' renderers, each once.
    void registerRenderer(const CString& fullName);
    void unregisterRenderer(const CString& fullName);
    const CStringList& renderers() const { return m_renderers; }

    // The view under a screen point: the registered window holding it, then
    // that window's sector map. Null over no registered window.
    CView* getViewAtScreenPoint(double x, double y, bool flag);
    // The view under the pointer (hover): "mouse-exit" to the one before,
    // "mouse-enter" to the new one.
    CError* setMouseOverView(CView* view);
    CView* mouseOverView() const { return m_mouseOver; }

    // ---- the current pop-up and closing (CWindowSharedDataClosing.cpp)

    // The editor's one current pop-up: the full names of the view that opened
    // it and of its window's renderer (empty for null).
    void setPopup(CObject* opener, CObject* popupWindow);
    const CString& popupOpenerName() const { return m_popupOpener; }
    const CString& popupWindowName() const { return m_popupWindow; }
    CWindowRendererBase* getPopupWindow() const;
    // Asks the window closer to close the renderer's window with every
    // registered window inside it: their root views are queued modal windows
    // first, then the others, each group newest first, and the queue starts.
    CError* closeWindowsOf(CWindowRendererBase* renderer);

private:
    CError* queueWindowsInside(CWindowCloser& closer, int32_t queueId, const CString& rootName, bool modal);

    CString m_popupOpener;
    CString m_popupWindow;
    CLinearBitmap m_scratch[kScratchCount];
    PointerRecord m_pointer;
    CStringList m_renderers;
    CView* m_mouseOver = nullptr;
};

} // namespace zul
