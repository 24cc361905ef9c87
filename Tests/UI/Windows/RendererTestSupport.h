#pragma once

// An editor tree as the window tests see it: the event bridge "ui", the
// window shared data and the global settings under it, and windows described
// in code: a root view whose first child is its renderer "window" with the
// timers the UI description gives every renderer.

#include "Core/Object/ObjectTestSupport.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Windows/CWindowRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zul::windows_test {

using Attrs = std::vector<std::pair<std::string, std::string>>;

// Fills its visible clip with the colour of its "fill" (0xRRGGBB); counts
// its preparations and draws, and draws nothing while told so.
class CFillView : public CView {
public:
    CError* init() override;
    bool prepareDraw() override;
    void draw() override;
    // A new colour, drawn from the next pass on.
    void setFill(uint32_t rgb) { m_rgb = rgb; }
    int prepares = 0;
    int draws = 0;
    bool drawsNothing = false;

private:
    uint32_t m_rgb = 0;
};

// Tag test:scaled-root: a root view whose window is laid out at the UI
// scale its "test-scale" gives, set before any length of the tree is read.
class CScaledRootView : public CView {
public:
    CError* init() override;
};

// Notes the render clock whenever a renderer it listens to raises "render".
class CRenderProbe : public CObject {
public:
    static void declareMembers(CClassInfo* info);
    CError* onRender();
    std::vector<double> seen;
};

// Fails every change of an attribute it mirrors.
class CFailingMirror : public CObject {
public:
    CError* onListenedAttrChange(CObject* sender, const CString& name, CAttrValue& value) override;
};

inline CodeNode node(const char* tag, const char* name, Attrs attrs, std::vector<CodeNode> children = {})
{
    return CodeNode{tag, name, std::move(attrs), std::move(children)};
}

inline CodeNode fill(const char* name, Attrs attrs, std::vector<CodeNode> children = {})
{
    return node("test:fill-view", name, std::move(attrs), std::move(children));
}

// The renderer with its render, auto-click and cursor timers, and the timers
// of pop-ups and stored positions when asked.
CodeNode rendererNode(Attrs attrs, bool popupTimers = false, bool storeTimer = false);
// A window's root view (is-root-view) with its renderer first.
CodeNode windowNode(const char* name, Attrs rootAttrs, Attrs rendererAttrs, std::vector<CodeNode> children = {},
                    const char* rootTag = "ui:view");

// A view at x, y of its parent's content, w x h, filled with rgb.
CodeNode placed(const char* name, int x, int y, int width, int height, const char* rgb, bool dynamic);
// A window 300 x 200 (3 x 2 sectors) on a grey background, with a static
// panel and a dynamic meter in sector (1, 0).
CodeNode sceneWindow(const char* name, Attrs rendererAttrs);
// The renderer's tiles put together at the size of its content.
bool composeTiles(CWindowRenderer& renderer, CLinearBitmap& composed);
// The window's pixels as the screen shows them.
bool captureWindow(CWindowRenderer& renderer, CLinearBitmap& shot);
// "" when both have the same size and RGB values, else the first pixel that
// differs.
std::string firstDifference(const CLinearBitmap& a, const CLinearBitmap& b);

// Registers a test's own creator table, once per process.
void registerCreatorsOnce(const CCreatorRecord* table);

class RendererTest : public ObjectTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the described tree under parentPath ("ui" by default); the first
    // error line ("" on success).
    std::string build(const CodeNode& description, const char* parentPath = "ui");
    CView* view(const std::string& path) const;
    CWindowRenderer* renderer(const std::string& rootPath) const;
    // New width and height of a root view, laid out at once.
    void resizeRoot(const std::string& rootPath, double width, double height);
    static std::vector<std::string> linesOf(CError* error);
    bool logged(const std::string& part) const;
    int loggedCount(const std::string& part) const;
    // The stand-in's calls of that kind since the last clear, as logged.
    static std::vector<std::string> calls(const std::string& prefix);
    static void clearCalls();

    CObject* m_ui = nullptr;
    CObject* m_settings = nullptr;
    CWindowSharedData* m_sharedData = nullptr;
};

} // namespace zul::windows_test
