// A thumb drag of a vertical scroller bar over a text view of 5,000
// paragraphs on the built-in skin, in a 320 x 240 window: each move of the
// drag (one pixel down or back up) and the render pass after it, against
// the same offset change written straight into the text view's "offset-y"
// (one invalidation) and rendered, in the same run. The closing line prints
// the time and the tiles painted per move of each, and the ratio of times.
#include "Core/CAttrMap.h"
#include "Core/CCoreCreators.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CResourceIndex.h"
#include "Core/CTimerClass.h"
#include "RatioReporter.h"
#include "Support/UI/CHeadlessRenderer.h"
#include "UI/Controls/Scrollers/CScrollerBar.h"
#include "UI/Controls/Scrollers/ScrollersCreators.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/UIParamsCreators.h"
#include "UI/Resources/ResourcesCreators.h"
#include "UI/Resources/SkinTree.h"
#include "UI/Text/TextCreators.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Views/ViewsCreators.h"
#include "WindowBench.h"
#include "skinResources.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace zul;

constexpr int kParagraphs = 5000;

// Makes the headless renderer available under the tag that the scene uses for its window.
const CCreatorRecord kScrollerBenchCreators[] = {
    ZUL_CREATOR("test:headless-renderer", CHeadlessRenderer),
    ZUL_CREATOR_TABLE_END,
};

// A child through its life cycle; with open, the caller adds its children
// and finishes it.
CObject* add(CObject& parent, const char* tag, const std::string& name, const bench::Attrs& attrs, bool open = false)
{
    CObject* child = bench::add(parent, tag, name.c_str(), attrs);
    if (!open)
        bench::finish(child);
    return child;
}

// The editor's window with the text and its bar, built once for all runs.
struct ScrolledText {
    // Two separate trees: shared holds the skin, and root holds the window with its views. The
    // struct destroys both itself; the other pointers are borrowed from the root tree.
    CObject* shared = nullptr;
    CObject* root = nullptr;
    CHeadlessRenderer* renderer = nullptr;
    CWindowSharedData* data = nullptr;
    CView* text = nullptr;
    CScrollerBar* bar = nullptr;

    ScrolledText()
    {
        // All tables are registered before the first object is made by its tag.
        for (const CCreatorRecord* table : {kCoreCreators, kViewsCreators, kResourcesCreators, kUIParamsCreators,
                                            kTextCreators, kScrollersCreators, kScrollerBenchCreators})
            CError::logAndDelete(CCreatorRegistry::registerTable(table));
        CError::logAndDelete(CTimerClass::instance().init(CString("Bench Scrollers ")));
        CResourceIndex::addTable(skinResources);
        shared = new CObject;
        shared->makeRoot();
        shared->setNotifyServer(nullptr);
        // The shared root is set before the window is built, because the text and the bar name
        // their font and image set through "shared::" paths.
        CObject::setSharedRoot(shared);
        CError::logAndDelete(buildSkinTree(*shared));

        root = new CObject;
        root->makeRoot();
        root->setNotifyServer(new CNotifyServer);
        CObject* ui = add(*root, "ui:ui-event-bridge", "ui", {});
        data = dynamic_cast<CWindowSharedData*>(add(*ui, "ui:window-shared-data", "window-shared-data", {}));
        renderer = dynamic_cast<CHeadlessRenderer*>(add(*ui, "test:headless-renderer", "window", {}));
        add(*ui, "ui:dynamic-palette", "palette", {});
        // The bar's timer-tag names this template, so it is registered before the bar is made.
        CObject* timerTemplate = nullptr;
        CError::logAndDelete(ui->addChild(timerTemplate, CString("core:object"), CString("timer"), false));
        timerTemplate->setDefinition(new bench::CTimerTemplate);
        ui->addTemplate(CString("core:timer"), timerTemplate);
        // The renderer is registered by its full name, which it has only once it stands in the
        // tree.
        data->registerRenderer(renderer->fullName());
        // Left open, so that the text and the bar's container can be added before it is finished.
        // Its window attribute, ui.window, is the path of the renderer added above.
        auto* rootView = dynamic_cast<CView*>(add(*ui, "ui:view", "root",
                                                  {{"is-root-view", "1"},
                                                   {"window", "ui.window"},
                                                   {"palette", "Default"},
                                                   {"color", "Panel"},
                                                   {"width", "320"},
                                                   {"height", "240"}},
                                                  true));
        renderer->setRootView(rootView);
        // The text covers x 10 to 290 and y 10 to 230. The bar's container starts at x 296 with
        // the same top and height, so the two stand side by side with a gap of 6 pixels.
        CObject* textObject = add(*rootView, "ui:textview", "text",
                                  {{"placement", "overlay"},
                                   {"alignment-h", "left"},
                                   {"alignment-v", "top"},
                                   {"outer-border", "L10 T10"},
                                   {"width", "280"},
                                   {"height", "220"},
                                   {"font-name", "shared::font.base"},
                                   {"text-color", "/PanelText"},
                                   {"is-read-only", "1"},
                                   {"is-scrollable", "1"}},
                                  true);
        // Every paragraph is finished on its own, and the text view only after the last of them.
        // The number in the content makes each paragraph's text different.
        for (int i = 0; i < kParagraphs; ++i)
            add(*textObject, "ui:textview-p", "p",
                {{"content", "Paragraph " + std::to_string(i) + ": gain, frequency, q and the band's dynamics"}});
        bench::finish(textObject);
        text = dynamic_cast<CView*>(textObject);
        // The container names the text as its scrolled view by a sibling path, so the text is
        // built first.
        CObject* container = add(*rootView, "ui:view", "v",
                                 {{"placement", "overlay"},
                                  {"alignment-h", "left"},
                                  {"alignment-v", "top"},
                                  {"outer-border", "L296 T10"},
                                  {"width", "12"},
                                  {"height", "220"},
                                  {"scrolled-view", "^.text"}},
                                 true);
        // Fills the container, 12 by 220 pixels. BM_DirectOffsetWrite relies on that height for
        // its step.
        bar = dynamic_cast<CScrollerBar*>(add(*container, "ui:scroller-bar", "bar",
                                              {{"placement", "top"},
                                               {"width", "full"},
                                               {"height", "full"},
                                               {"timer-tag", "core:timer"},
                                               {"image-set", "shared::is.scroller"},
                                               {"image-set-range", "BarV"},
                                               {"color", "ScrollerBar"},
                                               {"is-vertical", "1"}}));
        // Finished from the inside out: the container once it has its bar, then the root view once
        // it has both children.
        bench::finish(container);
        bench::finish(rootView);
        // A first render before the scroll event, so that the event meets views that have been
        // laid out and painted.
        CError::logAndDelete(renderer->render());
        CAttrMap scroll;
        // Scrolls to the middle, so that a move of one pixel either way is not stopped at an end
        // of the text.
        scroll.findOrInsert("offset")->setDouble(0.5);
        CError::logAndDelete(bar->runEvent(CString("scroll"), scroll));
        // Paints the jump to the middle now, so that it is not charged to the first timed move.
        CError::logAndDelete(renderer->render());
    }
    ~ScrolledText()
    {
        // The window's tree goes first, as its views refer to the skin in the shared tree. The
        // shared root is then cleared so that it does not point to a destroyed object.
        root->destroyTree();
        shared->destroyTree();
        CObject::setSharedRoot(nullptr);
    }
    // A mouse message at a bar-relative point, the pointer there as the
    // window's routing leaves it for drags.
    void mouse(const char* name, double y)
    {
        // A reference, so the writes below change the window's own pointer record.
        CWindowSharedData::PointerRecord& record = data->pointer();
        // The record takes the bar's origin plus the point, while the event's attributes take the
        // point relative to the bar, and both have to name the same place. The 6 is the middle of
        // the 12 pixel wide bar: with its left edge at 296 the record gets 302.
        record.x = record.dragX = bar->area->total().x + 6;
        record.y = record.dragY = bar->area->total().y + y;
        CAttrMap attrs;
        attrs.findOrInsert("x")->setDouble(6);
        attrs.findOrInsert("y")->setDouble(y);
        CError::logAndDelete(bar->runEvent(CString(name), attrs));
    }
    double thumbCentre() const
    {
        // The middle of the thumb as the bar last placed it, relative to the bar as mouse()
        // expects it: a thumb at y 100 with height 20 gives 110.
        const CRectD& thumb = bar->partRects[CScrollerBar::kThumbPart];
        return thumb.y + thumb.height / 2;
    }
};

ScrolledText& scene()
{
    // Built on the first call and kept until the program ends. Both benchmarks and all their
    // repeated calls share it, so the 5,000 paragraphs are made once, and the scroll position
    // carries over from one run to the next.
    static ScrolledText built;
    return built;
}

// The benchmarks fill in the tiles; main adds the time to its own copies after the run.
struct Figures {
    double tilesPerMove = 0;
    double time = 0;
};
// The benchmark library may call a function several times while it settles the number of
// iterations. Each call overwrites its entry, so the last one stays.
std::map<std::string, Figures> g_figures;

void BM_ThumbDragMove(benchmark::State& state)
{
    ScrolledText& s = scene();
    // Read once, before the press. The thumb moves during the drag, so moves measured from its
    // current place would drift instead of going back and forth.
    const double start = s.thumbCentre();
    s.mouse("mouse-press", start);
    const int tilesBefore = s.renderer->paintedSectors();
    long moves = 0;
    for (auto _ : state) {
        // Even moves go one pixel down and odd ones back to the start, so each differs from the
        // one before and has something to scroll. A pointer that stayed put would time an event
        // without a change.
        s.mouse("mouse-move", start + (moves % 2 == 0 ? 1 : 0));
        // Part of the timed step: the cost of a move includes painting what it invalidated.
        CError::logAndDelete(s.renderer->render());
        ++moves;
    }
    // What one move scrolls, to check the drag moves the text at all.
    const double before = s.text->getAttrDouble(CString("offset-y"), 0);
    // Goes on with the same alternation, so it again differs from the last timed move. After four
    // moves the pointer is at the start, and this one goes a pixel down.
    s.mouse("mouse-move", start + (moves % 2 == 0 ? 1 : 0));
    const double after = s.text->getAttrDouble(CString("offset-y"), 0);
    // The sign depends on whether the number of moves was even or odd, so only the size of the
    // change is reported.
    state.counters["offset/move"] = after > before ? after - before : before - after;
    // Ends the drag, so that a later call of the function begins with a press of its own.
    s.mouse("mouse-release", start);
    CError::logAndDelete(s.renderer->render());
    g_figures["drag"].tilesPerMove = double(s.renderer->paintedSectors() - tilesBefore) / double(moves);
    state.counters["tiles/move"] = g_figures["drag"].tilesPerMove;
}

// The reference: the offset a one-pixel move gives, written straight into
// the text view.
void BM_DirectOffsetWrite(benchmark::State& state)
{
    ScrolledText& s = scene();
    const double base = s.text->getAttrDouble(CString("offset-y"), 0);
    // One pixel as a share of the bar's height: with 220 pixels the step is 1/220, about 0.0045.
    const double step = 1.0 / s.bar->area->total().height;
    const int tilesBefore = s.renderer->paintedSectors();
    long moves = 0;
    for (auto _ : state) {
        // Alternates between base plus one step and base, as the drag does between its two points,
        // so every write changes the offset.
        CError::logAndDelete(s.text->setAttrDouble(CString("offset-y"), base + (moves % 2 == 0 ? step : 0), true));
        CError::logAndDelete(s.renderer->render());
        ++moves;
    }
    g_figures["direct"].tilesPerMove = double(s.renderer->paintedSectors() - tilesBefore) / double(moves);
    // Set under the same counter name as the drag's measured change, so the two can be compared.
    state.counters["offset/move"] = step;
    state.counters["tiles/move"] = g_figures["direct"].tilesPerMove;
}

BENCHMARK(BM_ThumbDragMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DirectOffsetWrite)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(&bench::seconds());
    // Has to come before the figures are read: the runs fill the tiles, and the times are looked
    // up afterwards by the benchmarks' names, so renaming a benchmark means changing its key
    // below.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Figures drag = g_figures["drag"];
    Figures direct = g_figures["direct"];
    drag.time = bench::seconds()["BM_ThumbDragMove"];
    direct.time = bench::seconds()["BM_DirectOffsetWrite"];
    // The time stays zero when a filter leaves the direct write out, because looking up a missing
    // key adds a zero entry. The line is then not printed, which also avoids dividing by zero.
    if (direct.time > 0)
        std::printf("thumb drag over %d paragraphs: %.1f us and %.1f tiles per move; direct offset write: %.1f us "
                    "and %.1f tiles; %.2f x\n",
                    kParagraphs, drag.time, drag.tilesPerMove, direct.time, direct.tilesPerMove,
                    drag.time / direct.time);
    benchmark::Shutdown();
    return 0;
}
