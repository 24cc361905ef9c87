// A logarithmic ruler (20 Hz .. 20 kHz) beside a 600 pixel wide view: update
// passes that reuse the ruler's label views, against passes that make every
// label view anew (the views destroyed before each pass). Both run in
// alternating batches (BatchTimer), so the ratio is a median of ratios
// measured side by side; the passes argument shows that the time per pass
// stays the same however many passes run.
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CObjectDefinition.h"
#include "Platform/CWindowSystem.h"
#include "UI/Controls/Rulers/CRuler.h"
#include "UI/Controls/Rulers/RulersCreators.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/UIParamsCreators.h"

#include "BatchTimer.h"
#include "RatioReporter.h"
#include "WindowBench.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace zul;

namespace {

// Takes each message and drops it, so that logging during a timed pass prints nothing through this
// observer.
void quietLog(const CString&, void*) {}

// Holds nothing but the end marker: the benchmark brings no classes of its own, but
// registerWindowClasses takes a table.
const CCreatorRecord kBenchCreators[] = {ZUL_CREATOR_TABLE_END};

// The label template: a plain view placed by its outer borders.
class CLabelTemplate : public CObjectDefinition {
public:
    CLabelTemplate() : CObjectDefinition(CString("ui:view")) {}
    CError* applyAttributes(CObject& target) const override
    {
        // Each entry is a pair of attribute name and value. The first one that fails ends the
        // loop, and its error passes to the caller, so a target may be left with only some of the
        // attributes set.
        for (const char* const* attr : {kPlacement, kAlignH, kAlignV})
            if (CError* error = target.setAttrString(CString(attr[0]), CString(attr[1]), false))
                return error;
        return nullptr;
    }
    CError* buildChildren(CObject&) const override { return nullptr; }

private:
    static constexpr const char* kPlacement[2] = {"placement", "overlay"};
    static constexpr const char* kAlignH[2] = {"alignment-h", "left"};
    static constexpr const char* kAlignV[2] = {"alignment-v", "top"};
};

// Adds an object and finishes it at once, which suits objects that get no children here. The root
// view does not go through it, since its children have to be added before it is finished.
CObject* built(CObject& parent, const char* tag, const char* name, const bench::Attrs& attrs)
{
    CObject* made = bench::add(parent, tag, name, attrs);
    bench::finish(made);
    return made;
}

struct Editor {
    // Owns the whole tree. The root and ruler pointers below are borrowed from it and dangle once
    // it is reset.
    std::unique_ptr<bench::EditorTree> tree = std::make_unique<bench::EditorTree>();
    CView* root = nullptr;
    CRuler* ruler = nullptr;

    Editor()
    {
        CObject& ui = *tree->ui;
        CObject* label = nullptr;
        // addChild hands the new object back through label. The template is registered before the
        // ruler is built, because the ruler's label-tag refers to it by the name ruler-label.
        CError::logAndDelete(ui.addChild(label, CString("core:object"), CString("label"), false));
        label->setDefinition(new CLabelTemplate);
        ui.addTemplate(CString("ruler-label"), label);
        root = dynamic_cast<CView*>(
            bench::add(ui, "ui:view", "root", {{"is-root-view", "1"}, {"width", "700"}, {"height", "400"}}));
        // The range and the graph come before the ruler, whose min-max and ruled-view attributes
        // name them as siblings.
        built(*root, "ui:min-max", "hz", {{"min", "20"}, {"max", "20000"}, {"is-log", "1"}, {"scale-power", "1"}});
        built(*root, "ui:view", "graph",
              {{"placement", "overlay"},
               {"alignment-h", "left"},
               {"alignment-v", "top"},
               {"outer-border", "L50 T20"},
               {"width", "600"},
               {"height", "300"}});
        ruler = dynamic_cast<CRuler*>(built(*root, "ui:ruler", "ruler",
                                            {{"placement", "bottom"},
                                             {"ruled-view", "^.graph"},
                                             {"min-max", "^.hz"},
                                             {"label-tag", "ruler-label"},
                                             {"ruler-size", "20"},
                                             {"label-size", "30"},
                                             {"label-format", "%.0f"},
                                             {"is-show-labels", "1"},
                                             {"is-show-hairlines", "1"}}));
        // The root is finished last, when all its children are in place.
        bench::finish(root);
        // One pass before any timing makes the first label views, so the reused batches start with
        // views to reuse and the benchmark can check that there are some.
        pass();
    }

    ~Editor()
    {
        tree.reset();
        // Handles the window messages still queued after the tree is gone, so they don't wait for
        // the next editor's run.
        CWindowSystem::pumpMessages();
    }

    void pass()
    {
        // The request comes before the layout update, so that each pass has ruler work to do even
        // though nothing else has changed.
        ruler->requestUpdate();
        CError::logAndDelete(root->area->update());
    }

    // The label views gone, as if the ruler made them anew every pass.
    void dropLabels()
    {
        // Entries may be null and are skipped. Both lists are emptied afterwards, since the view
        // pointers would otherwise dangle and the next pass would find titles without views.
        for (CView* label : ruler->labelViews)
            if (label)
                label->destroyTree();
        ruler->labelViews.clear();
        ruler->labelTitles.clear();
    }
};

void setUp()
{
    // The benchmark function runs once or more for each argument, but the observer and the creator
    // tables are to be set up once per process.
    static bool done = false;
    if (done)
        return;
    done = true;
    CLog::setObserver(&quietLog, nullptr);
    bench::registerWindowClasses(kBenchCreators);
    CError::logAndDelete(CCreatorRegistry::registerTable(kUIParamsCreators));
    CError::logAndDelete(CCreatorRegistry::registerTable(kRulersCreators));
}

void BM_RulerPasses(benchmark::State& state)
{
    setUp();
    const auto passes = int32_t(state.range(0));
    Editor editor;
    // Without labels both contenders would do the same work and the ratio would say nothing.
    if (!editor.ruler || editor.ruler->labelViews.empty()) {
        state.SkipWithError("the ruler made no labels");
        return;
    }
    auto reused = [&] {
        for (int32_t i = 0; i < passes; ++i)
            editor.pass();
    };
    auto anew = [&] {
        for (int32_t i = 0; i < passes; ++i) {
            // Destroying the views is inside the timed batch, so the figure for new views covers
            // their removal as well as their making.
            editor.dropLabels();
            editor.pass();
        }
    };
    BatchTimer timer;
    // The divisor turns a batch into time per pass: a batch of 250 passes that takes 25 ms counts
    // as 100 us. The order of the add calls fixes the indices used below, 0 for reused and 1 for
    // anew.
    timer.add(reused, double(passes));
    timer.add(anew, double(passes));
    for (auto _ : state)
        timer.round();
    // BatchTimer keeps nanoseconds; the factor gives microseconds.
    state.counters["reused_us"] = timer.median(0) * 1e-3;
    state.counters["anew_us"] = timer.median(1) * 1e-3;
    // New views over reused ones, so 300 us against 100 us gives 3.
    state.counters["ratio"] = timer.medianRatio(1, 0);
    state.counters["labels"] = double(editor.ruler->labelViews.size());
}
// Three iterations are three rounds, and the median is the middle one. With the argument 1000 that
// makes 6,000 timed passes, 3,000 for each contender.
BENCHMARK(BM_RulerPasses)->Arg(250)->Arg(1000)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    // The second string of each column is the name of a counter set in BM_RulerPasses, so the two
    // have to change together.
    reporter.addTable("BM_RulerPasses", "log ruler update passes: label views made anew against reused (passes)",
                      {{"reused us/pass", "reused_us", "%14.1f"},
                       {"anew us/pass", "anew_us", "%14.1f"},
                       {"anew/reused", "ratio", "%12.2f"},
                       {"labels", "labels", "%8.0f"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
