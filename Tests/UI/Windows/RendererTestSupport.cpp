/*
 * Sets up the object tree that window tests run in and gives them ways to describe, build and
 * inspect windows. Node helpers nest into one another to form a description, which the fixture's
 * build turns into objects under "ui", reporting only the first error line. Drawing is checked by
 * joining a renderer's tiles into one bitmap, capturing the screen into another and comparing the
 * two. Classes are registered once per process, while the tree is built anew for each test.
 */
#include "RendererTestSupport.h"

#include "Core/CTimerClass.h"
#include "Graphics/CColor.h"
#include "Platform/CGdiSurface.h"
#include "Platform/CVisibleWindows.h"
#include "UI/CWindowClass.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Views/CRenderClock.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/ViewsCreators.h"
#include "UI/Windows/CLinearBitmapDC.h"
#include "UI/Windows/WindowsCreators.h"

#include <cstring>
#include <set>

#ifndef _WIN32
#include "Platform/Posix/CStandInWindows.h"
#endif

namespace zul::windows_test {

CError* CFillView::init()
{
    if (CError* error = CView::init())
        return error;
    // The text is read as hexadecimal, so "CC3333" becomes 0xCC3333 and a missing attribute gives
    // black. std::stoul throws on text that does not start with a number.
    m_rgb = static_cast<uint32_t>(std::stoul(textOf(getAttrStringCopy(CString("fill"), CString("0"))), nullptr, 16));
    return nullptr;
}

bool CFillView::prepareDraw()
{
    ++prepares;
    return !drawsNothing;
}

CError* CScaledRootView::init()
{
    if (CError* error = CView::init())
        return error;
    // The scale goes into the layout store only after the base init has succeeded; without
    // "test-scale" it is 1.0.
    area->store().setUIScale(getAttrDouble(CString("test-scale"), 1.0));
    return nullptr;
}

void CRenderProbe::declareMembers(CClassInfo* info)
{
    // The base class's members are declared first, so the probe keeps them beside its own message.
    CObject::declareMembers(info);
    ZUL_MESSAGE_HANDLER(info, CRenderProbe, "render-seen", onRender);
}

CError* CRenderProbe::onRender()
{
    seen.push_back(CRenderClock::now());
    return nullptr;
}

void CFillView::draw()
{
    ++draws;
    CColor color;
    // All shades get the same colour, so the fill is flat. The casts keep the low byte: for
    // 0xCC3333, the shift by 16 gives 0xCC, and the shift by 8 gives 0xCC33, of which 0x33
    // remains.
    for (int i = 0; i < CColor::kShades; ++i) {
        color.red[i] = uint8_t(m_rgb >> 16);
        color.green[i] = uint8_t(m_rgb >> 8);
        color.blue[i] = uint8_t(m_rgb);
    }
    fillClip(0, color, 255);
}

CError* CFailingMirror::onListenedAttrChange(CObject*, const CString& name, CAttrValue&)
{
    return ZUL_ERROR(fullName(), "Mirror refuses %1", name);
}

CodeNode rendererNode(Attrs attrs, bool popupTimers, bool storeTimer)
{
    std::vector<CodeNode> timers{node("core:timer", "render-timer", {{"fps", "40"}}),
                                 node("core:timer", "auto-click-timer", {{"fps", "30"}}),
                                 node("core:timer", "cursor-timer", {{"fps", "3"}})};
    if (popupTimers)
        timers.push_back(node("core:timer", "deactivate-timer", {{"fps", "30"}}));
    if (storeTimer)
        timers.push_back(node("core:timer", "winpos-store-timer", {{"fps", "3"}}));
    // These defaults come before the caller's attributes, as in windowNode.
    attrs.insert(attrs.begin(), {{"is-plugin-vst", "true"}, {"title", "Untitled"}, {"is-taskbar", "false"}});
    return node("ui:window-renderer", "window", std::move(attrs), std::move(timers));
}

CodeNode windowNode(const char* name, Attrs rootAttrs, Attrs rendererAttrs, std::vector<CodeNode> children,
                    const char* rootTag)
{
    rootAttrs.insert(rootAttrs.begin(), {"is-root-view", "1"});
    // Only the exact text "1" counts as a pop-up here; "true" would leave out the
    // deactivate-timer. The search has to run before rootAttrs is moved into the node below.
    const bool popup = std::find(rootAttrs.begin(), rootAttrs.end(),
                                 std::make_pair(std::string("is-popup-window"), std::string("1"))) != rootAttrs.end();
    // No winpos-store-timer is requested, so a window that stores its position needs its own
    // rendererNode call with storeTimer set.
    children.insert(children.begin(), rendererNode(std::move(rendererAttrs), popup));
    return node(rootTag, name, std::move(rootAttrs), std::move(children));
}

CodeNode placed(const char* name, int x, int y, int width, int height, const char* rgb, bool dynamic)
{
    // The position is written as border text: x 20 and y 20 become "L20 T20".
    return fill(name, {{"placement", "overlay"},
                       {"alignment-h", "left"},
                       {"alignment-v", "top"},
                       {"outer-border", "L" + std::to_string(x) + " T" + std::to_string(y)},
                       {"width", std::to_string(width)},
                       {"height", std::to_string(height)},
                       {"fill", rgb},
                       {"is-dynamic", dynamic ? "1" : "0"}});
}

CodeNode sceneWindow(const char* name, Attrs rendererAttrs)
{
    // Sectors are 128 pixels wide and high. At scale 1 the meter covers x 200 to 219 and y 90 to
    // 119, which lies wholly in sector (1, 0), and the panel stays within sector (0, 0).
    return windowNode(
        name, {{"width", "300"}, {"height", "200"}, {"window-alignment", "bottom"}, {"fill", "808080"}},
        std::move(rendererAttrs),
        {placed("panel", 20, 20, 60, 60, "CC3333", false), placed("meter", 200, 90, 20, 30, "33CC33", true)},
        "test:fill-view");
}

bool composeTiles(CWindowRenderer& renderer, CLinearBitmap& composed)
{
    double width = 0, height = 0;
    renderer.getContentSize(width, height);
    CSectorMap& map = *renderer.sectorMap();
    if (composed.resize(int32_t(width), int32_t(height)))
        return false;
    for (int32_t y = 0; y < composed.height(); ++y)
        for (int32_t x = 0; x < composed.width(); ++x) {
            // Shifting by 7 picks the sector and masking with 127 picks the pixel inside its tile:
            // x 200 is column 72 of sector 1. One missing tile fails the whole composition, so a
            // render pass has to come first.
            const CSectorMap::Sector* sector = map.sector(x >> 7, y >> 7);
            if (!sector || !sector->tile)
                return false;
            std::memcpy(composed.pixelAt(x, y), sector->tile->pixelAt(x & 127, y & 127), 4);
        }
    return true;
}

bool captureWindow(CWindowRenderer& renderer, CLinearBitmap& shot)
{
    WindowRect rect;
    if (!CVisibleWindows::windowRect(renderer.window(), rect))
        return false;
    CLinearBitmapDC capture;
    // The error belongs to the caller, so it is deleted before the function gives up.
    if (CError* error = capture.resize(rect.right - rect.left, rect.bottom - rect.top)) {
        delete error;
        return false;
    }
    DeviceContext screen = CGdiSurface::windowContext(nullptr);
    const bool copied =
        CGdiSurface::blit(capture.context(), 0, 0, capture.width(), capture.height(), screen, rect.left, rect.top);
    // The context is released before copied is tested, so a failed blit gives it back as well. GDI
    // may hold drawing calls in a batch, hence the flush before the pixels are read.
    CGdiSurface::releaseContext(nullptr, screen);
    CGdiSurface::flush();
    if (!copied || shot.resize(capture.width(), capture.height()))
        return false;
    shot.copyFrom(capture);
    return true;
}

std::string firstDifference(const CLinearBitmap& a, const CLinearBitmap& b)
{
    if (a.width() != b.width() || a.height() != b.height())
        return "sizes " + std::to_string(a.width()) + "x" + std::to_string(a.height()) + " and " +
               std::to_string(b.width()) + "x" + std::to_string(b.height());
    // Rows are scanned from the top, and each from the left, so the result is the topmost
    // difference, such as "12,5". Only three of the four bytes of a pixel are compared; the fourth
    // may differ.
    for (int32_t y = 0; y < a.height(); ++y)
        for (int32_t x = 0; x < a.width(); ++x)
            if (std::memcmp(a.pixelAt(x, y), b.pixelAt(x, y), 3) != 0)
                return std::to_string(x) + "," + std::to_string(y);
    return "";
}

namespace {

void registerClasses()
{
    static bool registered = false;
    if (registered)
        return;
    // SetUp comes here for every test, so the flag is set before the work starts: a registration
    // that fails is reported once and not tried again.
    registered = true;
    static const CCreatorRecord testCreators[] = {
        {"test:fill-view", &createObjectOf<CFillView>, &CView::registerMembers},
        {"test:failing-mirror", &createObjectOf<CFailingMirror>, &CObject::declareMembers},
        ZUL_CREATOR("test:render-probe", CRenderProbe),
        {"test:scaled-root", &createObjectOf<CScaledRootView>, &CView::registerMembers},
        ZUL_CREATOR_TABLE_END,
    };
    EXPECT_EQ(CCreatorRegistry::registerTable(kViewsCreators), nullptr);
    EXPECT_EQ(CCreatorRegistry::registerTable(kWindowsCreators), nullptr);
    EXPECT_EQ(CCreatorRegistry::registerTable(testCreators), nullptr);
    // An init that succeeds returns null, and deleting null does nothing.
    delete CTimerClass::instance().init(CString("Test Windows "));
    delete CWindowClass::instance().init(CString("Test Windows "));
}

} // namespace

void registerCreatorsOnce(const CCreatorRecord* table)
{
    static std::set<const CCreatorRecord*> registered;
    // Tables are told apart by address, not content, so a test must pass the same static table
    // each time. The second member of insert's result is true only for a new address.
    if (registered.insert(table).second) {
        EXPECT_EQ(CCreatorRegistry::registerTable(table), nullptr);
    }
}

void RendererTest::SetUp()
{
    ObjectTest::SetUp();
    registerClasses();
#ifndef _WIN32
    CStandInWindows::instance().resetScript();
#endif
    // The empty path selects the root, since "ui" does not exist yet. The later builds use the
    // default parent and so depend on this one; a failed assertion ends the set-up here.
    ASSERT_EQ(build(node("ui:ui-event-bridge", "ui", {}), ""), "");
    m_ui = m_root->findObject(CString("ui"));
    ASSERT_EQ(build(node("ui:window-shared-data", "window-shared-data", {})), "");
    ASSERT_EQ(build(node("core:object", "global-settings", {{"builtin-refresh", "0"}})), "");
    ASSERT_EQ(build(node("ui:dynamic-palette", "palette", {})), "");
    m_sharedData = dynamic_cast<CWindowSharedData*>(m_root->findObject(CString("ui.window-shared-data")));
    m_settings = m_root->findObject(CString("ui.global-settings"));
}

void RendererTest::TearDown()
{
    ObjectTest::TearDown();
    m_root = m_shared = nullptr;
}

std::string RendererTest::build(const CodeNode& description, const char* parentPath)
{
    CObject* parent = *parentPath ? m_root->findObject(CString(parentPath)) : m_root;
    if (!parent)
        return "no parent";
    // linesOf frees the error, and only its first line is handed on.
    std::vector<std::string> lines = linesOf(buildCodeNode(*parent, description));
    return lines.empty() ? "" : lines[0];
}

CView* RendererTest::view(const std::string& path) const
{
    // The result is null both for a path that leads nowhere and for an object of another class.
    return dynamic_cast<CView*>(m_root->findObject(CString(path.c_str())));
}

CWindowRenderer* RendererTest::renderer(const std::string& rootPath) const
{
    return dynamic_cast<CWindowRenderer*>(m_root->findObject(CString((rootPath + ".window").c_str())));
}

void RendererTest::resizeRoot(const std::string& rootPath, double width, double height)
{
    CView* root = view(rootPath);
    // A failed ASSERT leaves only this helper; the calling test goes on. Both lengths are set
    // before the single layout update, so no layout is requested here for a half-changed size.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(linesOf(root->setAttrString(CString("width"), CString::fromDouble(width, 4), true)),
              std::vector<std::string>{});
    EXPECT_EQ(linesOf(root->setAttrString(CString("height"), CString::fromDouble(height, 4), true)),
              std::vector<std::string>{});
    EXPECT_EQ(linesOf(root->area->update()), std::vector<std::string>{});
}

// Takes ownership: the error is deleted here and must not be used afterwards. Null gives an empty
// list, which is how tests recognise success.
std::vector<std::string> RendererTest::linesOf(CError* error)
{
    std::vector<std::string> lines;
    for (int i = 0; error && i < error->lineCount(); ++i)
        lines.push_back(textOf(error->line(i)));
    delete error;
    return lines;
}

bool RendererTest::logged(const std::string& part) const
{
    return loggedCount(part) > 0;
}

int RendererTest::loggedCount(const std::string& part) const
{
    int count = 0;
    // Each matching line adds one, however often it contains the text.
    for (const std::string& line : m_log)
        count += line.find(part) != std::string::npos;
    return count;
}

std::vector<std::string> RendererTest::calls(const std::string& prefix)
{
    std::vector<std::string> found;
#ifndef _WIN32
    auto& state = CStandInWindows::instance();
    // The log is shared, so it is read and copied under its lock. The comparison is anchored at
    // the start of each entry, and an empty prefix matches them all. On Windows the result is
    // always empty.
    std::lock_guard<std::mutex> guard(state.lock);
    for (const std::string& call : state.callLog)
        if (call.compare(0, prefix.size(), prefix) == 0)
            found.push_back(call);
#else
    (void)prefix;
#endif
    return found;
}

void RendererTest::clearCalls()
{
#ifndef _WIN32
    auto& state = CStandInWindows::instance();
    std::lock_guard<std::mutex> guard(state.lock);
    state.callLog.clear();
#endif
}

} // namespace zul::windows_test
