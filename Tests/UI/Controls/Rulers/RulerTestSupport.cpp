/*
 * Builds the window that the ruler tests share and reads back what its ruler shows. SetUp
 * registers the creators and the label template, buildRuler then makes the window from nodes,
 * attaches the probe and runs layout until the ruler has its lines and labels. Ruler, graph and
 * window are kept in members that the other methods use, so buildRuler has to succeed before any
 * of them is called.
 */
#include "RulerTestSupport.h"

#include "UI/Controls/Rulers/RulersCreators.h"
#include "UI/Params/UIParamsCreators.h"

namespace zul::rulers_test {

void RulerTest::SetUp()
{
    // The base goes first, as the template below is added to the m_ui it provides.
    RendererTest::SetUp();
    windows_test::registerCreatorsOnce(kUIParamsCreators);
    windows_test::registerCreatorsOnce(kRulersCreators);
    addCodeTemplate(*m_ui, "ruler-label", "ui:view",
                    node("", "", {{"placement", "overlay"}, {"alignment-h", "left"}, {"alignment-v", "top"}}));
}

std::string RulerTest::buildRuler(const char* placement, Attrs rulerAttrs, int x, int y, int w, int h, Attrs rangeAttrs,
                                  std::vector<CodeNode> more, double uiScale)
{
    Attrs range{{"min", "-24"}, {"max", "24"}, {"scale-power", "1"}};
    // The caller's pairs follow the defaults, here and for the ruler. Tests that pass
    // "is-show-labels" as "0" rely on the later of two equal names counting.
    range.insert(range.end(), rangeAttrs.begin(), rangeAttrs.end());
    Attrs attrs{{"placement", placement},     {"ruled-view", "^.graph"}, {"min-max", "^.range"},
                {"label-tag", "ruler-label"}, {"ruler-size", "40"},      {"label-size", "20"},
                {"label-format", "%.0f"},     {"step-major", "6"},       {"step-minor", "3"},
                {"is-show-labels", "1"},      {"is-show-hairlines", "1"}};
    attrs.insert(attrs.end(), rulerAttrs.begin(), rulerAttrs.end());
    std::vector<CodeNode> children{
        node("ui:min-max", "range", range),
        node("test:render-probe", "probe", {}),
        windows_test::fill("graph", {{"placement", "overlay"},
                                     {"alignment-h", "left"},
                                     {"alignment-v", "top"},
                                     {"outer-border", "L" + std::to_string(x) + " T" + std::to_string(y)},
                                     {"width", std::to_string(w)},
                                     {"height", std::to_string(h)},
                                     {"fill", "202020"}}),
    };
    // The caller's nodes go before the ruler, so what its attributes name, such as a titles list,
    // already exists when it is made.
    children.insert(children.end(), more.begin(), more.end());
    children.push_back(node("ui:ruler", "ruler", attrs));
    const std::string error = build(windows_test::windowNode(
        "main",
        {{"width", "400"}, {"height", "400"}, {"window-alignment", "bottom"}, {"test-scale", std::to_string(uiScale)}},
        {{"is-main-window", "true"}}, children, "test:scaled-root"));
    if (!error.empty())
        return error;
    m_main = view("ui.main");
    m_graph = view("ui.main.graph");
    m_ruler = dynamic_cast<CRuler*>(view("ui.main.ruler"));
    if (!m_main || !m_graph || !m_ruler)
        return "not built";
    // The probe listens before the first layout pass, so it also records the first hairline
    // update.
    m_main->findObject(CString(".probe"))
        ->listenObject(m_ruler->fullName(), CString("hairlines-update"), CString("render-seen"));
    layout();
    // The first pass places the graph and the ruler; this request makes the second compute the
    // lines from those settled areas.
    m_ruler->requestUpdate();
    layout();
    return "";
}

void RulerTest::layout()
{
    // An EXPECT, so a failing pass is reported and the test goes on. Tests that want an error call
    // update themselves.
    EXPECT_EQ(linesOf(m_main->area->update()), std::vector<std::string>{});
}

CRuler* RulerTest::ruler(const char* name) const
{
    // Null both when there is no such object and when it isn't a ruler.
    return dynamic_cast<CRuler*>(m_main->findObject(CString(".").append(CString(name))));
}

bool RulerTest::isQueued() const
{
    // No list at all means that nothing is queued.
    const CViewAreaList* changed = m_ruler->area->store().changedList();
    if (!changed)
        return false;
    for (CViewArea* area : *changed) {
        if (area == m_ruler->area)
            return true;
    }
    return false;
}

std::vector<std::string> RulerTest::shownTitles() const
{
    std::vector<std::string> titles;
    // Counts labels, not views: after a shrink there are views left over beyond the last label. A
    // slot may also be null after a failed creation.
    for (size_t i = 0; i < m_ruler->scale.labels.size(); ++i) {
        CView* label = m_ruler->labelViews[i];
        if (label && label->ownOpacity > 0.5)
            titles.push_back(textOf(label->getAttrStringCopy(CString("title"))));
    }
    return titles;
}

} // namespace zul::rulers_test
