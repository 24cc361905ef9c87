// Two editors of the product in one host process: what one of them changes
// in the stores shared by the process reaches the other without reopening.
// Natively in the stand-in window system, under wine in real windows.

#include "Audio/Params/CAudioParam.h"
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamGuard.h"
#include "Audio/Params/CAudioParamStorage.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "Audio/Params/CAudioPreset.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CMemoryWriteBuffer.h"
#include "Core/CSharedAttribute.h"
#include "Platform/CVisibleWindows.h"
#include "Platform/CWindowSystem.h"
#include "UI/CWindowClass.h"
#include "UI/Params/CParamBridge.h"
#include "UI/Views/CGlobalSettings.h"
#include "UI/Views/CView.h"
#include "UI/Windows/CWindowRenderer.h"
#include "VST/CAudioWrapperVSTEditor.h"
#include "VSTTestSupport.h"

#include <array>
#include <cmath>
#include <functional>

namespace zul::vst_test {
namespace {

// This is the full name the parameter collector looks up. halfGainPreset names the same parameter
// in two other ways: the entry key drops "plugin.modMain.", and the definition inside the entry
// begins with "audio.".
const char* const kGainParam = "plugin.modMain.modOutGain.gain";

// A change made in one editor reaches the others through posted messages, so a check right after
// the write could come too early. The result is false when the limit runs out first, so callers
// have to test it.
bool pumpUntilShared(const std::function<bool()>& done)
{
    return pumpMessagesUntil(done, 5000);
}

// Slot i of hosts and effects is one instance: a host window with the product's editor open in it.
// Tests act on one slot and read the other through the helpers, which look objects up by name in
// that instance's own tree.
class SharedEditorsTest : public VSTTest {
protected:
    // The window class has to be initialised before the first window, which is created under its
    // name, and each window has to exist before its effect is opened in it. A failed ASSERT leaves
    // this method at once and the remaining slots null, which TearDown allows for.
    void SetUp() override
    {
        VSTTest::SetUp();
        startApplication();
        ASSERT_EQ(firstLine(CWindowClass::instance().init(CString("Test Editor "))), "");
        for (size_t i = 0; i < effects.size(); ++i) {
            const WindowRect rect{100, 50, 1100, 850};
            hosts[i] = CVisibleWindows::createWindow(CWindowClass::instance().uiWindowClassName().chars16(), u"Host",
                                                     CVisibleWindows::kStylePopup, rect, nullptr);
            ASSERT_NE(hosts[i], nullptr);
            effects[i] = create();
            ASSERT_NE(effects[i], nullptr);
            ASSERT_EQ(effects[i]->dispatcher(effects[i], effEditOpen, 0, 0, hosts[i], 0.0f), 1);
        }
    }
    // Each effect is closed before the window that holds its editor is destroyed. The null checks
    // cover a SetUp that stopped halfway.
    void TearDown() override
    {
        for (size_t i = 0; i < effects.size(); ++i) {
            if (effects[i])
                closeEffect(effects[i]);
            if (hosts[i])
                CWindowSystem::destroyWindow(hosts[i]);
        }
        VSTTest::TearDown();
    }
    // Null when the effect has no editor. The other helpers and the tests use the result
    // unchecked, so they rely on a completed SetUp.
    CObject* uiOf(size_t i) const
    {
        auto* editor = static_cast<CAudioWrapperVSTEditor*>(effectObject(effects[i])->editor());
        return editor ? editor->uiRoot() : nullptr;
    }
    CGlobalSettings* settingsOf(size_t i) const
    {
        return dynamic_cast<CGlobalSettings*>(uiOf(i)->findObject(CString("ui.global-settings")));
    }
    // Returns element 0 of group 0, or -1 when the collector or the parameter is not found. The
    // tests expect 0, 0.5 or 1, so a missing parameter fails the comparison instead of passing for
    // a value.
    double paramOf(size_t i, const char* name) const
    {
        auto* collector = dynamic_cast<CAudioParamCollector*>(
            effectObject(effects[i])->root->findObject(CString("plugin.param-collector")));
        CAudioParam* param = collector ? collector->getParam(CString(name)) : nullptr;
        if (!param)
            return -1;
        // The guard covers the read: the value is copied into the result before the guard is
        // destroyed.
        CAudioParamGuard guard(*param, nullptr);
        return param->current().value(0, 0);
    }
    double gainOf(size_t i) const { return paramOf(i, kGainParam); }
    // Opens the settings window from the main window of editor i, as its
    // button does; the window's root view.
    CView* openSettingsWindow(size_t i)
    {
        auto* editor = static_cast<CAudioWrapperVSTEditor*>(effectObject(effects[i])->editor());
        auto* renderer = dynamic_cast<CWindowRenderer*>(editor->renderer());
        CView* opener = renderer ? renderer->rootView() : nullptr;
        if (!opener)
            return nullptr;
        CAttrMap attrs;
        attrs.findOrInsert("popup-tag")->setFromChars("ui:win-global-settings");
        attrs.findOrInsert("window-alignment")->setFromChars("center");
        // A failed event is reported here without ending the method. The caller then learns from a
        // null result whether there is a window to work with.
        EXPECT_EQ(firstLine(opener->runEvent(CString("popup-toggle"), attrs)), "");
        // After the event the opener's popupName names the renderer of the popup, and an empty
        // name means none was opened. The window's root view is that renderer's parent.
        CObject* popupRenderer = opener->popupName.isEmpty() ? nullptr : opener->findObject(opener->popupName);
        return popupRenderer ? dynamic_cast<CView*>(popupRenderer->parent()) : nullptr;
    }

    // Both arrays start out null, which is how TearDown tells the slots that were filled.
    std::array<WindowHandle, 2> hosts{};
    std::array<AEffect*, 2> effects{};
};

// A default preset that sets the output gain of group 0 to 0.5.
CDataBlock halfGainPreset()
{
    CAudioParamStorage storage;
    storage.reset({1, 0, 1});
    const double half = 0.5;
    CAudioParamValueChange change;
    change.count = 1;
    change.replace = true;
    change.elementSize = 1;
    change.revision = 1;
    // The change only points at the number, so half has to outlive the call to applyChange.
    change.values = &half;
    storage.applyChange(change);
    CMemoryWriteBuffer entryBuffer;
    CDataBlock entry;
    // An entry is the definition's name followed by the storage's image, in that order. A reader
    // takes the name off first.
    EXPECT_EQ(firstLine(entryBuffer.writeString(CString("audio.modMain.modOutGain.gain"))), "");
    EXPECT_EQ(firstLine(storage.save(entryBuffer, -1)), "");
    EXPECT_EQ(firstLine(entryBuffer.moveTo(entry, false)), "");
    CAudioPreset preset;
    // The part before the colon is the registry's id. A preset with a foreign id is refused as
    // incompatible.
    preset.setName(CString("y0au:Half"));
    preset.setEntry(CString("modOutGain.gain"), entry);
    CMemoryWriteBuffer buffer;
    CDataBlock content;
    EXPECT_EQ(firstLine(preset.write(buffer)), "");
    EXPECT_EQ(firstLine(buffer.moveTo(content, false)), "");
    return content;
}

} // namespace

TEST_F(SharedEditorsTest, ASettingChangedInOneEditorReachesTheOther)
{
    CGlobalSettings* first = settingsOf(0);
    CGlobalSettings* second = settingsOf(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // A fresh machine: the descriptions' defaults.
    for (CGlobalSettings* settings : {first, second}) {
        // The getters return converted values, not the stored text: a stored "0.8" reads as
        // 0.0021867 here, and the "1" stored below reads as 0.001.
        EXPECT_NEAR(settings->dragPrecision(), 0.0021867, 1e-7);
        EXPECT_NEAR(settings->mouseWheelPrecision(), 0.031623, 1e-6);
        EXPECT_NEAR(settings->shiftKeyPrecision(), 0.25820, 1e-5);
        EXPECT_TRUE(settings->isShowKnobLabels());
        EXPECT_TRUE(settings->isShowVirtualKeyboard());
        EXPECT_FALSE(settings->isTabletMode());
        EXPECT_FALSE(settings->isRadialKnobMode());
        EXPECT_FALSE(settings->isBuiltinRefresh());
        // The stored default is "1", which the getter reports as level 0.
        EXPECT_EQ(settings->oversamplingLevel(), 0);
    }
    // The tablet-mode checkbox of the first editor writes its setting.
    auto* tablet = dynamic_cast<CSharedAttribute*>(uiOf(0)->findObject(CString("ui.global-data.tablet-mode")));
    ASSERT_NE(tablet, nullptr);
    ASSERT_EQ(firstLine(tablet->storeValue(CString("true"))), "");
    auto* drag = dynamic_cast<CSharedAttribute*>(uiOf(0)->findObject(CString("ui.global-data.drag-precision")));
    ASSERT_NE(drag, nullptr);
    ASSERT_EQ(firstLine(drag->storeValue(CString("1"))), "");
    // The bound 0.0015 lies between the old precision 0.0021867 and the new 0.001, so the wait
    // ends only when both changes have arrived.
    EXPECT_TRUE(pumpUntilShared([&] { return second->isTabletMode() && second->dragPrecision() < 0.0015; }));
    EXPECT_TRUE(first->isTabletMode());
    EXPECT_NEAR(second->dragPrecision(), 0.001, 1e-12);
}

TEST_F(SharedEditorsTest, ANewDefaultPresetBecomesEachInstancesResetState)
{
    // The A/B button's indicator parameter is the instance's.
    auto* ab = dynamic_cast<CParamBridge*>(uiOf(0)->findObject(CString("ui.ab-state-bridge")));
    ASSERT_NE(ab, nullptr);
    EXPECT_TRUE(pumpUntilShared([ab] { return ab->isActive(); }));
    // Starting from 1.0 shows that a later 0.5 comes from the preset.
    ASSERT_EQ(gainOf(0), 1.0);
    ASSERT_TRUE(
        CLocalData::instance().writeItem(CString("default-preset"), halfGainPreset(), nullptr, CAudioPreset::kFileId));
    // Each plug-in control sends it to its instance as the new defaults,
    // from the notification posted on this thread, which the pump runs; the
    // current values stay.
    CWindowSystem::pumpMessages();
    EXPECT_EQ(gainOf(0), 1.0);
    EXPECT_EQ(gainOf(1), 1.0);
    for (size_t i = 0; i < effects.size(); ++i) {
        CObject* control = uiOf(i)->findObject(CString("ui.plugin-control"));
        ASSERT_NE(control, nullptr);
        // Only the reset takes over the new defaults, and each instance is reset by its own
        // control. The gain may follow later, hence the wait.
        ASSERT_EQ(firstLine(control->runEvent(CString("on-reset"))), "");
        EXPECT_TRUE(pumpUntilShared([&] { return gainOf(i) == 0.5; })) << i;
    }
}

// The seventeen settings of the window and their defaults.
const std::pair<const char*, const char*> kGlobalSettingDefaults[] = {
    {"builtin-refresh", "false"},     {"cs-crosshair", "true"},
    {"drag-precision", "0.8"},        {"force-2ch", "false"},
    {"mouse-wheel-precision", "0.5"}, {"oversampling-level", "1"},
    {"radial-knob-mode", "false"},    {"shift-key-precision", "0.5"},
    {"show-knob-labels", "true"},     {"show-virtual-keyboard", "true"},
    {"tablet-mode", "false"},         {"ui-flat-panels", "false"},
    {"ui-shadows", "true"},           {"ui-spotlight", "true"},
    {"ui-textures", "true"},          {"vst-func-sync", "false"},
    {"winpos-store", "true"},
};

TEST_F(SharedEditorsTest, TheSettingsWindowTogglesASettingAndResetsThemAll)
{
    CView* window = openSettingsWindow(0);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(std::string(window->getAttrStringCopy(CString("title")).chars8()), "Global Plug-In Settings");
    // A checkbox click toggles its setting in every editor.
    auto* tablet = dynamic_cast<CView*>(window->findObject(CString(".c.tablet-mode")));
    ASSERT_NE(tablet, nullptr);
    CAttrMap release;
    ASSERT_EQ(firstLine(tablet->runEvent(CString("mouse-release"), release)), "");
    EXPECT_TRUE(pumpUntilShared([&] { return settingsOf(1)->isTabletMode(); }));
    // Every setting away from its default, and the anti-denormal noise off.
    for (const auto& [name, value] : kGlobalSettingDefaults) {
        // Gives a value that differs from every default: "true" becomes "false", "false" becomes
        // "true", and numbers such as "0.8" or "1" become "0". Comparing with a std::string
        // compares the text, not the pointers.
        const std::string other = value == std::string("true") ? "false" : value == std::string("false") ? "true" : "0";
        ASSERT_TRUE(CGlobalData::instance().writeStringItem(CString(name), CString(other.c_str()), nullptr)) << name;
    }
    // The anti-denormal switch is a parameter of the instance and not one of the stored settings,
    // so the reset button has to restore it separately.
    auto* denorm = dynamic_cast<CParamBridge*>(uiOf(0)->findObject(CString("ui.denorm-bridge")));
    ASSERT_NE(denorm, nullptr);
    CUIParamValue off;
    off[0] = 0.0;
    denorm->setValue(0, 0, off);
    // Without waiting for the 0 to arrive, the last check of this test could pass on the old 1.0.
    ASSERT_TRUE(pumpUntilShared([&] { return paramOf(0, "plugin.modMain.denorm-enable") == 0.0; }));
    auto* reset = dynamic_cast<CView*>(window->findObject(CString(".close-row.reset")));
    ASSERT_NE(reset, nullptr);
    ASSERT_EQ(firstLine(reset->runEvent(CString("mouse-release"), release)), "");
    // A description's "false" is kept as the number 0, which every reader
    // of the item takes as false.
    for (const auto& [name, value] : kGlobalSettingDefaults)
        EXPECT_EQ(std::string(CGlobalData::instance().readStringItem(CString(name), CString("?")).chars8()),
                  value == std::string("false") ? "0" : value)
            << name;
    // The other editor's settings object follows the store only through messages, so it needs the
    // pump again.
    EXPECT_TRUE(pumpUntilShared([&] { return !settingsOf(1)->isTabletMode(); }));
    EXPECT_NEAR(settingsOf(1)->dragPrecision(), 0.0021867, 1e-7);
    EXPECT_TRUE(pumpUntilShared([&] { return paramOf(0, "plugin.modMain.denorm-enable") == 1.0; }));
}

} // namespace zul::vst_test
