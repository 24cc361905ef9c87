/*
 * Builds the editor the pop-up tests run in and turns what its views hear into plain strings that
 * a test can compare. SetUp registers the noting classes, builds the closer, the opener and the
 * run-time templates, and then the main window, inside a host window if makeHost gives one. A test
 * opens windows through toggle, request or secondaryWindow and lets time pass with pumpFor or
 * tick. The noting overrides append to the one list behind popupHeard, so its order is the order
 * of the events. Errors come back as their first line, with an empty string for success.
 */
#include "PopupWindowsSupport.h"

#include "Core/CTimer.h"
#include "Platform/CGdiSurface.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "UI/CWindowClass.h"
#include "UI/Views/CRenderClock.h"

namespace zul::windows_test {

namespace {

std::string textIn(CAttrMap& attrs, const char* name)
{
    CAttrValue* value = attrs.findValue(CString(name));
    const CString* text = value ? value->readString() : nullptr;
    return text ? textOf(*text) : std::string("<none>");
}

// Takes ownership: the error is deleted here and must not be used afterwards. The line is copied
// out before that. A null error and one without lines both give "".
std::string firstLineOf(CError* error)
{
    std::string line = error && error->lineCount() ? textOf(error->line(0)) : "";
    delete error;
    return line;
}

// The order of the entries matters, because secondaryWindow changes this list by position: entry 0
// is "is-root-view", entry 1 "is-popup-window", and the last but one "fill". New entries belong
// between "width" and "is-modal-window", or those positions must change too.
Attrs popupRootAttrs()
{
    return {{"is-root-view", "1"},          {"is-popup-window", "1"},     {"width", "120"},   {"height", "80"},
            {"window-alignment", "bottom"}, {"is-modal-window", "false"}, {"fill", "3366CC"}, {"constrain-y", "-1"}};
}

} // namespace

// Both switches are static and so outlive a test; SetUp turns them off again.
bool CNotingView::deniesClose = false;
bool CNotingView::failsCreated = false;

// One list for the whole process, made at the first call. SetUp empties it, and a test may clear
// it midway to look only at what follows.
std::vector<std::string>& popupHeard()
{
    static std::vector<std::string> entries;
    return entries;
}

// The note is taken first, so it stands in the list even when the event fails. The base class runs
// before the refusal, so failsCreated gives an error only after the base class has accepted the
// pop-up.
CError* CNotingView::onPopupCreated(CAttrMap& attrs)
{
    popupHeard().push_back("popup-created " + textOf(fullName()) + " " + textIn(attrs, "is-popup") + " " +
                           textIn(attrs, "window"));
    if (CError* error = CView::onPopupCreated(attrs))
        return error;
    return failsCreated ? ZUL_ERROR(fullName(), "The view refuses its pop-up") : nullptr;
}

CError* CNotingView::onPopupClosed()
{
    popupHeard().push_back("popup-closed " + textOf(fullName()));
    return nullptr;
}

// Notes "denied" or "asked" by the answer about to be given. A denial answers the request itself
// and bypasses the base class; otherwise the base class decides.
CError* CNotingView::onPreCloseWindow(CAttrMap& attrs)
{
    popupHeard().push_back(std::string(deniesClose ? "denied " : "asked ") + textOf(fullName()));
    return deniesClose ? answerCloseRequest(attrs, false) : CView::onPreCloseWindow(attrs);
}

CError* CNotingRenderer::onPopupChanged(CAttrMap& attrs)
{
    popupHeard().push_back("popup-changed " + textIn(attrs, "opener") + " " + textIn(attrs, "popup"));
    return CWindowRenderer::onPopupChanged(attrs);
}

// Only noted: unlike onPopupChanged, this does not go on to the base class.
CError* CNotingRenderer::onMouseButtonReset()
{
    popupHeard().push_back("mouse-button-reset " + textOf(fullName()));
    return nullptr;
}

void PopupWindows::SetUp()
{
    RendererTest::SetUp();
    static const CCreatorRecord creators[] = {
        ZUL_CREATOR("test:noting-view", CNotingView),
        {"test:noting-renderer", &createObjectOf<CNotingRenderer>, &CWindowRenderer::declareMembers},
        ZUL_CREATOR_TABLE_END};
    // Registered before the first build below, which needs the "test:" tags to be known.
    registerCreatorsOnce(creators);
    popupHeard().clear();
    CNotingView::deniesClose = CNotingView::failsCreated = false;
    // The render clock is kept here and put back by TearDown, so the zero set for these tests does
    // not leak into others.
    m_savedClock = CRenderClock::now();
    CRenderClock::set(0);
    // The closer and the opener exist before the main window is built, under the shared data where
    // the lookup below expects them.
    ASSERT_EQ(build(node("ui:window-closer", "window-closer", {}), "ui.window-shared-data"), "");
    ASSERT_EQ(build(node("ui:window-opener", "window-opener",
                         {{"timer-tag", "core:timer"}, {"update-fps", "15"}, {"wait-timeout", "5"}}),
                    "ui.window-shared-data"),
              "");
    m_opener = dynamic_cast<CWindowOpener*>(m_root->findObject(CString("ui.window-shared-data.window-opener")));
    ASSERT_NE(m_opener, nullptr);
    // The editor's description has the timer as a run-time template of the
    // plain timer class, so that the opener's template check finds it.
    addCodeTemplate(*m_ui, "core:timer", "core:timer", {});
    // The pop-up's renderer is part of the template, so each pop-up made from "test-popup" brings
    // its own.
    CodeNode popupRenderer = rendererNode({{"popup-deactivated", "false"}, {"deactivate-fps", "30"}}, true);
    addCodeTemplate(*m_ui, "test-popup", "test:noting-view",
                    node("", "", popupRootAttrs(), {popupRenderer, placed("item", 10, 10, 100, 20, "E0E040", false)}));
    addCodeTemplate(*m_ui, "test-plain", "core:object", {});
    // The shared placement, size and colour are appended after whatever the caller gives for the
    // one view.
    auto child = [](const char* name, Attrs extra) {
        extra.insert(extra.end(), {{"placement", "top"}, {"height", "20"}, {"width", "100"}, {"fill", "CC3333"}});
        return node("test:noting-view", name, std::move(extra));
    };
    CodeNode main = windowNode("main",
                               {{"width", "300"},
                                {"height", "200"},
                                {"window-alignment", "bottom"},
                                {"is-modal-window", "false"},
                                {"fill", "808080"}},
                               {{"is-main-window", "true"}, {"popup-deactivated", "false"}},
                               {child("button", {{"win-error-message-tag", "test-popup"}}), child("other", {}),
                                child("field", {{"is-focusable", "1"}})},
                               "test:noting-view");
    // The first child of the window node is its renderer; changing its tag puts CNotingRenderer in
    // its place.
    main.children[0].tag = "test:noting-renderer";
    // The host has to be known before build(main), since the main window takes its parent from
    // "ParentWindow". Without a host the attribute stays unset and the window stands alone.
    m_host = makeHost();
    if (m_host)
        m_root->setAttrPtr(CString("ParentWindow"), m_host, false);
    ASSERT_EQ(build(main), "");
    ASSERT_TRUE(renderer("ui.main")->isWindowCreated());
}

void PopupWindows::TearDown()
{
    CRenderClock::set(m_savedClock);
    // The editor goes first and the host last: destroying a parent window also destroys its child
    // windows, which would take the main window away from under its renderer.
    RendererTest::TearDown();
    if (m_host)
        CWindowSystem::destroyWindow(m_host);
}

WindowHandle PopupWindows::makeTopLevelHost()
{
    return CVisibleWindows::createWindow(CWindowClass::instance().uiWindowClassName().chars16(), u"host",
                                         CVisibleWindows::kStylePopup | CVisibleWindows::kStyleVisible,
                                         {120, 90, 620, 490}, nullptr);
}

// Counts rounds of 10 ms, not the clock: 25 gives three rounds, and a wait that a message ends
// early makes the whole shorter. The last pump handles what arrived during the final wait, and the
// flush brings drawing still queued to the screen before a test reads it.
void PopupWindows::pumpFor(int milliseconds)
{
    for (int waited = 0; waited < milliseconds; waited += 10) {
        CWindowSystem::pumpMessages();
        CWindowSystem::waitForMessages(10);
    }
    CWindowSystem::pumpMessages();
    CGdiSurface::flush();
}

std::string PopupWindows::toggle(const std::string& viewPath, const char* tag, Attrs extra)
{
    CAttrMap attrs;
    attrs.findOrInsert(CString("popup-tag"))->setFromChars(tag);
    // Applied after "popup-tag", so an entry of that name in extra replaces the tag.
    for (const auto& [name, value] : extra)
        attrs.findOrInsert(CString(name.c_str()))->setFromChars(value.c_str());
    CView* opener = view(viewPath);
    return opener ? firstLineOf(opener->runEvent(CString("popup-toggle"), attrs)) : "no view " + viewPath;
}

std::string PopupWindows::request(const std::string& viewPath, const char* tag, const char* name, const char* waitFor,
                                  bool showErrors)
{
    CAttrMap attrs;
    return firstLineOf(m_sharedData->openPopupWindow(CString(viewPath.c_str()), CString(tag), CString(name), attrs,
                                                     CString(waitFor), showErrors));
}

// Without a timer the result is "", the same as for a tick without errors.
std::string PopupWindows::tick()
{
    CTimer* timer = m_opener->timer();
    return timer ? firstLineOf(timer->tick()) : "";
}

// The path must name a root view that has a renderer; unlike toggle, this has no text for a
// missing one.
std::string PopupWindows::run(const std::string& rootPath, const char* event)
{
    return firstLineOf(renderer(rootPath)->runEvent(CString(event)));
}

// Gives the path of the pop-up's renderer, not of its view: for a view "ui.main.button.popup-1"
// that is the same path with ".window" added. It is "" when no pop-up is open.
std::string PopupWindows::popupWindow() const
{
    CWindowRendererBase* popup = m_sharedData->getPopupWindow();
    return popup ? textOf(popup->fullName()) : "";
}

// Turns the pop-up's attributes into those of an ordinary window by position: entry 1 is set to
// "0", and of the eight entries number 6, the "fill", gets another colour. The first entry is
// erased last, since erasing it earlier would shift the other two.
std::string PopupWindows::secondaryWindow(const char* name, const char* parentPath)
{
    Attrs attrs = popupRootAttrs();
    attrs[1].second = "0";
    attrs[attrs.size() - 2].second = "40A040";
    attrs.erase(attrs.begin());
    return build(windowNode(name, attrs, {}, {}, "test:noting-view"), parentPath);
}

} // namespace zul::windows_test
