// The product's error pop-up in the editor: a view of the main window shows
// an error, the window opener makes the pop-up from the editor's template,
// and its copy control puts the text, exactly as the error gave it, on the
// clipboard (the stand-in's natively, the system's under wine).

#include "Core/CSystem.h"
#include "Platform/CVisibleWindows.h"
#include "UI/CWindowClass.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Text/CTextParagraph.h"
#include "UI/Text/CTextView.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Views/CView.h"
#include "UI/Windows/CWindowRenderer.h"
#include "VST/CAudioWrapperVSTEditor.h"
#include "VSTTestSupport.h"

namespace zul::vst_test {
namespace {

std::string clipboardText()
{
    CString text;
    getClipboardText(text);
    std::string units;
    for (int i = 0; i < text.length(); ++i)
        units += char(text.at(i));
    return units;
}

TEST_F(VSTTest, TheEditorsErrorPopupCopiesTheErrorTextLiterally)
{
    startApplication();
    ASSERT_EQ(firstLine(CWindowClass::instance().init(CString("Test Editor "))), "");
    WindowHandle host = CVisibleWindows::createWindow(CWindowClass::instance().uiWindowClassName().chars16(), u"host",
                                                      CVisibleWindows::kStylePopup | CVisibleWindows::kStyleVisible,
                                                      {0, 0, 1000, 800}, nullptr);
    ASSERT_NE(host, nullptr);
    AEffect* effect = create();
    ASSERT_NE(effect, nullptr);
    ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, host, 0.0f), 1);
    auto* editor = static_cast<CAudioWrapperVSTEditor*>(effectObject(effect)->editor());
    auto* renderer = dynamic_cast<CWindowRenderer*>(editor->renderer());
    ASSERT_NE(renderer, nullptr);
    CView* owner = renderer->rootView();

    const std::string text = "Cannot read 'C:/{window-full-name}/[B]bank[/B].cbf'.";
    setClipboardText(CString("before"));
    owner->showErrorText(CString(("  " + text + "\r\n").c_str()), CString("Loading failed"), true);
    CObject* popupRenderer = owner->popupName.isEmpty() ? nullptr : owner->findObject(owner->popupName);
    ASSERT_NE(popupRenderer, nullptr);
    auto* popup = dynamic_cast<CView*>(popupRenderer->parent());
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(std::string(popup->tag().chars8()), "ui:win-error-message");
    EXPECT_TRUE(dynamic_cast<CWindowRenderer*>(popupRenderer)->isWindowCreated());
    EXPECT_EQ(std::string(popup->getAttrStringCopy(CString("title")).chars8()), "Loading failed");
    EXPECT_EQ(std::string(popup->getAttrStringCopy(CString("title-message")).chars8()), text);
    // The title strip shows the window's title.
    auto* strip = dynamic_cast<CTextView*>(popup->findObject(CString(".title")));
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(strip->wrapper, nullptr);
    ASSERT_EQ(strip->wrapper->paragraphCount(), 1);
    EXPECT_EQ(std::string(strip->wrapper->getParagraph(0).text.chars8()), "Loading failed");
    auto* copy = dynamic_cast<CView*>(popup->findObject(CString(".c.buttons.copy")));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->area->isShown());

    CAttrMap release;
    ASSERT_EQ(firstLine(copy->runEvent(CString("mouse-release"), release)), "");
    EXPECT_EQ(clipboardText(), text);

    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    closeEffect(effect);
    CWindowSystem::destroyWindow(host);
}

} // namespace
} // namespace zul::vst_test
