// The product's editor on a real instance in the stand-in window system: the
// top bar's instance controls, the band panel's knobs and readouts and the
// output meter, driven by pointer messages to the editor's window and read
// back from the instance's parameters.
#ifndef _WIN32

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Core/CLog.h"
#include "Core/CObject.h"
#include "Core/TestText.h"
#include "Graphics/CLinearBitmap.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "Support/PngWriter.h"
#include "UI/CWindowClass.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CValueList.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CView.h"
#include "UI/Windows/CWindowRenderer.h"
#include "VST/CAudioWrapperVSTEditor.h"
#include "VSTTestSupport.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace zul::vst_test {
namespace {

const char* const kBandPanel = "ui.main-window.c.band-panel";
const char* const kTopBar = "ui.main-window.c.top-bar.controls";

constexpr uint32_t kMouseMove = 0x0200;
constexpr uint32_t kLeftDown = 0x0201;
constexpr uint32_t kLeftUp = 0x0202;
constexpr uintptr_t kLeftButton = 0x0001;

class ProductEditorPanel : public VSTTest {
protected:
    void SetUp() override
    {
        VSTTest::SetUp();
        startApplication();
        ASSERT_EQ(firstLine(CWindowClass::instance().init(CString("Test Editor "))), "");
        host = CVisibleWindows::createWindow(CWindowClass::instance().uiWindowClassName().chars16(), u"Host",
                                             CVisibleWindows::kStylePopup, {100, 50, 1100, 850}, nullptr);
        ASSERT_NE(host, nullptr);
        effect = create();
        ASSERT_NE(effect, nullptr);
        editor = static_cast<CAudioWrapperVSTEditor*>(effectObject(effect)->editor());
        LogLines log;
        ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, host, 0.0f), 1);
        ASSERT_EQ(firstLine(renderer()->render()), "");
        openLog = log.lines;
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
    CObject* find(const std::string& path) const { return editor->uiRoot()->findObject(CString(path.c_str())); }
    CView* view(const std::string& path) const { return dynamic_cast<CView*>(find(path)); }
    CWindowRenderer* renderer() const { return dynamic_cast<CWindowRenderer*>(editor->renderer()); }

    // Element `element` of group 0 of an audio parameter of the instance.
    double paramValue(const char* name, int element = 0) const
    {
        CAudioParam* param = effectObject(effect)->collector->getParam(CString(name));
        EXPECT_NE(param, nullptr) << name;
        if (!param)
            return NAN;
        CAudioParamGuard guard(*param, nullptr);
        return param->current().value(0, element, 0);
    }
    // The centre of a view in screen pixels.
    std::pair<int32_t, int32_t> centreOf(const std::string& path) const
    {
        CView* target = view(path);
        EXPECT_NE(target, nullptr) << path;
        WindowRect rect;
        CVisibleWindows::windowRect(renderer()->window(), rect);
        if (!target)
            return {rect.left, rect.top};
        const CRectD& total = target->area->total();
        return {rect.left + int32_t(total.x + total.width / 2), rect.top + int32_t(total.y + total.height / 2)};
    }
    // A mouse message to the editor's window at a screen point, then a
    // render pass, as the render timer runs them in between.
    void send(uint32_t message, uintptr_t buttons, int32_t x, int32_t y)
    {
        WindowRect rect;
        ASSERT_TRUE(CVisibleWindows::windowRect(renderer()->window(), rect));
        const intptr_t lParam = intptr_t((uint32_t(uint16_t(y - rect.top)) << 16) | uint16_t(x - rect.left));
        CVisibleWindows::sendMessage(renderer()->window(), message, buttons, lParam);
        CWindowSystem::pumpMessages();
        ASSERT_EQ(firstLine(renderer()->render()), "");
    }
    void click(const std::string& path)
    {
        const auto [x, y] = centreOf(path);
        send(kMouseMove, 0, x, y);
        send(kLeftDown, kLeftButton, x, y);
        send(kLeftUp, 0, x, y);
    }
    // A press on the view, a vertical drag by dy pixels in steps, a release.
    void dragVertically(const std::string& path, int32_t dy)
    {
        const auto [x, y] = centreOf(path);
        send(kMouseMove, 0, x, y);
        send(kLeftDown, kLeftButton, x, y);
        const int32_t steps = 8;
        for (int32_t i = 1; i <= steps; ++i)
            send(kMouseMove, kLeftButton, x, y + dy * i / steps);
        send(kLeftUp, 0, x, y + dy);
    }
    // The UI parameter of the band selector's readout: what the curve editor
    // writes when the user picks a band.
    void selectBand(int32_t band)
    {
        auto* param = dynamic_cast<CUIParam*>(find(std::string(kBandPanel) + ".band.band-sel.ui-param"));
        ASSERT_NE(param, nullptr);
        param->beginChange(false, -1, nullptr);
        param->setValue(0, CUIParamValue{double(band + 1), 0, 0, 0}, -1);
        param->endChange();
        CWindowSystem::pumpMessages();
        ASSERT_EQ(firstLine(renderer()->render()), "");
    }
    int32_t historyLength() const
    {
        auto* list = dynamic_cast<CValueList*>(find(std::string(kTopBar) + ".history.history-list"));
        EXPECT_NE(list, nullptr);
        return list ? list->texts().count() : -1;
    }
    std::string title(const std::string& path) const
    {
        CObject* object = find(path);
        return object ? narrowOf(object->getAttrStringCopy(CString("title"))) : "(none)";
    }
    // The editor's back buffer, put together from the sectors' tiles, saved
    // as PNG.
    bool writeScreenshot(const std::string& path) const
    {
        CView* root = renderer()->rootView();
        CSectorMap& map = *renderer()->sectorMap();
        const CRectD& total = root->area->total();
        CLinearBitmap bitmap;
        if (bitmap.resize(int32_t(total.width), int32_t(total.height)))
            return false;
        for (int32_t y = 0; y < bitmap.height(); ++y) {
            for (int32_t x = 0; x < bitmap.width(); ++x) {
                const CLinearBitmap* tile = map.sector(x / kSector, y / kSector)->tile;
                const uint8_t* from = tile ? tile->pixelAt(x % kSector, y % kSector) : nullptr;
                std::memcpy(bitmap.pixelAt(x, y), from ? from : kBlack, 4);
            }
        }
        return test::PngWriter::write(bitmap, path);
    }
    static constexpr int32_t kSector = 128;
    static constexpr uint8_t kBlack[4] = {0, 0, 0, 255};

    WindowHandle host = nullptr;
    AEffect* effect = nullptr;
    CAudioWrapperVSTEditor* editor = nullptr;
    // What opening the editor and drawing it once wrote to the log.
    std::vector<std::string> openLog;
};

// The editor opened and drawn, saved to look at; on the way no view missed
// an attribute, a colour or an image.
TEST_F(ProductEditorPanel, TheOpenedEditorIsSavedAsAPicture)
{
    for (const std::string& line : openLog)
        ADD_FAILURE() << line;
    EXPECT_TRUE(writeScreenshot("product-editor-panel.png"));
}

} // namespace
} // namespace zul::vst_test

#endif
