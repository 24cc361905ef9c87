#pragma once

#include "Core/CArray.h"
#include "Core/CAttrMap.h"
#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CStringList.h"
#include "Graphics/CLinearBitmap.h"

#include <cstdint>

namespace zul {

class CHIDInfoUpdateHandler;
class CView;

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

    // A pop-up window a view asked for: who opens it, from which template,
    // under which name, with which attributes for its root, after which
    // closing pop-up (waitFor, empty when none) and whether errors show.
    struct PopupRequest {
        CString opener;
        CString tag;
        CString name;
        CAttrMap attrs;
        CString waitFor;
        bool showErrors = false;
    };
    // Queues the request for the window opener; so far the requests are
    // kept in order for whoever opens them.
    CError* openPopupWindow(const CString& opener, const CString& tag, const CString& name, const CAttrMap& attrs,
                            const CString& waitFor, bool showErrors);
    const CPtrArray<PopupRequest>& popupRequests() const { return m_popupRequests; }

private:
    CLinearBitmap m_scratch[kScratchCount];
    PointerRecord m_pointer;
    CStringList m_renderers;
    CView* m_mouseOver = nullptr;
    CPtrArray<PopupRequest> m_popupRequests;
};

} // namespace zul
