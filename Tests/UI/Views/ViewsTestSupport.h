#pragma once

// An editor tree as the view tests see it: the window shared data at
// "ui.window-shared-data", a headless renderer at "ui.window", and view trees
// described in code under "ui", each built through its whole life cycle.

#include "Core/CApplication.h"
#include "Core/CObjectEventBridge.h"
#include "Core/Object/ObjectTestSupport.h"
#include "Graphics/CColor.h"
#include "Support/UI/CHeadlessRenderer.h"
#include "Support/UI/CSwatchView.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Views/CDynamicPalette.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zul::views_test {

constexpr double kPi = 3.14159265358979323846;

// A view that counts the mouse-enter and mouse-wheel it sees and answers "popup-toggle" with
// its own operation.
class CToggleView : public CView {
public:
    static void declareMembers(CClassInfo* info);
    CError* onMouseEnter() override;
    CError* onMouseWheel(CAttrMap& attrs) override;
    CError* onOwnPopupToggle(CAttrMap& attrs);
    int enters = 0;
    int wheels = 0;
    int ownToggles = 0;
    std::string lastMessage;
};

// Fills its visible clip with a colour picked by its depth in the tree.
class CDepthView : public CView {
public:
    void draw() override;
};

// Fills its main clip blue when it draws with the image range "blue", red
// otherwise, and counts what it is asked to do.
class CFillView : public CView {
public:
    bool prepareDraw() override;
    void draw() override;
    int prepares = 0;
    int draws = 0;
    bool prepareResult = true;
    std::vector<std::string> ranges;
};

// Records the events run on it with their attributes ("record"), fails
// ("fail"), or destroys the object its "victim" attribute names ("destroy").
class CEventRecorder : public CObject {
public:
    static void declareMembers(CClassInfo* info);
    CError* onRecord(CAttrMap& attrs);
    CError* onFail();
    CError* onDestroy();
    // Per event: attribute name to text.
    std::vector<std::map<std::string, std::string>> events;
};

// An event bridge that keeps what is posted to it.
class CQueueBridge : public CObjectEventBridge {
public:
    CError* postEvent(const CAttrMap& attrs) override;
    std::vector<std::map<std::string, std::string>> posted;
};

std::map<std::string, std::string> textsOf(const CAttrMap& attrs);

// Records every "view-area-update" and "update-scroller" of the views it
// listens to.
class CEventProbe : public CObject {
public:
    static void declareMembers(CClassInfo* info);
    CError* onViewAreaUpdate();
    CError* onUpdateScroller();
    int viewAreaUpdates = 0;
    int scrollerUpdates = 0;
};

inline CodeNode node(const char* tag, const char* name, std::vector<std::pair<std::string, std::string>> attrs,
                     std::vector<CodeNode> children = {})
{
    return CodeNode{tag, name, std::move(attrs), std::move(children)};
}

// A child object through its whole life cycle (ObjectTestSupport.h).
using zul::addObject;

// A root view of a window: is-root-view, window "ui.window".
CodeNode rootNode(std::vector<std::pair<std::string, std::string>> attrs, std::vector<CodeNode> children = {},
                  const char* tag = "ui:view");

class ViewsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the described tree under "ui"; the error text ("" on success).
    std::string build(const CodeNode& description);
    // The view at a path from the editor root.
    CView* view(const char* path) const;
    // The messages of a report, each line, and frees it.
    static std::vector<std::string> linesOf(CError* error);
    // Builds the described view under the view at parentPath.
    std::string buildUnder(const char* parentPath, const CodeNode& description);
    // The UI scale of the window of the root view built last.
    void setScale(double scale);
    bool logged(const std::string& part) const;

    CObject* m_shared = nullptr;
    CObject* m_root = nullptr;
    CObject* m_ui = nullptr;
    CWindowSharedData* m_sharedData = nullptr;
    CHeadlessRenderer* m_renderer = nullptr;
    CDynamicPalette* m_palette = nullptr;
    std::vector<std::string> m_log;

private:
    static void captureLine(const CString& line, void* context);
};

} // namespace zul::views_test
