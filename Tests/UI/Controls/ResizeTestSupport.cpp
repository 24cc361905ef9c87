/*
 * Stands up a main window with a resizer, a size bridge and a grip, and drives them by hand. SetUp
 * makes the bridge and the host window, then buildMain adds the main window and fetches the
 * pointers that the other helpers use, so it has to succeed before any input. Pointer helpers
 * write the position into the window's record and run the handle's event; tick runs the resizer's
 * timer event in place of a real timer. The outcome is read from rootSize, windowResizes and the
 * bridge's writes.
 */
#include "ResizeTestSupport.h"

#include "Core/CAttrMap.h"
#include "Platform/CVisibleWindows.h"
#include "UI/CWindowClass.h"
#include "UI/Controls/ControlsCreators.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Params/UIParamsCreators.h"

#include <cmath>

namespace zul::controls_test {

// The write is recorded before echo is looked at. With echo off a test still sees the request, but
// values keep their old content and no parameter is told.
void CSizeBridge::setValue(int, int element, CUIParamValue value)
{
    writes.push_back({element, value[0]});
    if (!echo)
        return;
    values[element] = value[0];
    changed(element, 1);
}

// Writes are recorded as plain values: 0.5 becomes 10 + 0.5 * 2990 = 1505.
void CSizeBridge::setNormalizedValues(int, int first, int count, const CUIParamValue* normalized, bool)
{
    for (int e = 0; e < count; ++e)
        writes.push_back({first + e, normToValue(normalized[e][0], 0)});
    if (!echo)
        return;
    // The whole range is stored before the single change event, so a listener reading back on that
    // event finds width and height both new.
    for (int e = 0; e < count; ++e)
        values[first + e] = normToValue(normalized[e][0], 0);
    changed(first, count);
}

// The event carries the group, the first element and the count; an error from a listener is logged
// and freed here, not returned.
void CSizeBridge::changed(int first, int count)
{
    CAttrMap attrs;
    attrs.findOrInsert("group")->setInt(0);
    attrs.findOrInsert("element-offset")->setInt(first);
    attrs.findOrInsert("element-count")->setInt(count);
    CError::logAndDelete(sendEvent(CString("param-change"), attrs, false));
}

namespace {

void registerClasses()
{
    // SetUp runs for each test, and more often where a test rebuilds its fixture, but the creator
    // tables are to be registered once per process.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    static const CCreatorRecord testCreators[] = {
        {"test:size-bridge", &createObjectOf<CSizeBridge>, &CObject::declareMembers},
        ZUL_CREATOR_TABLE_END,
    };
    windows_test::registerCreatorsOnce(kControlsCreators);
    EXPECT_EQ(CCreatorRegistry::registerTable(kUIParamsCreators), nullptr);
    EXPECT_EQ(CCreatorRegistry::registerTable(testCreators), nullptr);
}

} // namespace

void ResizeTest::SetUp()
{
    RendererTest::SetUp();
    registerClasses();
    // The resizer in buildMain names this template as its timer-tag, so it must exist by then.
    addCodeTemplate(*m_ui, "core:timer", "core:timer", node("core:timer", "", {}));
    ASSERT_EQ(build(node("test:size-bridge", "size-bridge", {})), "");
    m_bridge = dynamic_cast<CSizeBridge*>(m_root->findObject(CString("ui.size-bridge")));
    m_host = CVisibleWindows::createWindow(CWindowClass::instance().uiWindowClassName().chars16(), u"host",
                                           CVisibleWindows::kStylePopup, {100, 100, 2100, 1600}, nullptr);
    m_root->setAttrPtr(CString("ParentWindow"), m_host, false);
}

void ResizeTest::TearDown()
{
    // The base goes first, while the host window still exists; the host is destroyed after it.
    RendererTest::TearDown();
    if (m_host)
        CWindowSystem::destroyWindow(m_host);
    // Clearing the handle keeps a repeated TearDown from destroying the same window twice.
    m_host = nullptr;
}

// On an error the member pointers may be null, so callers check the returned line before using the
// helpers.
std::string ResizeTest::buildMain(Attrs rootAttrs, bool withParam, double scale, Attrs resizerAttrs)
{
    Attrs root{
        {"test-scale", std::to_string(scale)}, {"width", "770"}, {"height", "630"}, {"window-alignment", "bottom"}};
    const Attrs limits{{"min-window-width", "770"},
                       {"min-window-height", "500"},
                       {"max-window-width", "9999"},
                       {"max-window-height", "9999"}};
    for (const auto& limit : limits) {
        // A default limit is left out as soon as rootAttrs names it, and the value "-" is then
        // dropped below. So {"max-window-width", "-"} gives a window with no such attribute at
        // all.
        const bool given = std::any_of(rootAttrs.begin(), rootAttrs.end(),
                                       [&](const auto& attr) { return attr.first == limit.first; });
        if (!given)
            root.push_back(limit);
    }
    for (const auto& attr : rootAttrs) {
        if (attr.second != "-")
            root.push_back(attr);
    }
    Attrs resizer{{"root-view", "^^"}, {"timer-tag", "core:timer"}, {"update-fps", "15"}};
    resizer.insert(resizer.end(), resizerAttrs.begin(), resizerAttrs.end());
    std::vector<CodeNode> params;
    if (withParam)
        params.push_back(node("ui:ui-param", "ui-param-winsize", {{"bridge", "ui.size-bridge"}, {"element", "0"}}));
    CodeNode grip = node("ui:win-resize-handle", "grip",
                         {{"placement", "overlay"},
                          {"alignment-h", "right"},
                          {"alignment-v", "bottom"},
                          {"width", "16"},
                          {"height", "16"},
                          {"is-intercepting", "true"},
                          {"window-resizer", "ui.main.window.window-resizer"}});
    CodeNode window = windows_test::windowNode("main", root, {{"is-main-window", "true"}}, {grip}, "test:scaled-root");
    // The resizer goes under the first child of the window node, which is what the path
    // ui.main.window.window-resizer in the grip relies on.
    window.children[0].children.push_back(node("ui:window-resizer", "window-resizer", resizer, params));
    std::string error = build(window);
    m_main = view("ui.main");
    m_resizer = dynamic_cast<CWindowResizer*>(m_root->findObject(CString("ui.main.window.window-resizer")));
    m_handle = dynamic_cast<CWinResizeHandle*>(m_root->findObject(CString("ui.main.grip")));
    return error;
}

void ResizeTest::tick()
{
    ASSERT_NE(m_resizer, nullptr);
    EXPECT_EQ(linesOf(m_resizer->runEvent(CString("update-timer"))), std::vector<std::string>{});
}

// The routing puts the pointer into the record before it tells the view.
void ResizeTest::pointerEvent(const char* name, double x, double y)
{
    CWindowSharedData::PointerRecord* record = m_handle->getWindowPointerRecord();
    // A failed ASSERT leaves only this helper; the test itself carries on.
    ASSERT_NE(record, nullptr);
    record->dragX = x;
    record->dragY = y;
    CAttrMap attrs;
    EXPECT_EQ(linesOf(m_handle->runEvent(CString(name), attrs)), std::vector<std::string>{});
}

void ResizeTest::release()
{
    CAttrMap attrs;
    EXPECT_EQ(linesOf(m_handle->runEvent(CString("mouse-release"), attrs)), std::vector<std::string>{});
}

std::pair<int, int> ResizeTest::rootSize() const
{
    // Layout sizes are doubles, so they are rounded, not cut: 769.6 counts as 770.
    const CRectD& total = m_main->area->total();
    return {int(std::lround(total.width)), int(std::lround(total.height))};
}

int ResizeTest::windowResizes() const
{
    return int(calls("SetWindowPos").size());
}

} // namespace zul::controls_test
