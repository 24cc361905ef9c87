#pragma once

// The product's editor in a host window of the stand-in window system, with
// the application started at a chosen UI scale.

#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "UI/CWindowClass.h"
#include "UI/Windows/CWindowRenderer.h"
#include "VST/CAudioWrapperVSTEditor.h"
#include "VSTTestSupport.h"

#include <string>

namespace zul::vst_test {

class ProductEditorHost : public VSTTest {
protected:
    // The application (ui-scale as the local store's item, none when empty),
    // a host window (by default large enough for the editor at scale 1.5) and
    // an effect.
    void startHost(const std::string& uiScale, const WindowRect& rect = {100, 50, 1400, 1050})
    {
        startApplication(uiScale);
        ASSERT_EQ(firstLine(CWindowClass::instance().init(CString("Test Editor "))), "");
        host = CVisibleWindows::createWindow(CWindowClass::instance().uiWindowClassName().chars16(), u"Host",
                                             CVisibleWindows::kStylePopup, rect, nullptr);
        ASSERT_NE(host, nullptr);
        effect = create();
        ASSERT_NE(effect, nullptr);
        editor = static_cast<CAudioWrapperVSTEditor*>(effectObject(effect)->editor());
    }
    void TearDown() override
    {
        if (effect)
            closeEffect(effect);
        if (host)
            CWindowSystem::destroyWindow(host);
        VSTTest::TearDown();
    }
    VstIntPtr dispatch(VstInt32 opcode, void* ptr = nullptr)
    {
        return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
    }
    // Opens the editor in the host window; false (with the error shown) when
    // it did not open.
    bool openEditor() { return dispatch(effEditOpen, host) == 1; }
    std::string shownError() const { return shownErrors.empty() ? "" : shownErrors[0]; }
    CWindowRenderer* renderer() const { return dynamic_cast<CWindowRenderer*>(editor->renderer()); }
    CObject* find(const char* path) const { return editor->uiRoot()->findObject(CString(path)); }

    WindowHandle host = nullptr;
    AEffect* effect = nullptr;
    CAudioWrapperVSTEditor* editor = nullptr;
};

} // namespace zul::vst_test
