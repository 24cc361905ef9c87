#pragma once

#include "Graphics/CLinearBitmap.h"
#include "UI/Views/CWindowRendererBase.h"

#include <memory>
#include <string>
#include <vector>

namespace zul {

class CView;

// Tag test:headless-renderer: the object of a window that has no window.
// It records the messages views send it, numbers its render passes and
// keeps its own render clock, which tests advance by hand. A pass raises
// "render", sets the render clock, runs the layout update, turns the redraw
// list into dirty sectors and, for each dirty sector, lists the visible
// views there that prepareDrawOnce accepts and lets each drawSector into the
// sector's tile (cleared first). windowImage puts the tiles together.
class CHeadlessRenderer : public CWindowRendererBase {
public:
    static void declareMembers(CClassInfo* info);

    CView* rootView() const override { return m_root; }
    // A window of the stand-in system to stand for this one, or null.
    WindowHandle windowHandle() const override { return m_window; }
    void setWindowHandle(WindowHandle window) { m_window = window; }
    // Takes the stand-in window's screen rectangle.
    CError* publishWindowPosition() override;
    // Sizes the root's sector map to the root, as a real window does when
    // it is created.
    void setRootView(CView* root);

    CError* onUpdateWindowBounds();
    CError* onContentReady();
    // A view that handled a pop-up's result asks its window to close it.
    CError* onPopupClose();
    // A view gave the key focus back at the end of a gesture.
    CError* onFocusLost();

    // One render pass.
    CError* render();
    int passNumber() const { return m_pass; }
    double clock() const { return m_clock; }
    void advanceClock(double seconds) { m_fakeTicks += seconds; }

    // The tile of a sector as last painted; null when never painted.
    const CLinearBitmap* tile(int column, int row) const;
    int paintedSectors() const { return m_paintedSectors; }
    // Views painted (drawSector calls) over all passes.
    int paintedViews() const { return m_paintedViews; }
    // The tiles as one picture of the window's width and height (the root
    // view's Total rectangle); tiles never painted are black.
    bool windowImage(CLinearBitmap& image) const;

    std::vector<std::string> messages;

private:
    void markRedrawnSectors();
    void resizeSectorMap();
    CError* paintDirtySectors();
    void paintSector(int column, int row);
    CLinearBitmap* tileFor(int column, int row);

    CView* m_root = nullptr;
    WindowHandle m_window = nullptr;
    int m_pass = 0;
    double m_clock = 0;
    double m_fakeTicks = 0;
    int m_paintedSectors = 0;
    int m_paintedViews = 0;
    int m_tileColumns = 0;
    std::vector<std::unique_ptr<CLinearBitmap>> m_tiles;
};

} // namespace zul
