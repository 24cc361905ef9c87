// The product's editor resized by its grip in the stand-in window system:
// the grip, the window resizer, the window-size parameter on the audio side
// and the host's size request, end to end.
#ifndef _WIN32

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Core/CObject.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "ProductEditorHostTest.h"
#include "UI/CWindowClass.h"
#include "UI/Controls/CWinResizeHandle.h"
#include "UI/Controls/CWindowResizer.h"
#include "UI/Layout/CViewArea.h"
#include "UI/WindowMessages.h"
#include "UI/Windows/CWindowRenderer.h"
#include "VST/CAudioWrapperVSTEditor.h"
#include "VSTTestSupport.h"

#include <cmath>

namespace zul::vst_test {
namespace {

using Size = std::pair<int, int>;

const char* const kHandlePath = "ui.main-window.window-overlay.window-bottom-row.window-resize-handle-ctl";

class ProductEditorResize : public ProductEditorHostTest {
protected:
    ProductEditorResize() : ProductEditorHostTest({100, 50, 2100, 1650}) {}
    VstIntPtr dispatch(VstInt32 opcode, void* ptr = nullptr)
    {
        return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
    }
    CObject* find(const char* path) const { return editor->uiRoot()->findObject(CString(path)); }
    CWindowResizer* resizer() const
    {
        return dynamic_cast<CWindowResizer*>(find("ui.main-window.window-renderer.window-resizer"));
    }
    CWindowRenderer* renderer() const { return dynamic_cast<CWindowRenderer*>(editor->renderer()); }
    Size rootSize() const
    {
        const CRectD& total = renderer()->rootView()->area->total();
        return {int(std::lround(total.width)), int(std::lround(total.height))};
    }
    Size windowSize() const
    {
        WindowRect rect;
        EXPECT_TRUE(CVisibleWindows::windowRect(renderer()->window(), rect));
        return {rect.right - rect.left, rect.bottom - rect.top};
    }
    Size paramSize() const
    {
        CAudioParam* param = effectObject(effect)->collector->getParam(CString("plugin.modMain.main-window-size"));
        EXPECT_NE(param, nullptr);
        if (!param)
            return {0, 0};
        CAudioParamGuard guard(*param, nullptr);
        return {int(std::lround(param->current().value(0, 0, 0))), int(std::lround(param->current().value(0, 1, 0)))};
    }
    std::vector<std::pair<VstInt32, VstIntPtr>> sizesAsked() const { return fakeHost().windowSizes(); }
    // The centre of the grip on the screen.
    std::pair<int32_t, int32_t> gripPoint() const
    {
        auto* grip = dynamic_cast<CView*>(find(kHandlePath));
        WindowRect rect;
        EXPECT_TRUE(grip && CVisibleWindows::windowRect(renderer()->window(), rect));
        if (!grip)
            return {0, 0};
        const CRectD& total = grip->area->total();
        return {rect.left + int32_t(total.x + total.width / 2), rect.top + int32_t(total.y + total.height / 2)};
    }
    // A mouse message to the plug-in's window at a screen point, then a
    // render pass, as the render timer runs them in between.
    void send(uint32_t message, uintptr_t buttons, int32_t x, int32_t y)
    {
        WindowRect rect;
        ASSERT_TRUE(CVisibleWindows::windowRect(renderer()->window(), rect));
        const intptr_t lParam = intptr_t((uint32_t(uint16_t(y - rect.top)) << 16) | uint16_t(x - rect.left));
        CVisibleWindows::sendMessage(renderer()->window(), message, buttons, lParam);
        ASSERT_EQ(firstLine(renderer()->render()), "");
    }
    void tick()
    {
        ASSERT_EQ(firstLine(resizer()->runEvent(CString("update-timer"))), "");
        CWindowSystem::pumpMessages();
    }
};

// The grip's drag reaches the host as a size request; the parameter holds
// the new size, so the host's rectangle and a reopened editor have it.
TEST_F(ProductEditorResize, TheGripResizesTheWindowTheParameterAndTheHost)
{
    ASSERT_EQ(dispatch(effEditOpen, host), 1) << (shownErrors.empty() ? "" : shownErrors[0]);
    EXPECT_EQ(rootSize(), Size(770, 630));
    fakeHost().clearWindowSizes();
    dragResizeGrip(830, 570);
    EXPECT_EQ(rootSize(), Size(1600, 1200));
    EXPECT_EQ(windowSize(), Size(1600, 1200));
    EXPECT_EQ(paramSize(), Size(1600, 1200));
    EXPECT_EQ(sizesAsked(), (std::vector<std::pair<VstInt32, VstIntPtr>>{{1600, 1200}}));
    ERect* rect = nullptr;
    ASSERT_EQ(effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0.0f), 1);
    EXPECT_EQ(rect->right, 1600);
    EXPECT_EQ(rect->bottom, 1200);

    dispatch(effEditClose);
    ASSERT_EQ(dispatch(effEditOpen, host), 1);
    EXPECT_EQ(rootSize(), Size(1600, 1200)) << "a reopened editor opens at the stored size";
    EXPECT_EQ(windowSize(), Size(1600, 1200));
    EXPECT_EQ(sizesAsked().size(), 1u) << "reopening at the stored size asks the host nothing";
}

// The user's gesture through the window: a press on the grip, moves that
// leave it behind (the grip holds the pointer), the release; the resizer
// applies the last size at its tick. A lost capture ends the gesture, and
// plain moves then resize nothing.
TEST_F(ProductEditorResize, ADragThroughTheWindowAndALostCapture)
{
    namespace M = WindowMessage;
    ASSERT_EQ(dispatch(effEditOpen, host), 1);
    fakeHost().clearWindowSizes();
    const auto [x, y] = gripPoint();
    send(M::kMouseMove, 0, x, y);
    send(M::kLeftDown, 1, x, y);
    for (int step = 1; step <= 10; ++step)
        send(M::kMouseMove, 1, x + 83 * step, y + 57 * step);
    // Released right after the last move: the size is where the pointer is.
    send(M::kLeftUp, 0, x + 830, y + 570);
    tick();
    EXPECT_EQ(rootSize(), Size(1600, 1200));
    EXPECT_EQ(sizesAsked(), (std::vector<std::pair<VstInt32, VstIntPtr>>{{1600, 1200}}));

    const auto [x2, y2] = gripPoint();
    send(M::kMouseMove, 0, x2, y2);
    send(M::kLeftDown, 1, x2, y2);
    send(M::kMouseMove, 1, x2 - 100, y2 - 100);
    CVisibleWindows::setCapture(host);
    // Back over the grip without a button: a gesture still thought running
    // would resize to the press size plus (4, 4).
    send(M::kMouseMove, 0, x2 + 4, y2 + 4);
    tick();
    EXPECT_FALSE(dynamic_cast<CWinResizeHandle*>(find(kHandlePath))->resizing);
    EXPECT_EQ(rootSize(), Size(1500, 1100)) << "the size before the capture was lost, and no later one";
}

// The grip's hint goes to the main window's status object, its root view,
// without a log line on every hint change.
TEST_F(ProductEditorResize, TheGripsHintReachesTheWindowWithoutALogLine)
{
    namespace M = WindowMessage;
    ASSERT_EQ(dispatch(effEditOpen, host), 1);
    LogLines log;
    const auto [x, y] = gripPoint();
    send(M::kMouseMove, 0, x, y);
    send(M::kMouseMove, 0, x - 300, y - 300);
    send(M::kMouseMove, 0, x, y);
    EXPECT_EQ(text(renderer()->rootView()->getAttrStringCopy(CString("title"))).rfind("Resizing handle.", 0), 0u);
    EXPECT_FALSE(log.contains("window-status-path"));
}

// A resumed effect whose host runs no block, as with the transport stopped:
// opening the editor at the stored size writes no size to the instance, so
// nothing waits for a block that may never come.
TEST_F(ProductEditorResize, OpeningAtTheStoredSizeWritesNoSize)
{
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    CAudioParamCollector* collector = effectObject(effect)->collector;
    const int32_t before = collector->pendingCount();
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(dispatch(effEditOpen, host), 1);
        EXPECT_EQ(rootSize(), Size(770, 630));
        dispatch(effEditClose);
    }
    EXPECT_EQ(collector->pendingCount(), before);
    EXPECT_TRUE(sizesAsked().empty());
}

// Whatever the host answers, each applied size asks it once: a refusal is
// not retried, and a host that answers by setting another size gets that
// size once, without the window and the host chasing each other.
TEST_F(ProductEditorResize, TheHostsAnswerDoesNotMakeTheResizerLoop)
{
    ASSERT_EQ(dispatch(effEditOpen, host), 1);
    fakeHost().clearWindowSizes();
    fakeHost().sizeWindowAnswer = 0;
    dragResizeGrip(100, 50, 4);
    EXPECT_EQ(windowSize(), Size(870, 680));
    EXPECT_EQ(paramSize(), Size(870, 680));
    EXPECT_EQ(sizesAsked(), (std::vector<std::pair<VstInt32, VstIntPtr>>{{870, 680}}));

    fakeHost().clearWindowSizes();
    fakeHost().sizeWindowAnswer = 1;
    CAudioParam* param = effectObject(effect)->collector->getParam(CString("plugin.modMain.main-window-size"));
    ASSERT_NE(param, nullptr);
    bool answered = false;
    fakeHost().duringSizeWindow = [&](VstInt32, VstIntPtr) {
        if (answered)
            return;
        answered = true;
        const double values[2] = {1000.0, 800.0};
        CAudioParamGuard guard(*param, nullptr);
        CAudioParamValueChange change;
        change.count = 2;
        change.replace = true;
        change.origin = this;
        change.elementSize = 1;
        change.dataType = param->info().dataType;
        change.revision = param->current().revision();
        change.values = values;
        param->applyChange(change, &guard, nullptr);
    };
    dragResizeGrip(130, 70, 6);
    EXPECT_EQ(sizesAsked(), (std::vector<std::pair<VstInt32, VstIntPtr>>{{1000, 750}, {1000, 800}}));
    EXPECT_EQ(paramSize(), Size(1000, 800));
    EXPECT_EQ(rootSize(), Size(1000, 800));
    EXPECT_EQ(windowSize(), Size(1000, 800));
}

} // namespace
} // namespace zul::vst_test

#endif
