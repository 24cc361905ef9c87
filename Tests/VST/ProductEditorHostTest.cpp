#include "ProductEditorHostTest.h"

#ifndef _WIN32

#include "Core/TestText.h"
#include "Platform/CWindowSystem.h"
#include "UI/CWindowClass.h"

namespace zul::vst_test {

void ProductEditorHostTest::SetUp()
{
    VSTTest::SetUp();
    startApplication(m_uiScale);
    ASSERT_EQ(firstLine(CWindowClass::instance().init(CString("Test Editor "))), "");
    host = CVisibleWindows::createWindow(CWindowClass::instance().uiWindowClassName().chars16(), u"Host",
                                         CVisibleWindows::kStylePopup, m_hostRect, nullptr);
    ASSERT_NE(host, nullptr);
    effect = create();
    ASSERT_NE(effect, nullptr);
    editor = static_cast<CAudioWrapperVSTEditor*>(effectObject(effect)->editor());
}

void ProductEditorHostTest::TearDown()
{
    if (effect)
        closeEffect(effect);
    CWindowSystem::destroyWindow(host);
    VSTTest::TearDown();
}

} // namespace zul::vst_test

#endif
