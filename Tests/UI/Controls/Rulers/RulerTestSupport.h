#pragma once

// A main window of 400 x 400 holding a min-max "range" (-24 .. 24 unless
// told), a filled view "graph" at x, y of w x h, and rulers beside it whose
// labels are plain views from the template "ruler-label" (overlay, top
// left), which keep their title as an attribute. The product's template
// names a text view.

#include "RendererTestSupport.h"
#include "UI/Controls/Rulers/CRuler.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaSolver.h"

#include <string>
#include <vector>

namespace zul::rulers_test {

using windows_test::Attrs;
using windows_test::node;

class RulerTest : public windows_test::RendererTest {
protected:
    void SetUp() override;

    // The window with the graph and one ruler "ruler" (its attributes after
    // the defaults: ruled view, range, label template, size 40, format
    // "%.0f", steps 6 and 3, labels and hairlines shown). The first error.
    std::string buildRuler(const char* placement, Attrs rulerAttrs, int x = 50, int y = 40, int w = 300, int h = 300,
                           Attrs rangeAttrs = {}, std::vector<CodeNode> more = {}, double uiScale = 1.0);
    // One layout pass of the window.
    void layout();
    // Whether the ruler's area waits for the next layout pass.
    bool isQueued() const;
    // The titles of the shown label views, in label order.
    std::vector<std::string> shownTitles() const;

    // The ruler named name of the window.
    CRuler* ruler(const char* name) const;

    CRuler* m_ruler = nullptr;
    CView* m_graph = nullptr;
    CView* m_main = nullptr;
    int m_hairlineUpdates = 0;
};

} // namespace zul::rulers_test
