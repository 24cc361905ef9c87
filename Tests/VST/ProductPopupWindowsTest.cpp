// The product editor's pop-up windows on a real instance, in the stand-in
// window system: the preset manager and the global settings opened from
// their buttons on the top bar, the presets they act on, and a host that
// closes the editor while they are open.
#ifndef _WIN32

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Core/CApplication.h"
#include "Core/CAttrMap.h"
#include "Core/CLocalData.h"
#include "Core/CLog.h"
#include "Core/CObject.h"
#include "Core/TestText.h"
#include "Graphics/CColor.h"
#include "Graphics/CLinearBitmap.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "Platform/Posix/CStandInFileDialogs.h"
#include "Platform/Posix/CStandInTimerDriver.h"
#include "Platform/Posix/CStandInWindows.h"
#include "Support/PngWriter.h"
#include "UI/CFileDialog.h"
#include "UI/CWindowClass.h"
#include "UI/Controls/CurveEditor/CControlSurface.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CSharedBankList.h"
#include "UI/Params/CUIParam.h"
#include "UI/Presets/CPresetListView.h"
#include "UI/Presets/CPresetManager.h"
#include "UI/Text/CTextView.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Views/CColorSlotTable.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CView.h"
#include "UI/Windows/CWindowRenderer.h"
#include "VST/CAudioWrapperVSTEditor.h"
#include "VSTTestSupport.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>

namespace zul::vst_test {
namespace {

constexpr const char* kPresets = "ui.main-window.c.top-bar.presets.";
constexpr const char* kBandMode = "plugin.modMain.modTavelEQ.eq-params.mode";
constexpr const char* kBandCount = "plugin.modMain.modTavelEQ.eq-params.band-count";
constexpr const char* kCurveEditor = "ui.main-window.c.eq-frame.eq-parametric.main-container.control-surface";

// The log lines about the preset region's views and the windows they
// opened, which are the buttons' children.
std::vector<std::string> presetRegionLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> about;
    for (const std::string& line : lines)
        if (line.find("ui.main-window.c.top-bar.presets") != std::string::npos)
            about.push_back(line);
    return about;
}

// The log lines about the curve editor and the windows it opened.
std::vector<std::string> curveEditorLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> about;
    for (const std::string& line : lines)
        if (line.find(kCurveEditor) != std::string::npos)
            about.push_back(line);
    return about;
}

// Pumps the UI thread's messages and timers until done answers true, for
// at most 20 s.
bool pumpUntil(const std::function<bool()>& done)
{
    return pumpMessagesUntil(done, 20000);
}

// The renderer of the window a view is in: its root view's child.
CWindowRenderer* rendererOf(CView& view)
{
    CView* root = view.rootView ? view.rootView : &view;
    return dynamic_cast<CWindowRenderer*>(root->findObject(CString(".window-renderer")));
}

// The window of a root view as it is drawn now, put together from its
// sectors' tiles.
void drawWindow(CView& root, CLinearBitmap& window)
{
    auto* renderer = rendererOf(root);
    ASSERT_NE(renderer, nullptr);
    root.invalidate();
    ASSERT_EQ(firstLine(renderer->render()), "");
    CSectorMap* map = renderer->sectorMap();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(root.area, nullptr);
    const int width = int(root.area->total().width);
    const int height = int(root.area->total().height);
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
}

// The window drawn and saved as popup-NAME.png to be looked at.
void writeWindowPng(CView& root, const char* name)
{
    CLinearBitmap window;
    drawWindow(root, window);
    EXPECT_TRUE(test::PngWriter::write(window, std::string("popup-") + name + ".png"));
}

// Whether a pixel (blue, green, red) is one of a palette colour's shades:
// an image drawn in that colour shows only these where it is opaque.
bool isShadeOf(const uint8_t* pixel, const CColor& color)
{
    for (int shade = 0; shade < CColor::kShades; ++shade)
        if (pixel[2] == color.red[shade] && pixel[1] == color.green[shade] && pixel[0] == color.blue[shade])
            return true;
    return false;
}

// Each precision slider of the global settings window shows its knob, in
// the knob's colour, where its setting puts it along the track, and the
// track (not the knob) beside it.
void expectKnobsAtTheirSettings(CView& window)
{
    CLinearBitmap picture;
    drawWindow(window, picture);
    const std::pair<const char*, double> sliders[] = {
        {"mouse-wheel-precision", 0.5}, {"shift-key-precision", 0.5}, {"drag-precision", 0.8}};
    for (const auto& [name, value] : sliders) {
        auto* surface =
            dynamic_cast<CControlSurface*>(window.findObject(CString((std::string(".c.") + name + ".slider").c_str())));
        ASSERT_NE(surface, nullptr) << name;
        ASSERT_NE(surface->area, nullptr) << name;
        ASSERT_NE(surface->colorSlotTable, nullptr) << name;
        const CColor* knob = surface->colorSlotTable->lookUp(CString("CSSliderBar"), 0.0);
        ASSERT_NE(knob, nullptr) << name;
        const CRectD total = surface->area->total();
        const CRectD& plot = surface->plotRect;
        const int x = int(std::lround(total.x + plot.x + (plot.width - 1) * value));
        const int y = int(std::lround(total.y + plot.y + plot.height / 2));
        ASSERT_LT(x, picture.width()) << name;
        ASSERT_LT(y, picture.height()) << name;
        EXPECT_TRUE(isShadeOf(picture.pixelAt(x, y), *knob)) << name << " at " << x << ", " << y;
        const int beside = int(std::lround(12 * CApplication::uiScale()));
        EXPECT_FALSE(isShadeOf(picture.pixelAt(x - beside, y), *knob)) << name;
        EXPECT_FALSE(isShadeOf(picture.pixelAt(x + beside, y), *knob)) << name;
    }
}

class ProductPopupWindowsTest : public VSTTest {
protected:
    void SetUp() override
    {
        VSTTest::SetUp();
        startApplication(m_scale, true);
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
        return param->current().value(0, element);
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
    // The pop-up that a button of the top bar's preset region opens when
    // it is clicked, once its window exists.
    CView* openFromButton(const char* button) { return openFrom(std::string(kPresets) + button); }
    // The pop-up that the view at the path opens when it is clicked, once
    // its window exists.
    CView* openFrom(const std::string& path)
    {
        auto* opener = dynamic_cast<CView*>(find(path));
        EXPECT_NE(opener, nullptr) << path;
        if (!opener)
            return nullptr;
        click(*opener);
        CView* popup = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            popup = popupOf(*opener);
            CWindowRenderer* renderer = popup ? rendererOf(*popup) : nullptr;
            return renderer && renderer->isWindowCreated();
        })) << path;
        return popup;
    }
    // The filter-type list that a right click on the band's marker opens,
    // once it lists its items.
    static CTextView* openFilterTypeList(CControlSurface& surface, int32_t band)
    {
        const CSPointMarker* marker = nullptr;
        for (const CSPointMarker* candidate : surface.markers)
            if (candidate->point.point == band)
                marker = candidate;
        EXPECT_NE(marker, nullptr) << band;
        if (!marker)
            return nullptr;
        const CRectD total = surface.area->total();
        clickAt(surface, total.x + marker->centreX, total.y + marker->centreY, true);
        CView* window = nullptr;
        CTextView* list = nullptr;
        EXPECT_TRUE(pumpUntil([&] {
            window = popupOf(surface);
            list = window ? dynamic_cast<CTextView*>(window->findObject(CString(".list"))) : nullptr;
            return list && rowsOf(*list).size() > 3;
        }));
        return list;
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
    // The editor's scale, as the local item "ui-scale" (empty: 1).
    std::string m_scale;
};

class ProductPopupWindowsLargeTest : public ProductPopupWindowsTest {
protected:
    ProductPopupWindowsLargeTest() { m_scale = "1.5"; }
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

        // A new bank is selected and its name opens for editing.
        auto* add = findAs<CView>(manager, ".c.banks.buttons.add");
        ASSERT_NE(add, nullptr);
        click(*add);
        ASSERT_TRUE(pumpUntil([&] {
            return rowsOf(*banks) == std::vector<std::string>{"Session Bank", "Factory ROM", "Bank"} &&
                   manager->bankList()->selectedRow() == 2;
        }));
        EXPECT_TRUE(pumpUntil([&] {
            EXPECT_EQ(firstLine(rendererOf(*banks)->render()), "");
            return banks->findObject(CString(".temp-editbox")) != nullptr;
        }));
        writeWindowPng(*window, "preset-manager-rename");
        logged = log.lines;
    }
    EXPECT_EQ(presetRegionLines(logged), std::vector<std::string>{});
}

// A folder of the test's own for the files the user saves, removed with
// what is in it.
struct SavedFilesFolder {
    SavedFilesFolder()
        : path(std::filesystem::temp_directory_path() / ("zul-saved-files-" + std::to_string(std::random_device()())))
    {
        std::filesystem::create_directories(path);
    }
    ~SavedFilesFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string file(const char* name) const { return (path / name).generic_string(); }
    std::filesystem::path path;
};

std::vector<char> bytesOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file dialogs as the library's start-up registers them, answered by a
// script that goes with the test, whatever its outcome.
struct ScriptedDialogs {
    ScriptedDialogs()
    {
        EXPECT_EQ(firstLine(CFileDialog::instance().init(CString("Test Editor "))), "");
        CStandInFileDialogs::instance().reset();
    }
    ~ScriptedDialogs() { CStandInFileDialogs::instance().reset(); }
};

// Every file the manager's buttons save through the dialog reaches the disk
// and loads back through Load: the manager is a pop-up window, and its own
// dialog takes the activation while the user answers. A write that fails
// shows the manager's message.
TEST_F(ProductPopupWindowsTest, EachFileTheManagersButtonsSaveIsWrittenAndLoadsBack)
{
    storeSharedBank("Mine", {"y0au:First"});
    ScriptedDialogs dialogs;
    SavedFilesFolder folder;
    auto* manager = dynamic_cast<CPresetManager*>(openFromButton("row2.preset-manager"));
    ASSERT_NE(manager, nullptr);
    const std::string managerName = narrowOf(manager->fullName());
    auto* banks = findAs<CTextView>(manager, ".c.banks.frame.list");
    auto* presets = findAs<CTextView>(manager, ".c.presets.frame.list");
    ASSERT_NE(banks, nullptr);
    ASSERT_NE(presets, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return rowsOf(*banks).size() == 3; }));
    auto select = [&](int32_t bank, int32_t preset) {
        clickRow(*banks, bank);
        ASSERT_TRUE(pumpUntil([&] { return manager->bankList()->selectedRow() == bank; }));
        if (preset < 0)
            return;
        ASSERT_TRUE(pumpUntil([&] { return int32_t(rowsOf(*presets).size()) > preset; }));
        clickRow(*presets, preset);
        ASSERT_TRUE(pumpUntil([&] { return manager->presetList()->selectedRow() == preset; }));
    };
    // The button's click, the user's answer, and the manager still open
    // once what the answer asked for is done.
    auto press = [&](const char* button, const std::string& path, const std::function<bool()>& done,
                     bool turnsAway = false) {
        auto* view = findAs<CView>(manager, button);
        ASSERT_NE(view, nullptr) << button;
        const size_t runs = CStandInFileDialogs::instance().runs().size();
        userAnswersNextDialog(path, turnsAway ? rendererOf(*manager)->window() : nullptr);
        click(*view);
        ASSERT_TRUE(pumpUntil([&] { return CStandInFileDialogs::instance().runs().size() > runs; })) << button;
        ASSERT_TRUE(pumpUntil(done)) << button << " " << path;
        ASSERT_EQ(find(managerName), manager) << button << ": the manager closed";
    };
    auto written = [](const std::string& path) { return [path] { return !bytesOf(path).empty(); }; };

    // A session preset, saved, then loaded below the preset of the shared
    // bank and saved from there as the same file.
    select(0, 0);
    const std::string title = rowsOf(*presets)[0];
    press(".c.presets.buttons.save", folder.file("Session.cpf"), written(folder.file("Session.cpf")));
    const std::u16string proposed = CStandInFileDialogs::instance().runs().back().fileName;
    EXPECT_EQ(std::string(proposed.begin(), proposed.end()), "TavelEQ_" + title);
    select(2, 0);
    press(".c.presets.buttons.load", folder.file("Session.cpf"), [&] {
        return rowsOf(*presets) == std::vector<std::string>{"First", title};
    });
    // The user turns to another application while the dialog is open: the
    // manager waits for its dialog's answer.
    select(2, 1);
    press(".c.presets.buttons.save", folder.file("Shared.cpf"), written(folder.file("Shared.cpf")), true);
    EXPECT_EQ(bytesOf(folder.file("Shared.cpf")), bytesOf(folder.file("Session.cpf")));
    // A factory preset, proposed under its title, and loaded back below.
    select(1, 1);
    const std::string factoryTitle = rowsOf(*presets)[1];
    press(".c.presets.buttons.save", folder.file("Factory.cpf"), written(folder.file("Factory.cpf")));
    const std::u16string factoryName = CStandInFileDialogs::instance().runs().back().fileName;
    EXPECT_EQ(std::string(factoryName.begin(), factoryName.end()), "TavelEQ_" + factoryTitle);
    select(2, 1);
    press(".c.presets.buttons.load", folder.file("Factory.cpf"), [&] {
        return rowsOf(*presets) == std::vector<std::string>{"First", title, factoryTitle};
    });

    // The session bank, saved, loaded below the shared bank, and saved from
    // there as the same file.
    select(0, -1);
    press(".c.banks.buttons.save", folder.file("Session.cbf"), written(folder.file("Session.cbf")));
    select(2, -1);
    press(".c.banks.buttons.load", folder.file("Session.cbf"), [&] { return rowsOf(*banks).size() == 4; });
    select(3, -1);
    press(".c.banks.buttons.save", folder.file("Shared.cbf"), written(folder.file("Shared.cbf")));
    EXPECT_EQ(bytesOf(folder.file("Shared.cbf")), bytesOf(folder.file("Session.cbf")));

    // A folder that does not exist: the manager's message names the file,
    // and nothing is written.
    CView* message = nullptr;
    press(".c.banks.buttons.save", folder.file("Missing/Bank.cbf"), [&] {
        message = popupOf(*manager);
        auto* title = message ? findAs<CTextView>(message, ".title") : nullptr;
        return title && rowsOf(*title) == std::vector<std::string>{"Bank file save"};
    });
    ASSERT_NE(message, nullptr);
    auto* text = findAs<CTextView>(message, ".c.text");
    auto* file = findAs<CTextView>(message, ".c.file");
    ASSERT_NE(text, nullptr);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(rowsOf(*text), std::vector<std::string>{"File write error."});
    EXPECT_EQ(rowsOf(*file), std::vector<std::string>{"Bank.cbf"});
    writeWindowPng(*message, "bank-file-save-error");
    EXPECT_FALSE(std::filesystem::exists(folder.path / "Missing"));
}

// While the manager's dialog is open the editor takes clicks: the user
// opens the global settings, which take the manager's place as the pop-up,
// then clicks the manager's button, whose close its open dialog refuses.
// The button keeps its manager, and its next click closes that one instead
// of opening a second.
TEST_F(ProductPopupWindowsTest, TheManagersButtonKeepsItsManagerWhileItsDialogIsOpen)
{
    ScriptedDialogs dialogs;
    SavedFilesFolder folder;
    auto* button = dynamic_cast<CView*>(find(std::string(kPresets) + "row2.preset-manager"));
    ASSERT_NE(button, nullptr);
    auto* manager = dynamic_cast<CPresetManager*>(openFromButton("row2.preset-manager"));
    ASSERT_NE(manager, nullptr);
    const std::string managerName = narrowOf(manager->fullName());
    auto* banks = findAs<CTextView>(manager, ".c.banks.frame.list");
    auto* save = findAs<CView>(manager, ".c.banks.buttons.save");
    ASSERT_NE(banks, nullptr);
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return rowsOf(*banks).size() >= 2; }));
    clickRow(*banks, 0);
    ASSERT_TRUE(pumpUntil([&] { return manager->bankList()->selectedRow() == 0; }));

    const std::string file = folder.file("Session.cbf");
    std::function<void()> meanwhile = [&] {
        EXPECT_NE(openFromButton("row2.global-settings"), nullptr);
        click(*button);
        CStandInTimerDriver::advance(1000);
    };
    CStandInFileDialogs::instance().answerNext({std::u16string(file.begin(), file.end())});
    CStandInFileDialogs::instance().duringRunContext = &meanwhile;
    CStandInFileDialogs::instance().duringRun = [](void* act) { (*static_cast<std::function<void()>*>(act))(); };
    click(*save);
    ASSERT_TRUE(pumpUntil([&] { return !bytesOf(file).empty(); }));
    ASSERT_EQ(find(managerName), manager) << "the manager closed";
    EXPECT_EQ(popupOf(*button), manager);

    click(*button);
    EXPECT_TRUE(pumpUntil([&] { return find(managerName) == nullptr; })) << "a second manager opened";
    EXPECT_EQ(popupOf(*button), nullptr);
}

TEST_F(ProductPopupWindowsTest, TheGlobalSettingsWindowOpensFromItsButton)
{
    LogLines log;
    CView* window = openFromButton("row2.global-settings");
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(narrowOf(window->getAttrStringCopy(CString("title"))), "Global Plug-In Settings");
    writeWindowPng(*window, "global-settings");
    expectKnobsAtTheirSettings(*window);
    // Each precision is a one-slider control surface over its setting.
    const std::pair<const char*, double> sliders[] = {
        {"mouse-wheel-precision", 0.5}, {"shift-key-precision", 0.5}, {"drag-precision", 0.8}};
    for (const auto& [name, value] : sliders) {
        const std::string path = std::string(".c.") + name + ".slider";
        auto* surface = findAs<CControlSurface>(window, path.c_str());
        ASSERT_NE(surface, nullptr) << name;
        EXPECT_EQ(surface->sliderCount, 1) << name;
        auto* x = findAs<CUIParam>(window, (path + ".layer.ui-param-x").c_str());
        ASSERT_NE(x, nullptr) << name;
        EXPECT_DOUBLE_EQ(x->getNormalizedValue(0, -1)[0], value) << name;
    }
    // The oversampling selector's buttons stand for -1 .. 2: the default
    // level 1 shows "4X".
    auto* oversampling = findAs<CView>(window, ".c.oversampling-level");
    ASSERT_NE(oversampling, nullptr);
    EXPECT_EQ(oversampling->getAttrInt(CString("active-button"), -9), 2);
    EXPECT_EQ(presetRegionLines(log.lines), std::vector<std::string>{});
}

// The quick list beside the preset's name cascades from the banks to their
// presets; choosing a factory preset applies it and names it beside the
// list.
TEST_F(ProductPopupWindowsTest, TheQuickPresetListAppliesAFactoryPreset)
{
    LogLines log;
    CView* banksWindow = openFromButton("row1.quick-preset-list");
    ASSERT_NE(banksWindow, nullptr);
    auto* banks = findAs<CTextView>(banksWindow, ".list");
    ASSERT_NE(banks, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return rowsOf(*banks).size() >= 2; }));
    EXPECT_EQ(rowsOf(*banks)[1], "Factory ROM");
    writeWindowPng(*banksWindow, "quick-preset-banks");
    clickRow(*banks, 1);
    CView* presetsWindow = nullptr;
    ASSERT_TRUE(pumpUntil([&] { return (presetsWindow = popupOf(*banks)) != nullptr; }));
    auto* presets = findAs<CTextView>(presetsWindow, ".list");
    ASSERT_NE(presets, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return rowsOf(*presets).size() > 2; }));
    EXPECT_EQ(rowsOf(*presets)[1], "Vocal Presence");
    const double before = paramOf(kBandMode, 0);
    clickRow(*presets, 1);
    EXPECT_TRUE(pumpUntil([&] { return paramOf(kBandMode, 0) != before; }));
    auto* name = findAs<CTextView>(editor->uiRoot(), (std::string(kPresets) + "row1.preset-name").c_str());
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(pumpUntil([&] { return rowsOf(*name) == std::vector<std::string>{"Vocal Presence"}; }));
    auto* main = dynamic_cast<CWindowRenderer*>(editor->renderer());
    ASSERT_NE(main, nullptr);
    writeWindowPng(*main->rootView(), "main-window");
    EXPECT_EQ(presetRegionLines(log.lines), std::vector<std::string>{});
}

// At the editor's largest scale the windows grow with it; saved to be
// looked at.
TEST_F(ProductPopupWindowsLargeTest, TheWindowsGrowWithTheEditorsScale)
{
    LogLines log;
    CView* manager = openFromButton("row2.preset-manager");
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->area, nullptr);
    EXPECT_EQ(manager->area->total().width, 780);
    EXPECT_EQ(manager->area->total().height, 600);
    auto* banks = findAs<CTextView>(manager, ".c.banks.frame.list");
    ASSERT_NE(banks, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return rowsOf(*banks).size() >= 2; }));
    writeWindowPng(*manager, "preset-manager-150");
    CView* settings = openFromButton("row2.global-settings");
    ASSERT_NE(settings, nullptr);
    writeWindowPng(*settings, "global-settings-150");
    expectKnobsAtTheirSettings(*settings);
    auto* main = dynamic_cast<CWindowRenderer*>(editor->renderer());
    ASSERT_NE(main, nullptr);
    writeWindowPng(*main->rootView(), "main-window-150");
    EXPECT_EQ(presetRegionLines(log.lines), std::vector<std::string>{});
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

// A right click on a band opens the list of filter types with the band's
// type marked; a click on a type retypes the band and closes the list, a
// click on "Remove Band" removes it.
TEST_F(ProductPopupWindowsTest, TheFilterTypeListRetypesOrRemovesTheBandItOpensOn)
{
    LogLines log;
    auto* surface = dynamic_cast<CControlSurface*>(find(kCurveEditor));
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return surface->markers.count() == 5; }));
    // The default bands are off; the list leads with "Remove Band" and a
    // heading, then Off and the types.
    CTextView* list = openFilterTypeList(*surface, 2);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(rowsOf(*list)[3], "Peaking");
    EXPECT_EQ(list->wrapper->selectedParagraph, 2);
    const CString window = list->fullName();
    clickRow(*list, 3);
    EXPECT_TRUE(pumpUntil([&] { return paramOf(kBandMode, 2) == 1.0; }));
    EXPECT_TRUE(pumpUntil([&] { return find(narrowOf(window)) == nullptr; })) << "the list stayed open";
    EXPECT_EQ(paramOf(kBandMode, 1), 0.0);

    list = openFilterTypeList(*surface, 2);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->wrapper->selectedParagraph, 3);
    clickRow(*list, 0);
    EXPECT_TRUE(pumpUntil([&] { return paramOf(kBandCount, 0) == 4.0; }));
    EXPECT_EQ(curveEditorLines(log.lines), std::vector<std::string>{});
}

// A list opened on a value marks that value: the band panel's Type button
// opens the filter types on the selected band's type, as the right click
// does.
TEST_F(ProductPopupWindowsTest, TheTypeButtonsListMarksTheSelectedBandsType)
{
    const char* const typeButton = "ui.main-window.c.band-panel.band.controls.type.open";
    auto* surface = dynamic_cast<CControlSurface*>(find(kCurveEditor));
    ASSERT_NE(surface, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return surface->markers.count() == 5; }));
    // The right click selects the third band; "Peaking" retypes it.
    CTextView* list = openFilterTypeList(*surface, 2);
    ASSERT_NE(list, nullptr);
    clickRow(*list, 3);
    ASSERT_TRUE(pumpUntil([&] { return paramOf(kBandMode, 2) == 1.0; }));
    for (const int32_t row : {3, 4}) {
        SCOPED_TRACE(row);
        auto* types = findAs<CTextView>(openFrom(typeButton), ".list");
        ASSERT_NE(types, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return rowsOf(*types).size() > 5; }));
        EXPECT_EQ(types->wrapper->selectedParagraph, row) << rowsOf(*types)[size_t(row)];
        // The next type, chosen in this list, is the mark of the next one.
        const double mode = paramOf(kBandMode, 2);
        const CString window = types->fullName();
        clickRow(*types, row + 1);
        ASSERT_TRUE(pumpUntil([&] { return paramOf(kBandMode, 2) == mode + 1; }));
        EXPECT_TRUE(pumpUntil([&] { return find(narrowOf(window)) == nullptr; })) << "the list stayed open";
    }
}

// Moved by its user, a pop-up window's place is stored (relative to the
// editor's window, unscaled) and the window reopens there: here the
// Spectrum Mode Editor, opened from the EQ frame's tools row.
TEST_F(ProductPopupWindowsTest, AMovedWindowsPlaceIsStoredAndItReopensThere)
{
    const std::string opener = "ui.main-window.c.eq-frame.tools.spectrum";
    auto stored = [] {
        return narrowOf(
            CLocalData::instance().readStringItem(CString("winpos-plugin-spectrum-mode-editor"), CString("<none>")));
    };
    CView* popup = openFrom(opener);
    ASSERT_NE(popup, nullptr);
    CWindowRenderer* window = rendererOf(*popup);
    auto* main = dynamic_cast<CView*>(find(opener));
    WindowRect editorRect, placed;
    ASSERT_TRUE(CVisibleWindows::windowRect(rendererOf(*main)->window(), editorRect));
    // As the window's drag frame moves it.
    ASSERT_EQ(firstLine(window->setAttrDouble(CString("x"), editorRect.left + 60, true)), "");
    ASSERT_EQ(firstLine(window->setAttrDouble(CString("y"), editorRect.top + 80, true)), "");
    // The renderer stores a moved window's place on its store timer's next tick.
    EXPECT_TRUE(pumpUntil([&] {
        CStandInTimerDriver::advance(100);
        return stored() == "60 80";
    })) << stored();
    auto* close = findAs<CView>(popup, ".c.buttons.close");
    ASSERT_NE(close, nullptr);
    click(*close);
    ASSERT_TRUE(pumpUntil([&] { return popupOf(*main) == nullptr; }));
    popup = openFrom(opener);
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(CVisibleWindows::windowRect(rendererOf(*popup)->window(), placed));
    EXPECT_EQ(placed.left, editorRect.left + 60);
    EXPECT_EQ(placed.top, editorRect.top + 80);
}

} // namespace
} // namespace zul::vst_test

#endif
