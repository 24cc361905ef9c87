// The product's editor on a real instance in the stand-in window system: the
// top bar's instance controls, the band panel's knobs and readouts and the
// output meter, driven by pointer messages to the editor's window and read
// back from the instance's parameters.
#ifndef _WIN32

#include "Audio/Interface/CAudioInterfaceBase.h"
#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamRegistry.h"
#include "Audio/Params/CAudioPreset.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Audio/Wrapper/CAudioExtParam.h"
#include "Audio/Wrapper/CAudioExtParamList.h"
#include "Audio/Wrapper/CAudioStateChunk.h"
#include "Audio/Wrapper/CAudioWrapper.h"
#include "Core/CAttrMap.h"
#include "Core/CLog.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CObject.h"
#include "Core/CSharedAttribute.h"
#include "Core/CStringList.h"
#include "Core/TestText.h"
#include "EarlierStateChunks.h"
#include "Graphics/CLinearBitmap.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "Platform/Posix/CStandInGdi.h"
#include "Platform/Posix/CStandInWindows.h"
#include "PointerMessages.h"
#include "ProductEditorHostTest.h"
#include "Support/PngWriter.h"
#include "UI/CWindowClass.h"
#include "UI/Controls/CurveEditor/CControlSurface.h"
#include "UI/Controls/Knobs/CKnob.h"
#include "UI/Controls/Meters/CLevelMeter.h"
#include "UI/Controls/Response/CGraph.h"
#include "UI/Controls/Rulers/CRuler.h"
#include "UI/Controls/Selectors/CSelector.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CValueList.h"
#include "UI/Presets/CQuickPresetSelector.h"
#include "UI/Text/CTextParagraph.h"
#include "UI/Text/CTextView.h"
#include "UI/Text/CTextWrapper.h"
#include "UI/Views/CSectorMap.h"
#include "UI/Views/CView.h"
#include "UI/Windows/CWindowRenderer.h"
#include "VST/CAudioWrapperVSTEditor.h"
#include "VSTTestSupport.h"
#include <mutex>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace zul::vst_test {
namespace {

const char* const kBandPanel = "ui.main-window.c.band-panel";
const char* const kTopBar = "ui.main-window.c.top-bar.controls";
const char* const kOutputMeter = "ui.main-window.c.meter-column.output-meter-view.output-meter";
const char* const kFreq = "plugin.modMain.modTavelEQ.eq-params.freq";
const char* const kGain = "plugin.modMain.modTavelEQ.eq-params.gain";
const char* const kEqCurveEditor = "ui.main-window.c.eq-frame.eq-parametric.main-container.control-surface";
const char* const kDynParams = "plugin.modMain.modTavelEQ.dyn-params.";
const char* const kBandLayer = "ui.main-window.c.eq-frame.eq-parametric.main-container.control-surface.eq.";

constexpr uintptr_t kLeftButton = 0x0001;

class ProductEditorPanel : public ProductEditorHostTest {
protected:
    explicit ProductEditorPanel(std::string uiScale = "", bool withFactoryBank = false)
        : ProductEditorHostTest({100, 50, 1100, 850}, std::move(uiScale), withFactoryBank)
    {
    }
    void SetUp() override
    {
        ProductEditorHostTest::SetUp();
        LogLines log;
        ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, host, 0.0f), 1);
        ASSERT_EQ(firstLine(renderer()->render()), "");
        openLog = log.lines;
    }
    void TearDown() override
    {
        if (effect)
            effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
        ProductEditorHostTest::TearDown();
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
    // A screen point as a mouse message's position in the editor's window.
    intptr_t lParamOf(int32_t x, int32_t y) const
    {
        WindowRect rect;
        CVisibleWindows::windowRect(renderer()->window(), rect);
        return intptr_t((uint32_t(uint16_t(y - rect.top)) << 16) | uint16_t(x - rect.left));
    }
    void send(uint32_t message, uintptr_t buttons, int32_t x, int32_t y)
    {
        LogLines log;
        CVisibleWindows::sendMessage(renderer()->window(), message, buttons, lParamOf(x, y));
        CWindowSystem::pumpMessages();
        ASSERT_EQ(firstLine(renderer()->render()), "");
        // No view misses an attribute, a colour or an image on the way.
        for (const std::string& line : log.lines)
            ADD_FAILURE() << line;
    }
    // Button `index` of a selector's row.
    std::string selectorButton(const std::string& selector, int index) const
    {
        auto* row = dynamic_cast<CSelector*>(find(selector));
        EXPECT_NE(row, nullptr) << selector;
        if (!row || index >= row->buttons.count())
            return selector;
        return narrowOf(row->buttons[index]->fullName());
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
        auto* param = dynamic_cast<CUIParam*>(find(std::string(kBandPanel) + ".band.select.knob.ui-param"));
        ASSERT_NE(param, nullptr);
        param->setValue(0, CUIParamValue{double(band + 1), 0, 0, 0}, -1);
        CWindowSystem::pumpMessages();
        ASSERT_EQ(firstLine(renderer()->render()), "");
    }
    // A host write of a parameter, and the passes until the readout shows
    // the change.
    void setFromHost(int32_t index, float value, const std::string& readout)
    {
        const std::string before = title(readout);
        effect->setParameter(effect, index, value);
        EXPECT_TRUE(pumpMessagesUntil(
            [&] {
                CWindowSystem::pumpMessages();
                firstLine(renderer()->render());
                return title(readout) != before;
            },
            20000))
            << readout;
        ASSERT_EQ(firstLine(renderer()->render()), "");
    }
    // The pixels of a view as the back buffer holds them.
    std::vector<uint8_t> pixelsOf(const std::string& path) const
    {
        std::vector<uint8_t> pixels;
        CView* target = view(path);
        EXPECT_NE(target, nullptr) << path;
        if (!target)
            return pixels;
        CSectorMap& map = *renderer()->sectorMap();
        const CRectD& total = target->area->total();
        for (int32_t y = int32_t(total.y); y < int32_t(total.y + total.height); ++y)
            for (int32_t x = int32_t(total.x); x < int32_t(total.x + total.width); ++x) {
                const CLinearBitmap* tile = map.sector(x / kSector, y / kSector)->tile;
                const uint8_t* from = tile ? tile->pixelAt(x % kSector, y % kSector) : kBlack;
                pixels.insert(pixels.end(), from, from + 4);
            }
        return pixels;
    }
    // The frame a knob draws, and the frame of the value its parameter holds.
    int32_t drawnFrame(const std::string& path) const
    {
        auto* knob = dynamic_cast<CKnob*>(find(path));
        EXPECT_NE(knob, nullptr) << path;
        return knob ? knob->frameOffset() : -1;
    }
    int32_t expectedFrame(const std::string& path) const
    {
        auto* knob = dynamic_cast<CKnob*>(find(path));
        if (!knob || !knob->param)
            return -2;
        const double shown = knob->param->getNormalizedValue(knob->element, -1)[0];
        return int32_t(std::lround(std::clamp(shown, 0.0, 1.0) * (knob->rangeLast - knob->rangeFirst)));
    }
    // The screen point of a band's marker on the curve editor.
    std::pair<int32_t, int32_t> markerOf(int32_t band) const
    {
        auto* surface = dynamic_cast<CControlSurface*>(find(kEqCurveEditor));
        EXPECT_NE(surface, nullptr);
        WindowRect rect;
        CVisibleWindows::windowRect(renderer()->window(), rect);
        for (int32_t i = 0; surface && i < surface->markers.count(); ++i)
            if (const CSPointMarker* marker = surface->markers[i]; marker->point.point == band)
                return {rect.left + int32_t(surface->area->total().x + marker->centreX),
                        rect.top + int32_t(surface->area->total().y + marker->centreY)};
        ADD_FAILURE() << "no marker of band " << band;
        return {rect.left, rect.top};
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
    // Blocks of a 1 kHz sine of the amplitude on both inputs, with the
    // editor's visualisation exchange handing the meters their data after
    // every few blocks, as its timer does.
    void play(int blocks, double amplitude)
    {
        std::vector<float> in[2], out[2];
        for (int b = 0; b < blocks; ++b, played += 512) {
            for (int c = 0; c < 2; ++c) {
                in[c].resize(512);
                out[c].assign(512, 0.0f);
                for (int t = 0; t < 512; ++t)
                    in[c][size_t(t)] = float(
                        amplitude * std::sin(2.0 * 3.14159265358979323846 * 1000.0 * double(played + t) / 44100.0));
            }
            float* ins[2] = {in[0].data(), in[1].data()};
            float* outs[2] = {out[0].data(), out[1].data()};
            effect->processReplacing(effect, ins, outs, 512);
            if (b % 4 == 3) {
                ASSERT_EQ(firstLine(find("ui.viz-exchange")->runEvent(CString("on-timer"))), "");
                ASSERT_EQ(firstLine(renderer()->render()), "");
            }
        }
    }
    static int64_t screenBlits()
    {
        std::lock_guard<std::mutex> locked(CStandInGdi::instance().lock);
        return CStandInGdi::instance().screenBlits;
    }
    // Four blocks of silence, the exchange's timer and a render pass, as the
    // editor's timers run them; whether the pass put anything on the screen
    // or asked the window to paint.
    bool silentFrameRepaints()
    {
        std::vector<float> in[2], out[2];
        for (int c = 0; c < 2; ++c) {
            in[c].assign(512, 0.0f);
            out[c].assign(512, 0.0f);
        }
        float* ins[2] = {in[0].data(), in[1].data()};
        float* outs[2] = {out[0].data(), out[1].data()};
        for (int b = 0; b < 4; ++b)
            effect->processReplacing(effect, ins, outs, 512);
        CWindowSystem::pumpMessages();
        EXPECT_EQ(firstLine(find("ui.viz-exchange")->runEvent(CString("on-timer"))), "");
        const int64_t blitsBefore = screenBlits();
        EXPECT_EQ(firstLine(renderer()->render()), "");
        const bool shown = screenBlits() != blitsBefore;
        std::lock_guard<std::mutex> locked(CStandInWindows::instance().lock);
        CStandInWindows::Window& window = CStandInWindows::instance().windows.at(renderer()->window());
        const bool pending = window.updatePending;
        window.updatePending = false;
        window.update = WindowRect{};
        return shown || pending;
    }
    void resume()
    {
        effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        effect->dispatcher(effect, effSetBlockSize, 0, 512, nullptr, 0.0f);
        effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    }
    // Lamps drawn fully lit in the output meter, over both channels.
    double litLamps() const
    {
        auto* meter = dynamic_cast<CLevelMeter*>(find(kOutputMeter));
        EXPECT_NE(meter, nullptr);
        double lit = 0;
        for (int i = 0; meter && i < meter->drawItems.count(); ++i)
            if (meter->drawItems[i].image && meter->drawItems[i].opacity == 1.0)
                lit += meter->drawItems[i].rect.height / meter->lampHeight;
        return lit;
    }
    double lampCount() const
    {
        auto* meter = dynamic_cast<CLevelMeter*>(find(kOutputMeter));
        return meter ? meter->lampCount : 0;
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
    // The pop-up window that the view's "popup-toggle" opened, or null.
    CWindowRenderer* popupOf(const std::string& path) const
    {
        CView* opener = view(path);
        if (!opener || opener->popupName.isEmpty())
            return nullptr;
        return dynamic_cast<CWindowRenderer*>(opener->findObject(opener->popupName));
    }
    // Runs the window system's queue and a render pass until the condition
    // holds, for at most 20 s; the condition's last result.
    bool waitFor(const std::function<bool()>& condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        for (;;) {
            CWindowSystem::pumpMessages();
            EXPECT_EQ(firstLine(renderer()->render()), "");
            if (condition() || std::chrono::steady_clock::now() > deadline)
                return condition();
            CWindowSystem::waitForMessages(10);
        }
    }
    // The choice of item `index` in the selector's open pop-up list, as the
    // list hands it to its opener: the list's attributes of the item.
    void chooseMode(const std::string& selector, int32_t index)
    {
        auto* list = dynamic_cast<CTextView*>(popupOf(selector)->rootView()->findObject(CString(".list")));
        ASSERT_NE(list, nullptr);
        ASSERT_LT(index, list->wrapper->paragraphCount());
        auto* quick = dynamic_cast<CQuickPresetSelector*>(find(selector));
        ASSERT_NE(quick, nullptr);
        CAttrMap choice;
        ASSERT_EQ(firstLine(quick->getListAttributes(0, index, choice)), "");
        choice.findOrInsert("index")->setInt(index);
        choice.findOrInsert("text")->setFromCString(list->wrapper->getParagraph(index).text);
        ASSERT_EQ(firstLine(quick->runEvent(CString("popup-result"), choice)), "");
        ASSERT_EQ(firstLine(popupOf(selector)->rootView()->runEvent(CString("close-window"))), "");
    }
    // A band's plain value, as the curve editor writes it.
    void setBandValue(const char* param, int32_t band, double plain)
    {
        auto* found = dynamic_cast<CUIParam*>(find(std::string(kBandLayer) + param));
        ASSERT_NE(found, nullptr) << param;
        found->setValue(band, CUIParamValue{plain, 0, 0, 0}, -1);
        CWindowSystem::pumpMessages();
    }
    static constexpr int32_t kSector = 128;
    static constexpr uint8_t kBlack[4] = {0, 0, 0, 255};

    // What opening the editor and drawing it once wrote to the log.
    std::vector<std::string> openLog;
    int64_t played = 0;
};

// The editor opened and drawn, saved to look at; on the way no view missed
// an attribute, a colour or an image.
TEST_F(ProductEditorPanel, TheOpenedEditorIsSavedAsAPicture)
{
    for (const std::string& line : openLog)
        ADD_FAILURE() << line;
    EXPECT_TRUE(writeScreenshot("product-editor-panel.png"));
}

// The largest UI scale that the scale selector offers: the same layout,
// every size multiplied.
class ProductEditorPanelLarge : public ProductEditorPanel {
protected:
    ProductEditorPanelLarge() : ProductEditorPanel("1.25") {}
};

TEST_F(ProductEditorPanelLarge, TheOpenedEditorAtTheLargestScaleIsSavedAsAPicture)
{
    for (const std::string& line : openLog)
        ADD_FAILURE() << line;
    EXPECT_EQ(view("ui.main-window")->area->total().width, std::round(770 * 1.25));
    selectBand(1);
    EXPECT_TRUE(writeScreenshot("product-editor-panel-125.png"));
}

// The band panel's knobs and readouts show the selected band; without a
// selected band they are disabled.
TEST_F(ProductEditorPanel, TheBandControlsFollowTheSelectedBand)
{
    const std::string controls = std::string(kBandPanel) + ".band.controls";
    EXPECT_TRUE(view(controls + ".freq.knob")->isDisabled());
    EXPECT_EQ(title(std::string(kBandPanel) + ".band.title"), "[B]No band selected[/B]");
    // The default bands sit at 31, 125, 500, 2000 and 8000 Hz.
    const std::vector<std::pair<int, std::string>> cases{{2, "500"}, {0, "31.0"}, {4, "8.00k"}};
    for (const auto& [band, frequency] : cases) {
        selectBand(band);
        EXPECT_FALSE(view(controls + ".freq.knob")->isDisabled()) << band;
        EXPECT_EQ(title(std::string(kBandPanel) + ".band.title"), "[B]Band " + std::to_string(band + 1) + "[/B]");
        EXPECT_EQ(title(controls + ".freq.value"), frequency) << band;
        EXPECT_EQ(find(controls + ".gain.knob.ui-param")->getAttrInt(CString("element"), -1), band);
        EXPECT_EQ(title(controls + ".type.open.mode"), "Off") << band;
    }
    EXPECT_TRUE(writeScreenshot("product-editor-panel-band5.png"));
}

// The knobs draw the selected band's values, whichever band it is: a value
// the host sets shows the same knob picture on band 3 as on band 1.
TEST_F(ProductEditorPanel, TheBandKnobsDrawTheSelectedBandsValues)
{
    const std::string knob = std::string(kBandPanel) + ".band.controls.gain.knob";
    const std::string readout = std::string(kBandPanel) + ".band.controls.gain.value";
    // The host's gain of band k (from 0) is its parameter 7 + 5 k.
    selectBand(0);
    setFromHost(7, 0.1f, readout);
    const std::vector<uint8_t> low = pixelsOf(knob);
    setFromHost(7, 0.9f, readout);
    const std::vector<uint8_t> high = pixelsOf(knob);
    ASSERT_FALSE(low == high);
    selectBand(2);
    setFromHost(17, 0.1f, readout);
    EXPECT_TRUE(pixelsOf(knob) == low) << "band 3's knob did not follow the host to the low value";
    setFromHost(17, 0.9f, readout);
    EXPECT_TRUE(pixelsOf(knob) == high) << "band 3's knob did not follow the host to the high value";
}

// After a wheel step and a drag of a band on the curve, each knob draws the
// value its parameter holds, as its readout shows it.
TEST_F(ProductEditorPanel, TheBandKnobsFollowACurveWheelStepAndDrag)
{
    const std::string controls = std::string(kBandPanel) + ".band.controls.";
    auto knobsFollow = [&](std::vector<const char*> names) {
        return pumpMessagesUntil(
            [&] {
                firstLine(renderer()->render());
                for (const char* name : names)
                    if (drawnFrame(controls + name + ".knob") != expectedFrame(controls + name + ".knob"))
                        return false;
                return true;
            },
            20000);
    };
    for (int32_t band : {2, 1}) {
        auto [x, y] = markerOf(band);
        // The pointer comes from below the marker.
        send(kMouseMove, 0, x, y + 40);
        send(kMouseMove, 0, x, y);
        const double width = paramValue("plugin.modMain.modTavelEQ.eq-params.bw", band);
        // The wheel's position is the screen's.
        CVisibleWindows::sendMessage(renderer()->window(), kWheel, uintptr_t(120) << 16,
                                     intptr_t(uint32_t(y) << 16 | uint32_t(x)));
        const std::string selected = "[B]Band " + std::to_string(band + 1) + "[/B]";
        ASSERT_TRUE(pumpMessagesUntil(
            [&] {
                return title(std::string(kBandPanel) + ".band.title") == selected &&
                       paramValue("plugin.modMain.modTavelEQ.eq-params.bw", band) != width;
            },
            20000));
        EXPECT_TRUE(knobsFollow({"bw"})) << "band " << band + 1 << " after a wheel step";
        const double frequency = paramValue(kFreq, band);
        send(kLeftDown, kLeftButton, x, y);
        for (int32_t i = 1; i <= 6; ++i)
            send(kMouseMove, kLeftButton, x + 5 * i, y - 4 * i);
        send(kLeftUp, 0, x + 30, y - 24);
        ASSERT_TRUE(pumpMessagesUntil([&] { return paramValue(kFreq, band) != frequency; }, 20000));
        EXPECT_TRUE(knobsFollow({"freq", "gain", "bw"})) << "band " << band + 1 << " after a drag";
    }
}

// The graph's single-band curve follows the selection: none before a band
// is selected, nor for an Off band; the selected band's once it is on; none
// again once no band is selected.
TEST_F(ProductEditorPanel, TheSingleBandCurveFollowsTheSelectedBand)
{
    const std::string container = "ui.main-window.c.eq-frame.eq-parametric.main-container";
    auto* graph = dynamic_cast<CGraph*>(find(container + ".graph"));
    auto* mode = dynamic_cast<CUIParam*>(find(container + ".control-surface.eq.ui-param-filter-mode"));
    ASSERT_NE(graph, nullptr);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(graph->currentGraph, -1) << "at open";
    selectBand(2);
    EXPECT_EQ(graph->currentGraph, -1) << "an Off band";
    mode->setValue(2, CUIParamValue{1.0, 0, 0, 0}, -1);
    CWindowSystem::pumpMessages();
    ASSERT_EQ(firstLine(renderer()->render()), "");
    EXPECT_EQ(graph->currentGraph, 2) << "band 3, on";
    selectBand(-1);
    EXPECT_EQ(graph->currentGraph, -1) << "no band selected";
}

// A drag on a knob writes its band's parameter and nothing else, as one
// undo step.
TEST_F(ProductEditorPanel, AKnobDragWritesItsBandsParameterAsOneUndoStep)
{
    selectBand(1);
    const int32_t steps = historyLength();
    const double before = paramValue(kFreq, 1);
    EXPECT_DOUBLE_EQ(before, 125.0);
    dragVertically(std::string(kBandPanel) + ".band.controls.freq.knob", -40);
    EXPECT_GT(paramValue(kFreq, 1), before * 1.1);
    EXPECT_DOUBLE_EQ(paramValue(kFreq, 0), 31.0);
    EXPECT_DOUBLE_EQ(paramValue(kFreq, 2), 500.0);
    EXPECT_EQ(historyLength(), steps + 1);
    EXPECT_NE(title(std::string(kBandPanel) + ".band.controls.freq.value"), "125");
    // One undo takes the whole drag back.
    click(std::string(kTopBar) + ".history.button-undo");
    EXPECT_DOUBLE_EQ(paramValue(kFreq, 1), 125.0);
    EXPECT_EQ(title(std::string(kBandPanel) + ".band.controls.freq.value"), "125");
}

// A click on a value readout opens the edit box over it; the text the box
// hands back (as on Enter) is written as one undo step.
TEST_F(ProductEditorPanel, ATypedValueWritesItsBandsParameterAsOneUndoStep)
{
    // Typed on the computer's keyboard: no on-screen keyboard.
    auto* keyboardSetting = dynamic_cast<CSharedAttribute*>(find("ui.global-data.show-virtual-keyboard"));
    ASSERT_NE(keyboardSetting, nullptr);
    ASSERT_EQ(firstLine(keyboardSetting->storeValue(CString("false"))), "");
    selectBand(3);
    const std::string value = std::string(kBandPanel) + ".band.controls.freq.value";
    const int32_t steps = historyLength();
    click(value);
    ASSERT_NE(find(value + ".temp-editbox"), nullptr);
    CAttrMap typed;
    typed.findOrInsert("text")->setFromChars("1000");
    ASSERT_EQ(firstLine(find(value)->runEvent(CString("editbox-text-changed"), typed)), "");
    CWindowSystem::pumpMessages();
    ASSERT_EQ(firstLine(renderer()->render()), "");
    EXPECT_DOUBLE_EQ(paramValue(kFreq, 3), 1000.0);
    EXPECT_DOUBLE_EQ(paramValue(kFreq, 2), 500.0);
    EXPECT_EQ(title(value), "1.00k");
    EXPECT_EQ(historyLength(), steps + 1);
}

// A/B swaps the instance's state and marks the other state on both buttons;
// bypass switches the instance's bypass on and off.
TEST_F(ProductEditorPanel, TheABAndBypassButtonsDriveTheInstance)
{
    const std::string ab = std::string(kTopBar) + ".buttons.ab";
    const std::string copy = std::string(kTopBar) + ".buttons.copy";
    click(ab);
    EXPECT_DOUBLE_EQ(paramValue("plugin.modMain.ab-state"), 1.0);
    EXPECT_EQ(title(ab + ".labels.b"), "[B]B[/B]");
    EXPECT_EQ(title(copy), "B[IMG=is.button#ArrowRight:Action]A");
    // A change in B is gone when A comes back, and back again with B.
    const double original = paramValue(kGain, 0);
    effect->setParameter(effect, 7, 0.75f);
    const double changed = paramValue(kGain, 0);
    EXPECT_NE(changed, original);
    click(ab);
    EXPECT_DOUBLE_EQ(paramValue("plugin.modMain.ab-state"), 0.0);
    EXPECT_DOUBLE_EQ(paramValue(kGain, 0), original);
    EXPECT_EQ(title(copy), "A[IMG=is.button#ArrowRight:Action]B");
    click(ab);
    EXPECT_DOUBLE_EQ(paramValue(kGain, 0), changed);

    const std::string bypass = std::string(kTopBar) + ".bypass-row.bypass";
    const char* const enable = "plugin.modMain.modBypass.enable";
    EXPECT_DOUBLE_EQ(paramValue(enable), 0.0);
    click(bypass);
    EXPECT_DOUBLE_EQ(paramValue(enable), 1.0);
    EXPECT_TRUE(view(bypass)->isStateActive(CString("active")));
    EXPECT_TRUE(writeScreenshot("product-editor-panel-bypassed.png"));
    click(bypass);
    EXPECT_DOUBLE_EQ(paramValue(enable), 0.0);
}

// The UI scale and colour scheme rows store the user's choice in the
// product's own settings. The scale is read once, as the library loads: the
// open editor keeps its size, and the row's hint says when the new one
// shows.
TEST_F(ProductEditorPanel, TheScaleAndSchemeRowsStoreTheChoice)
{
    const std::string look = std::string(kTopBar) + ".look";
    const std::string larger = selectorButton(look + ".scale-selector", 2);
    const auto [x, y] = centreOf(larger);
    send(kMouseMove, 0, x, y);
    EXPECT_NE(narrowOf(renderer()->rootView()->getAttrStringCopy(CString("title"))).find("next time the host loads"),
              std::string::npos);
    const CRectD before = view("ui.main-window")->area->total();
    click(larger);
    EXPECT_EQ(narrowOf(find("ui.local-data.ui-scale")->getAttrStringCopy(CString("scale"))), "1.2500");
    ASSERT_EQ(firstLine(renderer()->render()), "");
    EXPECT_EQ(view(larger)->uiScale(), 1.0);
    EXPECT_EQ(view("ui.main-window")->area->total().width, before.width);
    // The schemes in the skin's order: Military, Default, Red, Blue, Green.
    click(selectorButton(look + ".palette-selector", 3));
    EXPECT_EQ(narrowOf(find("ui.color-scheme")->getAttrStringCopy(CString("palette-name"))), "Blue");
    EXPECT_TRUE(writeScreenshot("product-editor-panel-blue.png"));
}

// The output meter stays dark in silence and lights for a sine.
TEST_F(ProductEditorPanel, TheOutputMeterLightsForASine)
{
    resume();
    // Silence holds at most the lowest lamp of each channel as its peak.
    play(16, 0.0);
    EXPECT_LE(litLamps(), 2.0);
    // A sine at -6 dB lights most of both channels' lamps, not all.
    play(32, 0.5);
    EXPECT_GT(litLamps(), 2 * lampCount() * 0.7);
    EXPECT_LT(litLamps(), 2 * lampCount() * 0.9);
    EXPECT_TRUE(writeScreenshot("product-editor-panel-playing.png"));
}

// The output meter's bars are named under them by their channels' letters,
// each name whole inside the ruler's strip and centred under its own bar, at
// the scales a producer picks.
class ProductEditorPanelAtScale : public ProductEditorPanel, public ::testing::WithParamInterface<const char*> {
protected:
    ProductEditorPanelAtScale() : ProductEditorPanel(GetParam()) {}
};

TEST_P(ProductEditorPanelAtScale, TheOutputMetersBarsAreNamedWholeUnderThemselves)
{
    auto* meter = dynamic_cast<CLevelMeter*>(find(kOutputMeter));
    auto* ruler = dynamic_cast<CRuler*>(find("ui.main-window.c.meter-column.output-meter-view.output-meter-channels"));
    ASSERT_NE(meter, nullptr);
    ASSERT_NE(ruler, nullptr);
    resume();
    play(16, 0.5);
    ASSERT_EQ(meter->barCount(), 2);
    ASSERT_EQ(ruler->labelViews.size(), 2u);
    const CRectD& bars = meter->area->total();
    const CRectD& strip = ruler->area->total();
    const double cell = bars.width / 2;
    const char* const names[] = {"A", "B"};
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        CView* label = ruler->labelViews[size_t(k)];
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(narrowOf(label->getAttrStringCopy(CString("title"))), names[k]);
        EXPECT_EQ(label->opacity, 1.0);
        const CRectD& r = label->area->total();
        EXPECT_GE(r.x, strip.x);
        EXPECT_LE(r.x + r.width, strip.x + strip.width);
        EXPECT_GE(r.y, strip.y);
        EXPECT_LE(r.y + r.height, strip.y + strip.height);
        const double centre = r.x + r.width / 2;
        EXPECT_GT(centre, bars.x + k * cell);
        EXPECT_LT(centre, bars.x + (k + 1) * cell);
    }
    EXPECT_TRUE(
        writeScreenshot(std::string("product-editor-meter-names-") + (*GetParam() ? GetParam() : "1.0") + ".png"));
}

INSTANTIATE_TEST_SUITE_P(Scales, ProductEditorPanelAtScale, ::testing::Values("", "1.5"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(*info.param ? "Scale150" : "Scale100");
                         });

// A quieter sine after a louder one: the meter queues the lamps between
// the old and new ends of its lit runs (and its peak lamps), not the whole
// meter.
TEST_F(ProductEditorPanel, ALevelChangeQueuesOnlyTheLampsThatChanged)
{
    resume();
    play(32, 0.5);
    play(3, 0.1);
    ASSERT_EQ(firstLine(find("ui.viz-exchange")->runEvent(CString("on-timer"))), "");
    auto* meter = dynamic_cast<CLevelMeter*>(find(kOutputMeter));
    ASSERT_NE(meter, nullptr);
    EXPECT_FALSE(meter->isWholeInvalid);
    ASSERT_FALSE(meter->pendingRects.isEmpty());
    double queued = 0;
    for (const CRectD& r : meter->pendingRects)
        queued += r.width * r.height;
    const CRectD& total = meter->area->total();
    EXPECT_LT(queued, 0.5 * total.width * total.height);
    ASSERT_EQ(firstLine(renderer()->render()), "");
}

// While the host plays silence, the meters fall and the spectrum sinks below
// the display; then nothing asks to be painted until a signal comes back.
TEST_F(ProductEditorPanel, AnEditorAtRestInSilencePaintsNothing)
{
    resume();
    play(32, 0.5);
    // The meters' peaks take their hold and release time to fall, in real time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    int quietFrames = 0;
    while (quietFrames < 30 && std::chrono::steady_clock::now() < deadline) {
        quietFrames = silentFrameRepaints() ? 0 : quietFrames + 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(quietFrames, 30) << "the editor kept painting in silence";
    play(4, 0.5);
    EXPECT_TRUE(silentFrameRepaints() || silentFrameRepaints()) << "a signal that came back was not shown";
}

// The envelope's own times have their knobs beside the dynamics' times;
// a drag on one writes that time of every band and nothing else, as one
// undo step.
TEST_F(ProductEditorPanel, TheEnvelopeKnobsWriteTheirTimesAsOneUndoStepEach)
{
    const std::string times = std::string(kBandPanel) + ".dynamics.times.";
    const std::vector<std::string> names = {"attack", "release", "envattack", "envrelease"};
    for (const std::string& dragged : {std::string("envattack"), std::string("envrelease")}) {
        std::vector<double> before;
        for (const std::string& name : names)
            before.push_back(paramValue((kDynParams + name).c_str()));
        const int32_t steps = historyLength();
        const std::string shown = title(times + dragged + ".value");
        dragVertically(times + dragged + ".knob", -40);
        EXPECT_EQ(historyLength(), steps + 1) << dragged;
        for (size_t i = 0; i < names.size(); ++i) {
            const double after = paramValue((kDynParams + names[i]).c_str());
            if (names[i] == dragged)
                EXPECT_GT(after, before[i] * 1.1) << dragged;
            else
                EXPECT_EQ(after, before[i]) << dragged << " moved " << names[i];
        }
        EXPECT_NE(title(times + dragged + ".value"), shown) << dragged;
    }
}

// The times of the stored dynamics modes, in their list order.
struct DynamicsMode {
    int32_t index;
    const char* name;
    double attack, release, envattack, envrelease;
};
const DynamicsMode kModes[] = {
    {0, "Default", 0.005, 0.1, 0.002, 0.1},
    {1, "Fast", 0.001, 0.05, 0.0005, 0.05},
    {2, "Slow", 0.02, 0.4, 0.01, 0.3},
};
const char* const kTimes[] = {"attack", "release", "envattack", "envrelease"};

// The product's instance with its factory programs, as a host loads it.
class ProductEditorState : public ProductEditorPanel {
protected:
    ProductEditorState() : ProductEditorPanel("", true) {}

    const std::string selector = std::string(kBandPanel) + ".dynamics.title-row.mode";

    void SetUp() override
    {
        ProductEditorPanel::SetUp();
        // A +12 dB bell at 1 kHz (the gain's plain value is the linear factor).
        setBandValue("ui-param-filter-mode", 0, 1);
        setBandValue("ui-param-x", 0, 1000);
        setBandValue("ui-param-y", 0, std::pow(10.0, 12.0 / 20));
        ASSERT_EQ(paramValue("plugin.modMain.modTavelEQ.eq-params.mode"), 1.0);
    }
    void TearDown() override
    {
        for (AEffect* other : others)
            closeEffect(other);
        ProductEditorPanel::TearDown();
    }
    static int32_t hostIndex(AEffect* of, const char* extName)
    {
        CAudioWrapperVST* object = effectObject(of);
        for (int32_t i = 0; i < object->extParamList->count(); ++i)
            if (object->extParamList->at(i)->extName() == extName)
                return i;
        ADD_FAILURE() << extName;
        return 0;
    }
    // The host's display text of a host parameter.
    static std::string hostText(AEffect* of, const char* extName)
    {
        char text[64] = {};
        of->dispatcher(of, effGetParamDisplay, hostIndex(of, extName), 0, text, 0.0f);
        return text;
    }
    static double timeOf(AEffect* of, const char* time, int32_t group = 0)
    {
        CAudioParam* param = effectObject(of)->collector->getParam(CString((std::string(kDynParams) + time).c_str()));
        CAudioParamGuard guard(*param, nullptr);
        return param->current().value(group, 0, 0);
    }
    static std::vector<double> timesOf(AEffect* of, int32_t group = 0)
    {
        std::vector<double> times;
        for (const char* time : kTimes)
            times.push_back(timeOf(of, time, group));
        return times;
    }
    static std::vector<double> timesOf(const DynamicsMode& mode)
    {
        return {mode.attack, mode.release, mode.envattack, mode.envrelease};
    }
    static const DynamicsMode* modeNamed(const std::string& name)
    {
        for (const DynamicsMode& mode : kModes)
            if (name == mode.name)
                return &mode;
        return nullptr;
    }
    // The selector's title, the host's "1Dynmod" and the times tell the
    // same stored mode, when the times are still the mode's own.
    void expectOneMode(const char* name)
    {
        SCOPED_TRACE(name);
        EXPECT_TRUE(waitFor([&] { return title(selector) == name; })) << title(selector);
        EXPECT_EQ(hostText(effect, "1Dynmod"), name);
        const DynamicsMode* mode = modeNamed(name);
        ASSERT_NE(mode, nullptr);
        const std::vector<double> times = timesOf(effect), expected = timesOf(*mode);
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], expected[i], 1e-9) << kTimes[i];
    }
    void chooseInSelector(int32_t index)
    {
        click(selector);
        ASSERT_TRUE(waitFor([&] {
            WindowRect rect;
            CWindowRenderer* popup = popupOf(selector);
            return popup && CVisibleWindows::windowRect(popup->window(), rect) && rect.right > rect.left;
        }));
        chooseMode(selector, index);
        CWindowSystem::pumpMessages();
    }
    static std::vector<uint8_t> chunkOf(AEffect* of, bool isPreset)
    {
        void* data = nullptr;
        const VstIntPtr size = of->dispatcher(of, effGetChunk, isPreset ? 1 : 0, 0, &data, 0.0f);
        if (size <= 0 || !data)
            return {};
        return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    }
    static VstIntPtr setChunkOf(AEffect* of, std::vector<uint8_t> bytes, bool isPreset)
    {
        return of->dispatcher(of, effSetChunk, isPreset ? 1 : 0, VstIntPtr(bytes.size()), bytes.data(), 0.0f);
    }
    // A new instance of the product with the state restored, as a host
    // reopens a project.
    AEffect* restoredInstance(const std::vector<uint8_t>& bytes, bool isPreset)
    {
        AEffect* other = create();
        EXPECT_NE(other, nullptr);
        if (!other)
            return nullptr;
        others.push_back(other);
        EXPECT_EQ(setChunkOf(other, bytes, isPreset), 1);
        return other;
    }
    // The output for a sine burst after half a second of silence from an
    // instance that starts afresh: the band's gain envelope at work.
    static std::vector<float> burstOf(AEffect* of)
    {
        of->dispatcher(of, effMainsChanged, 0, 0, nullptr, 0.0f);
        of->dispatcher(of, effSetSampleRate, 0, 0, nullptr, 44100.0f);
        of->dispatcher(of, effSetBlockSize, 0, 512, nullptr, 0.0f);
        of->dispatcher(of, effMainsChanged, 0, 1, nullptr, 0.0f);
        std::vector<float> in(512), out[2] = {std::vector<float>(512), std::vector<float>(512)}, response;
        for (int b = 0; b < 43 + 40; ++b) {
            for (int t = 0; t < 512; ++t)
                in[size_t(t)] = b < 43 ? 0.0f
                                       : float(0.25 * std::sin(2.0 * 3.14159265358979323846 * 1000.0 *
                                                               double((b - 43) * 512 + t) / 44100.0));
            float* ins[2] = {in.data(), in.data()};
            float* outs[2] = {out[0].data(), out[1].data()};
            of->processReplacing(of, ins, outs, 512);
            if (b >= 43)
                response.insert(response.end(), out[0].begin(), out[0].end());
        }
        return response;
    }
    // The largest difference between two outputs of the same length: what
    // is left of a filter's settling below it is no difference in the band's
    // envelope.
    static double largestDifference(const std::vector<float>& a, const std::vector<float>& b)
    {
        EXPECT_EQ(a.size(), b.size());
        double largest = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            largest = std::max(largest, double(std::fabs(a[i] - b[i])));
        return largest;
    }
    static double peakOver(const std::vector<float>& samples, size_t from, size_t count)
    {
        float peak = 0;
        for (size_t i = from; i < from + count && i < samples.size(); ++i)
            peak = std::max(peak, std::fabs(samples[i]));
        return double(peak);
    }

    // The entry names of a chunk's presets.
    static std::vector<std::string> entryNames(const std::vector<uint8_t>& bytes, bool isPreset)
    {
        CDataBlock payload;
        EXPECT_EQ(
            firstLine(CAudioStateChunk::readPayload(bytes.data(), int32_t(bytes.size()), isPreset, true, payload)), "");
        CMemoryReader reader(payload.data(), payload.size());
        CAudioPresetBank bank;
        if (isPreset)
            EXPECT_EQ(firstLine(bank.preset(bank.addPreset(CString()))->read(reader)), "");
        else
            EXPECT_EQ(firstLine(bank.read(reader)), "");
        std::vector<std::string> names;
        for (int32_t p = 0; p < bank.presetCount(); ++p)
            for (auto it = bank.preset(p)->entries().begin(); it; it.next())
                names.push_back(narrowOf(it.key()));
        return names;
    }

    std::vector<AEffect*> others;
};

// The dynamics-mode selector offers the stored modes in its pop-up list; a
// new instance, a choice in the editor and a restored state each show one
// mode in the selector and to the host, the band runs that mode's times, and
// a dynamic band follows a new sound at the mode's pace while its settled
// level stays where the band puts it.
TEST_F(ProductEditorState, TheDynamicsModeSelectorSetsTheTimesAndTheBandFollowsThem)
{
    // A new instance runs the definitions' default times: the first mode's.
    expectOneMode(title(selector).c_str());
    expectOneMode("Default");
    std::vector<std::vector<float>> responses;
    for (const DynamicsMode* mode : {&kModes[1], &kModes[2]}) {
        const int32_t steps = historyLength();
        fakeHost().clearRequests();
        chooseInSelector(mode->index);
        EXPECT_TRUE(waitFor([&] { return historyLength() == steps + 1; })) << historyLength();
        expectOneMode(mode->name);
        // The host hears of the new mode as automation.
        EXPECT_GE(fakeHost().count(audioMasterAutomate), 1) << mode->name;
        responses.push_back(burstOf(effect));
    }
    // The loud onset pulls the band's gain down: within 2 ms in the fast
    // mode, over about 10 ms in the slow one; half a second on both have
    // settled alike.
    const double fastEarly = peakOver(responses[0], 0, 88), slowEarly = peakOver(responses[1], 0, 88);
    EXPECT_GT(20 * std::log10(slowEarly / fastEarly), 3.0) << fastEarly << " " << slowEarly;
    const size_t late = responses[0].size() - 2048;
    const double fastLate = peakOver(responses[0], late, 2048), slowLate = peakOver(responses[1], late, 2048);
    EXPECT_LT(std::fabs(20 * std::log10(slowLate / fastLate)), 0.05) << fastLate << " " << slowLate;

    // The state saved in the slow mode reopens in it, in a new instance and
    // in this one, whose editor shows it.
    const std::vector<uint8_t> slow = chunkOf(effect, true);
    AEffect* reopened = restoredInstance(slow, true);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(hostText(reopened, "1Dynmod"), "Slow");
    EXPECT_EQ(timesOf(reopened), timesOf(effect));
    EXPECT_LT(largestDifference(burstOf(reopened), burstOf(effect)), 1e-6);
    chooseInSelector(kModes[1].index);
    expectOneMode("Fast");
    ASSERT_EQ(setChunkOf(effect, slow, true), 1);
    expectOneMode("Slow");
}

// A host write of "1Dynmod", an automation ramp over the modes, undo, a
// program change and A/B leave the selector, the host parameter and the
// times telling the same mode.
TEST_F(ProductEditorState, EveryWayTheModeChangesShowsOneMode)
{
    const int32_t dynmode = hostIndex(effect, "1Dynmod");
    effect->setParameter(effect, dynmode, 2.0f / 7.0f);
    expectOneMode("Slow");
    // A ramp from Slow down to the first mode, as the host plays automation.
    for (int step = 16; step >= 0; --step)
        effect->setParameter(effect, dynmode, float(2.0 / 7.0 * step / 16));
    expectOneMode("Default");
    effect->setParameter(effect, dynmode, 1.0f / 7.0f);
    expectOneMode("Fast");

    // Undo of a choice in the editor gives the host's choice back.
    chooseInSelector(kModes[2].index);
    expectOneMode("Slow");
    click(std::string(kTopBar) + ".history.button-undo");
    expectOneMode("Fast");
    click(std::string(kTopBar) + ".history.button-redo");
    expectOneMode("Slow");

    // Program 1 keeps its own mode; program 0 comes back in its own.
    effect->dispatcher(effect, effSetProgram, 0, 1, nullptr, 0.0f);
    expectOneMode(title(selector).c_str());
    effect->dispatcher(effect, effSetProgram, 0, 0, nullptr, 0.0f);
    expectOneMode("Slow");

    // B starts as a copy of A; a mode chosen in B is gone in A.
    const std::string ab = std::string(kTopBar) + ".buttons.ab";
    click(ab);
    expectOneMode("Slow");
    chooseInSelector(kModes[1].index);
    expectOneMode("Fast");
    click(ab);
    expectOneMode("Slow");
    click(ab);
    expectOneMode("Fast");
}

// Times turned on the knobs after a mode was chosen come back with the
// state, in the preset and in the bank chunk, and with the program: the band's
// gain envelope in the restored instance is the one it had.
TEST_F(ProductEditorState, KnobSetTimesSurviveTheStateAndThePrograms)
{
    chooseInSelector(kModes[2].index);
    expectOneMode("Slow");
    const std::string times = std::string(kBandPanel) + ".dynamics.times.";
    dragVertically(times + "attack.knob", 30);
    dragVertically(times + "envrelease.knob", -30);
    const std::vector<double> turned = timesOf(effect);
    ASSERT_LT(turned[0], kModes[2].attack * 0.9);
    ASSERT_GT(turned[3], kModes[2].envrelease * 1.1);
    // The selector still names the mode the times started from.
    EXPECT_EQ(title(selector), "Slow");
    EXPECT_EQ(hostText(effect, "1Dynmod"), "Slow");
    const std::vector<float> before = burstOf(effect);
    for (bool isPreset : {true, false}) {
        SCOPED_TRACE(isPreset ? "preset" : "bank");
        AEffect* reopened = restoredInstance(chunkOf(effect, isPreset), isPreset);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(timesOf(reopened), turned);
        EXPECT_EQ(hostText(reopened, "1Dynmod"), "Slow");
        EXPECT_LT(largestDifference(burstOf(reopened), before), 1e-6);
    }
    // A preset file holds what the preset manager acquires and activates.
    CMemoryWriteBuffer file;
    ASSERT_EQ(firstLine(effectObject(effect)->registry->acquirePreset(false, -1, -1, file, false)), "");
    CDataBlock saved;
    ASSERT_EQ(file.moveTo(saved, true), nullptr);
    chooseInSelector(kModes[1].index);
    expectOneMode("Fast");
    CMemoryReader loaded(saved.data(), saved.size());
    ASSERT_EQ(firstLine(effectObject(effect)->registry->activatePreset(loaded, false, -1)), "");
    EXPECT_TRUE(waitFor([&] { return title(selector) == "Slow"; })) << title(selector);
    EXPECT_EQ(timesOf(effect), turned);
    EXPECT_EQ(hostText(effect, "1Dynmod"), "Slow");
    // Another program and back: the turned times are the program's.
    effect->dispatcher(effect, effSetProgram, 0, 1, nullptr, 0.0f);
    EXPECT_TRUE(waitFor([&] { return timesOf(effect) != turned; }));
    effect->dispatcher(effect, effSetProgram, 0, 0, nullptr, 0.0f);
    EXPECT_TRUE(waitFor([&] { return timesOf(effect) == turned; }));
    EXPECT_EQ(title(selector), "Slow");
    EXPECT_LT(largestDifference(burstOf(effect), before), 1e-6);
}

// Opening the editor changes nothing a host keeps: a state restored into the
// instance whose editor shows its meters saves as the same bytes as it came,
// and as an instance without an editor saves it.
TEST_F(ProductEditorState, AnOpenEditorLeavesTheStateAsItWas)
{
    // The output meter measures while the editor shows it.
    resume();
    play(8, 0.5);
    AEffect* plain = create();
    ASSERT_NE(plain, nullptr);
    others.push_back(plain);
    for (bool isPreset : {true, false}) {
        SCOPED_TRACE(isPreset ? "preset" : "bank");
        const std::vector<uint8_t> unopened = chunkOf(plain, isPreset);
        ASSERT_EQ(setChunkOf(effect, unopened, isPreset), 1);
        CWindowSystem::pumpMessages();
        EXPECT_EQ(chunkOf(effect, isPreset), unopened);
        const std::vector<uint8_t> again = chunkOf(effect, isPreset);
        ASSERT_EQ(setChunkOf(effect, again, isPreset), 1);
        EXPECT_EQ(chunkOf(effect, isPreset), again);
    }
}

// A state saved before the chunks carried the dynamics' times (the mode's
// index alone, and the output meter's settings once an editor had shown the
// meter) still loads: the band, the mode and its times come back, and the
// next save holds none of the meter's entries.
TEST_F(ProductEditorState, AStateOfTheEarlierFormStillLoads)
{
    for (bool isPreset : {true, false}) {
        SCOPED_TRACE(isPreset ? "preset" : "bank");
        const std::vector<uint8_t> earlier =
            isPreset ? std::vector<uint8_t>(std::begin(kEarlierPreset), std::end(kEarlierPreset))
                     : std::vector<uint8_t>(std::begin(kEarlierBank), std::end(kEarlierBank));
        const std::vector<std::string> earlierNames = entryNames(earlier, isPreset);
        ASSERT_TRUE(std::any_of(earlierNames.begin(), earlierNames.end(), [](const std::string& name) {
            return name.find("modMeterOut.") != std::string::npos;
        }));
        AEffect* reopened = restoredInstance(earlier, isPreset);
        ASSERT_NE(reopened, nullptr);
        EXPECT_EQ(hostText(reopened, "1Dynmod"), "Slow");
        const std::vector<double> times = timesOf(reopened), slow = timesOf(kModes[2]);
        for (size_t i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], slow[i], 1e-9) << kTimes[i];
        EXPECT_EQ(hostText(reopened, "1Mode1"), hostText(effect, "1Mode1"));
        EXPECT_EQ(hostText(reopened, "1Freq1"), hostText(effect, "1Freq1"));
        for (const std::string& name : entryNames(chunkOf(reopened, isPreset), isPreset))
            EXPECT_EQ(name.find("modMeterOut."), std::string::npos) << name;
        // And into the instance whose editor shows it.
        ASSERT_EQ(setChunkOf(effect, earlier, isPreset), 1);
        expectOneMode("Slow");
        for (const std::string& name : entryNames(chunkOf(effect, isPreset), isPreset))
            EXPECT_EQ(name.find("modMeterOut."), std::string::npos) << name;
    }
}

// The dynamics mode's list opens on the mode the selector shows: a mode
// chosen by a click on its row is the row marked the next time.
TEST_F(ProductEditorPanel, TheDynamicsModeListMarksTheChosenMode)
{
    const std::string selector = std::string(kBandPanel) + ".dynamics.title-row.mode";
    // The stored modes in their order: Default, Fast, Slow.
    for (const auto& [row, name] : {std::pair<int32_t, const char*>{2, "Slow"}, {1, "Fast"}, {0, "Default"}}) {
        SCOPED_TRACE(name);
        const std::string shown = title(selector);
        for (int32_t pass = 0; pass < 2; ++pass) {
            click(selector);
            CTextView* list = nullptr;
            ASSERT_TRUE(waitFor([&] {
                CWindowRenderer* popup = popupOf(selector);
                list = popup ? dynamic_cast<CTextView*>(popup->rootView()->findObject(CString(".list"))) : nullptr;
                return list && list->wrapper && list->wrapper->paragraphCount() >= 3;
            }));
            int32_t marked = -1;
            for (int32_t i = 0; i < list->wrapper->paragraphCount(); ++i)
                if (narrowOf(list->wrapper->getParagraph(i).text) == (pass == 0 ? shown : std::string(name)))
                    marked = i;
            EXPECT_EQ(list->wrapper->selectedParagraph, marked) << (pass == 0 ? shown : name);
            if (pass == 1) {
                ASSERT_EQ(firstLine(popupOf(selector)->rootView()->runEvent(CString("close-window"))), "");
                break;
            }
            // The row clicked as a user clicks it.
            CWindowRenderer* popup = popupOf(selector);
            list->wrapper->updateLayout();
            const CRectD& total = list->area->total();
            const intptr_t at =
                intptr_t(uint32_t(total.y + list->wrapper->getParagraph(row).top + 4) << 16 | uint32_t(total.x + 20));
            for (const auto& [message, buttons] :
                 {std::pair<uint32_t, uintptr_t>{kMouseMove, 0}, {kLeftDown, kLeftButton}, {kLeftUp, 0}}) {
                CVisibleWindows::sendMessage(popup->window(), message, buttons, at);
                CWindowSystem::pumpMessages();
            }
            ASSERT_TRUE(waitFor([&] { return title(selector) == name; })) << title(selector);
        }
    }
}

} // namespace
} // namespace zul::vst_test

#endif
