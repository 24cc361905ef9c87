#pragma once

// The product's editor in a host window of the stand-in window system: the
// host's window, a fresh instance and its editor, for the tests that open
// the product's editor natively.
#ifndef _WIN32

#include "Platform/CVisibleWindows.h"
#include "VST/CAudioWrapperVSTEditor.h"
#include "VSTTestSupport.h"

#include <string>
#include <utility>

namespace zul::vst_test {

class ProductEditorHostTest : public VSTTest {
protected:
    // The host's window covers the rectangle, at least the editor's size;
    // the product's stored UI scale is uiScale (none when empty); with the
    // factory bank, the instance's programs are the product's.
    explicit ProductEditorHostTest(const WindowRect& hostRect, std::string uiScale = "", bool withFactoryBank = false)
        : m_hostRect(hostRect), m_uiScale(std::move(uiScale)), m_withFactoryBank(withFactoryBank)
    {
    }
    void SetUp() override;
    void TearDown() override;
    // The window's grip dragged from its press point by dx, dy; then the
    // resizer's ticks, with the messages they post handled in between.
    void dragResizeGrip(double dx, double dy, int ticks = 2);

    WindowHandle host = nullptr;
    AEffect* effect = nullptr;
    CAudioWrapperVSTEditor* editor = nullptr;

private:
    WindowRect m_hostRect;
    std::string m_uiScale;
    bool m_withFactoryBank;
};

} // namespace zul::vst_test

#endif
