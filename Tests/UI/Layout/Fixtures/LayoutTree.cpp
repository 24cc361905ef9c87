/*
 * Builds area trees for the layout tests and records what the layout delivers to each area. Every
 * area gets its own recording handler when it is added; the tree owns both, and callers hold plain
 * pointers. The root has to be added first, because the tree's update starts from the first area
 * in its list. The build functions fill an empty tree with a known scene, and the tables beside
 * them give the total and clip rectangles expected for the named areas.
 */
#include "UI/Layout/Fixtures/LayoutTree.h"

#include "Core/CError.h"

namespace zul::test {

// Refused deliveries are counted and recorded too. The hook runs after the rectangles are stored,
// so it can read them, and before the failure counter is tested, so it can make this very delivery
// fail. A counter of 2 refuses two deliveries and lets the third through.
CError* RecordingHandler::handleViewAreaUpdate(const CRectD& total, const CRectD& clip)
{
    CViewAreaUpdateHandler::handleViewAreaUpdate(total, clip);
    ++deliveries;
    lastTotal = total;
    lastClip = clip;
    if (onDeliver)
        onDeliver();
    if (failDeliveries > 0) {
        --failDeliveries;
        return ZUL_ERROR(CString(), CString("delivery refused"));
    }
    return nullptr;
}

CError* RecordingHandler::updateCompactSize()
{
    ++measurements;
    if (onMeasure)
        onMeasure();
    return nullptr;
}

// A parent must exist before its child can be added, so deleting from the back removes children
// first. The handlers are members and go only after this body has run, so they outlive the areas
// that point to them.
LayoutTree::~LayoutTree()
{
    while (!m_areas.empty()) {
        delete m_areas.back();
        m_areas.pop_back();
    }
}

CViewArea* LayoutTree::root(double width, double height)
{
    CViewArea* area = add(nullptr, CViewArea::kFull);
    area->setWidth(width);
    area->setHeight(height);
    return area;
}

CViewArea* LayoutTree::add(CViewArea* parent, int placement, bool isScrollable)
{
    // The handler must exist before the area is created with it. It lives on the heap, so its
    // address holds when the vector grows.
    m_handlers.push_back(std::make_unique<RecordingHandler>());
    CViewArea* area = nullptr;
    // A failed creation is logged and leaves the pointer null. The area is then not listed, and
    // the caller gets null.
    CError::logAndDelete(CViewArea::create(m_handlers.back().get(), parent, isScrollable, area));
    if (area) {
        m_areas.push_back(area);
        area->setPlacement(placement);
    }
    return area;
}

CViewArea* LayoutTree::add(const std::string& name, CViewArea* parent, int placement, bool isScrollable)
{
    CViewArea* area = add(parent, placement, isScrollable);
    // A name used twice refers to the area added last.
    m_named[name] = area;
    return area;
}

std::vector<CViewArea*> LayoutTree::addRow(CViewArea* parent, int count, double width, double height)
{
    std::vector<CViewArea*> row;
    for (int i = 0; i < count; ++i) {
        row.push_back(add(parent, CViewArea::kInline));
        row.back()->setWidth(width);
        row.back()->setHeight(height);
    }
    return row;
}

// The area leaves the list before it is deleted, otherwise the destructor would delete it a second
// time. Its handler stays until the tree goes. The name map is not touched, so the name of a
// destroyed area must not be looked up again.
void LayoutTree::destroy(CViewArea* area)
{
    for (auto it = m_areas.begin(); it != m_areas.end(); ++it)
        if (*it == area) {
            m_areas.erase(it);
            break;
        }
    delete area;
}

RecordingHandler& LayoutTree::handler(const CViewArea* area)
{
    // The cast holds for areas made by add, which gives each one a RecordingHandler as its owner.
    return *static_cast<RecordingHandler*>(area->owner());
}

void buildInlineWindow(LayoutTree& tree)
{
    CViewArea* root = tree.root(800, 600);
    CViewArea* top = tree.add("top", root, CViewArea::kTop);
    top->setHeight(50);
    top->setWidthRatio(1);
    for (const char* name : {"first", "second"}) {
        CViewArea* item = tree.add(name, root, CViewArea::kInline);
        item->setWidth(100);
        item->setHeight(30);
    }
}

// The docked area takes 50 of the 600 pixels in height. The two inline items form a row 200 wide,
// centred in the rest: x = (800 - 200) / 2 = 300 and y = 50 + (550 - 30) / 2 = 310.
const std::vector<GoldenRect> kInlineWindowGolden = {
    {"top", {0, 0, 800, 50}, {0, 0, 800, 50}},
    {"first", {300, 310, 100, 30}, {300, 310, 100, 30}},
    {"second", {400, 310, 100, 30}, {400, 310, 100, 30}},
};

void buildScrollPane(LayoutTree& tree)
{
    CViewArea* root = tree.root(2000, 2000);
    CViewArea* pane = tree.add("pane", root, CViewArea::kOverlay, true);
    pane->setOuterBorderLeft(40);
    pane->setOuterBorderTop(70);
    pane->setWidth(600);
    pane->setHeight(100);
    pane->setScrollerWidth(10);
    pane->setScrollerHeight(12);
    pane->setRatioX(0.5);
    pane->setRatioY(0.5);
    pane->setOffsetX(0.5);
    pane->setOffsetY(0.25);
    CViewArea* bar = tree.add("hbar", pane, CViewArea::kScrollerH);
    bar->setWidth(590);
    bar->setHeight(12);
}

// The clip is the pane without its scroller bands: 600 - 10 = 590 by 100 - 12 = 88. Dividing by
// the ratio 0.5 gives a total of 1180 x 176. The offsets shift it by their share of that total: x
// = 40 - 0.5 * 1180 = -550 and y = 70 - 0.25 * 176 = 26. The scroller starts below the clip, at 70
// + 88 = 158.
const std::vector<GoldenRect> kScrollPaneGolden = {
    {"pane", {-550, 26, 1180, 176}, {40, 70, 590, 88}},
    {"hbar", {40, 158, 590, 12}, {40, 158, 590, 12}},
};

void buildScrollerBand(LayoutTree& tree)
{
    CViewArea* root = tree.root(800, 600);
    CViewArea* viewport = tree.add("viewport", root, CViewArea::kOverlay, true);
    viewport->setWidth(400);
    viewport->setHeight(300);
    viewport->setScrollerWidth(10);
    CViewArea* bar = tree.add("vbar", viewport, CViewArea::kScrollerV);
    bar->setWidth(10);
    bar->setHeight(200);
    CViewArea* sheet = tree.add("sheet", viewport, CViewArea::kOverlay);
    sheet->setWidth(400);
    sheet->setHeight(300);
}

// The band of 10 leaves 390 for content, and the scroller sits there, outside the viewport's clip.
// The sheet keeps its full width of 400 as its total, but its clip ends at 390.
const std::vector<GoldenRect> kScrollerBandGolden = {
    {"viewport", {0, 0, 390, 300}, {0, 0, 390, 300}},
    {"vbar", {390, 0, 10, 200}, {390, 0, 10, 200}},
    {"sheet", {0, 0, 400, 300}, {0, 0, 390, 300}},
};

void buildUnclipChain(LayoutTree& tree)
{
    CViewArea* root = tree.root(450, 450);
    CViewArea* frame = tree.add("frame", root, CViewArea::kOverlay, true);
    frame->setWidth(400);
    frame->setHeight(400);
    CViewArea* panel = tree.add("panel", frame, CViewArea::kOverlay);
    panel->setWidth(200);
    panel->setHeight(200);
    // The four setters share one signature, so a loop over member pointers can give every side the
    // same border.
    for (const auto side : {&CViewArea::setInnerBorderLeft, &CViewArea::setInnerBorderTop,
                            &CViewArea::setInnerBorderRight, &CViewArea::setInnerBorderBottom})
        (panel->*side)(10);
    CViewArea* wide = tree.add("wide", panel, CViewArea::kTop);
    wide->setWidth(500);
    wide->setHeight(50);
    wide->setAlignmentH(-1);
    CViewArea* outside = tree.add("outside", panel, CViewArea::kBottom);
    outside->setWidth(20);
    outside->setHeight(20);
    outside->setAlignmentH(-1);
    // A border of 250 is more than the panel's whole width of 200, which pushes the area past the
    // panel's right edge.
    outside->setOuterBorderLeft(250);
}

} // namespace zul::test
