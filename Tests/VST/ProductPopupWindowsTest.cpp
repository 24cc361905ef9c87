// The product editor's pop-up windows on a real instance, in the stand-in
// window system: the preset manager and the global settings opened from
// their buttons on the top bar, the presets they act on, and a host that
// closes the editor while they are open.
#ifndef _WIN32

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Core/CAttrMap.h"
#include "Core/CLog.h"
#include "Core/CObject.h"
#include "Core/TestText.h"
#include "Graphics/CLinearBitmap.h"
#include "Platform/CSystemClock.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "Platform/Posix/CStandInWindows.h"
#include "Support/PngWriter.h"
#include "UI/CWindowClass.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CSharedBankList.h"
#include "UI/Presets/CPresetListView.h"
#include "UI/Presets/CPresetManager.h"
#include "UI/Text/CTextView.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CView.h"
#include "UI/Views/CWindowSharedData.h"
#include "UI/Windows/CWindowRenderer.h"
#include "VST/CAudioWrapperVSTEditor.h"
#include "VSTTestSupport.h"

#include <cstring>
#include <functional>

namespace zul::vst_test {
namespace {

constexpr const char* kPresets = "ui.main-window.c.top-bar.presets.";
constexpr const char* kBandMode = "plugin.modMain.modTavelEQ.eq-params.mode";

// Pumps the UI thread's messages and timers until done answers true, for
// at most 20 s.
bool pumpUntil(const std::function<bool()>& done)
{
    const uint32_t start = CSystemClock::tickCount();
    while (!done()) {
        if (CSystemClock::tickCount() - start > 20000)
            return false;
        CWindowSystem::pumpMessages();
        CWindowSystem::waitForMessages(10);
    }
    return true;
}

// The renderer of the window a view is in: its root view's child.
CWindowRenderer* rendererOf(CView& view)
{
    CView* root = view.rootView ? view.rootView : &view;
    return dynamic_cast<CWindowRenderer*>(root->findObject(CString(".window-renderer")));
}

// The window of a root view as it was last drawn, put together from its
// sectors' tiles and saved as popup-NAME.png to be looked at.
void writeWindowPng(CView& root, const char* name)
{
    auto* renderer = rendererOf(root);
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(firstLine(renderer->render()), "");
    CSectorMap* map = renderer->sectorMap();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(root.area, nullptr);
    const int width = int(root.area->total().width);
    const int height = int(root.area->total().height);
    CLinearBitmap window;
    ASSERT_EQ(firstLine(window.resize(width, height)), "");
    for (int row = 0; row < map->rows(); ++row) {
        for (int column = 0; column < map->columns(); ++column) {
            const CLinearBitmap* tile = map->sector(column, row)->tile;
            if (!tile)
                continue;
            for (int y = 0; y < tile->height(); ++y) {
                for (int x = 0; x < tile->width(); ++x) {
                    const int wx = column * tile->width() + x;
                    const int wy = row * tile->height() + y;
                    if (wx < width && wy < height)
                        std::memcpy(window.pixelAt(wx, wy), tile->pixelAt(x, y), 4);
                }
            }
        }
    }
    EXPECT_TRUE(test::PngWriter::write(window, std::string("popup-") + name + ".png"));
}

class ProductPopupWindowsTest : public VSTTest {
protected:
    void SetUp() override
    {
        VSTTest::SetUp();
        startApplication();
        ASSERT_EQ(firstLine(CWindowClass::instance().init(CString("Test Editor "))), "");
        const WindowRect rect{100, 50, 1100, 850};
        host = CVisibleWindows::createWindow(CWindowClass::instance().uiWindowClassName().chars16(), u"Host",
                                             CVisibleWindows::kStylePopup, rect, nullptr);
        ASSERT_NE(host, nullptr);
        effect = create();
        ASSERT_NE(effect, nullptr);
        editor = static_cast<CAudioWrapperVSTEditor*>(effectObject(effect)->editor());
        ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, host, 0.0f), 1)
            << (shownErrors.empty() ? "" : shownErrors[0]);
    }
    void TearDown() override
    {
        if (effect) {
            effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
            closeEffect(effect);
        }
        CWindowSystem::destroyWindow(host);
        VSTTest::TearDown();
    }

    CObject* find(const std::string& path) const
    {
        return editor->uiRoot() ? editor->uiRoot()->findObject(CString(path.c_str())) : nullptr;
    }
    template <class T> T* findAs(CObject* from, const char* path) const
    {
        return from ? dynamic_cast<T*>(from->findObject(CString(path))) : nullptr;
    }
    double paramOf(const char* name, int32_t element) const
    {
        auto* collector = dynamic_cast<CAudioParamCollector*>(
            effectObject(effect)->root->findObject(CString("plugin.param-collector")));
        CAudioParam* param = collector ? collector->getParam(CString(name)) : nullptr;
        if (!param)
            return -1;
        CAudioParamGuard guard(*param, nullptr);
        return param->current().value(element, 0);
    }

    // A press and release of the left (or right) button at a point of the
    // view's window, in window pixels, as the window system delivers them.
    static void clickAt(CView& view, double x, double y, bool right = false, bool doubleClick = false)
    {
        auto* renderer = rendererOf(view);
        ASSERT_NE(renderer, nullptr);
        const WindowHandle window = renderer->window();
        const uintptr_t at = uintptr_t(int(y)) << 16 | uintptr_t(int(x));
        // A render pass after each message, as the render timer runs them
        // in between.
        const uint32_t down = (right ? 0x0204u : 0x0201u) + (doubleClick ? 2 : 0);
        const uint32_t messages[] = {0x0200, down, right ? 0x0205u : 0x0202u};
        const uintptr_t buttons[] = {0, uintptr_t(right ? 2 : 1), 0};
        for (int i = 0; i < 3; ++i) {
            CVisibleWindows::sendMessage(window, messages[i], buttons[i], at);
            ASSERT_EQ(firstLine(renderer->render()), "");
        }
    }
    static void click(CView& view, bool right = false)
    {
        ASSERT_NE(view.area, nullptr);
        const CRectD total = view.area->total();
        clickAt(view, total.x + total.width / 2, total.y + total.height / 2, right);
    }
    // Row i of a list view, clicked (or double-clicked: the window system
    // turns the second press into a double-click message).
    static void clickRow(CTextView& list, int32_t row, bool twice = false)
    {
        ASSERT_NE(list.wrapper, nullptr);
        list.wrapper->updateLayout();
        const CRectD total = list.area->total();
        const double top = list.wrapper->getParagraph(row).top;
        clickAt(list, total.x + 20, total.y + top + 4);
        if (twice)
            clickAt(list, total.x + 20, total.y + top + 4, false, true);
    }
    // The root view of the pop-up window that a view opened.
    static CView* popupOf(CView& opener)
    {
        if (opener.popupName.isEmpty())
            return nullptr;
        CObject* renderer = opener.findObject(opener.popupName);
        return renderer ? dynamic_cast<CView*>(renderer->parent()) : nullptr;
    }
    CView* openFromButton(const char* button)
    {
        auto* opener = dynamic_cast<CView*>(find(std::string(kPresets) + button));
        if (!opener) {
            ADD_FAILURE() << "no button " << button;
            return nullptr;
        }
        LogLines log;
        click(*opener);
        CView* popup = nullptr;
        pumpUntil([&] {
            popup = popupOf(*opener);
            auto* renderer = popup ? rendererOf(*popup) : nullptr;
            return renderer && renderer->isWindowCreated();
        });
        if (!popup) {
            std::string lines;
            for (const std::string& line : log.lines)
                lines += line + "\n";
            for (const std::string& line : shownErrors)
                lines += "shown: " + line + "\n";
            const CRectD t = opener->area ? opener->area->total() : CRectD();
            for (int i = 0; i < opener->childCount(); ++i) {
                CObject* c = opener->childAt(i);
                CObject* r = c->findObject(CString(".window-renderer"));
                auto* wr = dynamic_cast<CWindowRenderer*>(r);
                ADD_FAILURE() << "child " << narrowOf(c->fullName())
                              << " window=" << narrowOf(c->getAttrStringCopy(CString("window")))
                              << " r=" << (r != nullptr) << " created=" << (wr && wr->isWindowCreated()) << " clip="
                              << (dynamic_cast<CView*>(c) && dynamic_cast<CView*>(c)->area
                                      ? dynamic_cast<CView*>(c)->area->clip().width
                                      : -1)
                              << " w=" << narrowOf(c->getAttrStringCopy(CString("width")))
                              << " root=" << narrowOf(c->getAttrStringCopy(CString("is-root-view")))
                              << " h=" << narrowOf(c->getAttrStringCopy(CString("height")))
                              << " tag=" << narrowOf(c->tag());
            }
            auto* shared = dynamic_cast<CWindowSharedData*>(find("ui.window-shared-data"));
            WindowRect rect;
            CVisibleWindows::windowRect(rendererOf(*opener)->window(), rect);
            CView* hit = shared ? shared->getViewAtScreenPoint(rect.left + t.x + t.width / 2,
                                                               rect.top + t.y + t.height / 2, false)
                                : nullptr;
            ADD_FAILURE() << "hit " << (hit ? narrowOf(hit->fullName()) : "none");
            ADD_FAILURE() << t.x << "," << t.y << " " << t.width << "x" << t.height << " no pop-up from " << button
                          << " (" << narrowOf(opener->popupName) << ")\n"
                          << lines;
        }
        return popup;
    }
    static std::vector<std::string> rowsOf(CTextView& list)
    {
        std::vector<std::string> rows;
        for (int32_t i = 0; list.wrapper && i < list.wrapper->paragraphCount(); ++i)
            rows.push_back(narrowOf(list.wrapper->getParagraph(i).text));
        return rows;
    }

    WindowHandle host = nullptr;
    AEffect* effect = nullptr;
    CAudioWrapperVSTEditor* editor = nullptr;
};

// The manager opens from its button; the factory bank lists the factory
// presets, and choosing one (a double-click on it) applies it to the
// instance. A delete first asks in a confirmation window.
TEST_F(ProductPopupWindowsTest, ThePresetManagerActivatesAFactoryPresetAndAsksBeforeADelete)
{
    // One shared bank of the user's.
    CSharedBankList stored;
    auto* mine = new CAudioPresetBank;
    mine->setName(CString("Mine"));
    stored.appendBank(mine);
    ASSERT_EQ(firstLine(stored.writeTo(CSharedBankList::storeOf(false), CString("shared-banks"), nullptr)), "");
    std::vector<std::string> logged;
    {
        LogLines log;
        CView* window = openFromButton("row2.preset-manager");
        ASSERT_NE(window, nullptr);
        auto* manager = dynamic_cast<CPresetManager*>(window);
        ASSERT_NE(manager, nullptr);
        auto* banks = findAs<CTextView>(manager, ".c.banks.frame.list");
        auto* presets = findAs<CTextView>(manager, ".c.presets.frame.list");
        ASSERT_NE(banks, nullptr);
        ASSERT_NE(presets, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return rowsOf(*banks).size() == 3; }));
        EXPECT_EQ(rowsOf(*banks), (std::vector<std::string>{"Session Bank", "Factory ROM", "Mine"}));
        writeWindowPng(*window, "preset-manager");

        clickRow(*banks, 1);
        ASSERT_TRUE(pumpUntil([&] { return manager->bankList()->selectedRow() == 1 && rowsOf(*presets).size() > 2; }))
            << manager->bankList()->selectedRow() << " " << rowsOf(*presets).size() << " "
            << (rowsOf(*presets).empty() ? "" : rowsOf(*presets)[0]);
        EXPECT_EQ(rowsOf(*presets)[0], "Default");
        const double before = paramOf(kBandMode, 0);
        clickRow(*presets, 1, true);
        EXPECT_TRUE(pumpUntil([&] { return paramOf(kBandMode, 0) != before; }));
        writeWindowPng(*window, "preset-manager-factory");

        // The user's shared bank: its delete waits for the confirmation,
        // whose confirm button deletes it.
        clickRow(*banks, 2);
        ASSERT_TRUE(pumpUntil([&] { return manager->bankList()->selectedRow() == 2; }));
        auto* remove = findAs<CView>(manager, ".c.banks.buttons.delete");
        ASSERT_NE(remove, nullptr);
        click(*remove);
        CView* question = nullptr;
        ASSERT_TRUE(pumpUntil([&] { return (question = popupOf(*remove)) != nullptr; }));
        auto* strip = findAs<CTextView>(question, ".title");
        ASSERT_NE(strip, nullptr);
        EXPECT_EQ(rowsOf(*strip), std::vector<std::string>{"Delete bank?"});
        auto* text = findAs<CTextView>(question, ".c.text");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(rowsOf(*text), std::vector<std::string>{"Are you sure you want to delete selected bank?"});
        writeWindowPng(*question, "confirm-delete-bank");
        auto* confirm = findAs<CView>(question, ".c.buttons.confirm");
        ASSERT_NE(confirm, nullptr);
        click(*confirm);
        EXPECT_TRUE(pumpUntil([&] { return rowsOf(*banks).size() == 2; }));
        logged = log.lines;
    }
    EXPECT_EQ(logged, std::vector<std::string>{});
}

TEST_F(ProductPopupWindowsTest, TheGlobalSettingsWindowOpensFromItsButton)
{
    LogLines log;
    CView* window = openFromButton("row2.global-settings");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(narrowOf(window->getAttrStringCopy(CString("title"))), "Global Plug-In Settings");
    writeWindowPng(*window, "global-settings");
    EXPECT_EQ(log.lines, std::vector<std::string>{});
}

// The host may close the editor whatever is open on it.
TEST_F(ProductPopupWindowsTest, AHostClosesTheEditorWithItsPopupWindowsOpen)
{
    ASSERT_NE(openFromButton("row2.preset-manager"), nullptr);
    ASSERT_NE(openFromButton("row2.global-settings"), nullptr);
    auto* list = dynamic_cast<CView*>(find(std::string(kPresets) + "row1.quick-preset-list"));
    ASSERT_NE(list, nullptr);
    click(*list);
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
    EXPECT_EQ(editor->renderer(), nullptr);
    std::lock_guard<std::mutex> locked(CStandInWindows::instance().lock);
    EXPECT_EQ(CStandInWindows::instance().windows.size(), 1u);
}

} // namespace
} // namespace zul::vst_test

#endif
