#pragma once

// Area trees built in code for the layout tests: views stand in as recording
// update handlers, and each fixture tree comes with the rectangles its first
// update must deliver.

#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaUpdateHandler.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zul::test {

// A view as the layout sees it: it counts and keeps what it is told, and can
// be made to fail or to react from inside the pass.
class RecordingHandler : public CViewAreaUpdateHandler {
public:
    CError* handleViewAreaUpdate(const CRectD& total, const CRectD& clip) override;
    CError* updateCompactSize() override;

    int deliveries = 0;
    int measurements = 0;
    CRectD lastTotal;
    CRectD lastClip;
    int failDeliveries = 0; // the next n deliveries fail
    std::function<void()> onDeliver;
    std::function<void()> onMeasure;
};

// Owns the areas of one window and their handlers; destroys children first.
class LayoutTree {
public:
    LayoutTree() = default;
    LayoutTree(const LayoutTree&) = delete;
    LayoutTree& operator=(const LayoutTree&) = delete;
    ~LayoutTree();

    // A root of this size (pixel rules).
    CViewArea* root(double width, double height);
    CViewArea* add(CViewArea* parent, int placement, bool isScrollable = false);
    CViewArea* add(const std::string& name, CViewArea* parent, int placement, bool isScrollable = false);
    // count inline children of parent, each width x height.
    std::vector<CViewArea*> addRow(CViewArea* parent, int count, double width, double height);
    // Destroys one area (with no children of its own) now.
    void destroy(CViewArea* area);
    RecordingHandler& handler(const CViewArea* area);
    CViewArea* operator[](const std::string& name) { return m_named.at(name); }
    CError* update() { return m_areas.front()->update(); }
    CViewArea* rootArea() { return m_areas.front(); }

private:
    std::vector<CViewArea*> m_areas;
    std::vector<std::unique_ptr<RecordingHandler>> m_handlers;
    std::map<std::string, CViewArea*> m_named;
};

struct GoldenRect {
    const char* name;
    CRectD total;
    CRectD clip;
};

// 800 x 600 window: "top" docked at the top (height 50, full width), then
// the inline "first" and "second", 100 x 30 each.
void buildInlineWindow(LayoutTree& tree);
extern const std::vector<GoldenRect> kInlineWindowGolden;

// A scrollable "pane" at (40, 70), 600 x 100, scroller bands 10 and 12,
// ratios 0.5 and offsets 0.5 / 0.25, with a horizontal scroller "hbar" of
// height 12, in a window of 2000 x 2000.
void buildScrollPane(LayoutTree& tree);
extern const std::vector<GoldenRect> kScrollPaneGolden;

// A scrollable "viewport" (0, 0, 400 x 300, scroller width 10) with the
// vertical scroller "vbar" (10 x 200) and the overlay "sheet" (400 x 300).
void buildScrollerBand(LayoutTree& tree);
extern const std::vector<GoldenRect> kScrollerBandGolden;

// "wide" (500 x 50) sticks out of the content box of "panel" (200 x 200 with
// inner borders 10), which sits in the scrollable "frame" (400 x 400) of a
// 450 x 450 window; "outside" stands right of the panel's box.
void buildUnclipChain(LayoutTree& tree);

} // namespace zul::test
