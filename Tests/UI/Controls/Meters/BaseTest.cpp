#include "MetersTestSupport.h"

#include "Core/CAttrMap.h"
#include "UI/Params/CValueList.h"

#include <cmath>

namespace zul::meters_test {
namespace {

class MeterBase : public MetersTest {
protected:
    // A meter "ui.root.meter" exporting into "ui.levels" by format, with one
    // listener of combo mode max; events of the list are counted.
    CLevelMeterBase* exporting(Attrs attrs, const char* format = "%.1f")
    {
        levels = makeList("levels", {});
        probe->listenObject(CString("ui.levels"), CString("values-changed"), CString("on-param-change"));
        attrs.insert(attrs.begin(), {"out-value-list", "ui.levels"});
        attrs.insert(attrs.begin(), {"combo-mode", "max"});
        if (format)
            attrs.insert(attrs.begin(), {"out-format", format});
        return makeMeter("meter", std::move(attrs), {listenerNode("l")});
    }
    std::string attr(CObject& object, const char* name) { return text(object.getAttrStringCopy(CString(name))); }

    CValueList* levels = nullptr;
};

// Each complete slot's value, or held peak, by the format; a slot without
// data of its own exports the empty text, never another slot's level.
TEST_F(MeterBase, slotsAreExportedByTheFormat)
{
    CLevelMeterBase* meter = exporting({});
    ASSERT_NE(meter, nullptr);
    deliver("meter", 1, 0.5, 1.0);
    EXPECT_EQ(textsOf(*levels), (std::vector<std::string>{"", "-6.0"}));
    deliver("meter", 0, 0.25, 0.5);
    EXPECT_EQ(textsOf(*levels), (std::vector<std::string>{"-12.0", "-6.0"}));
    EXPECT_EQ(text(*levels->values()[0]), "-12.0");
    EXPECT_EQ(meter->completeChannelCount, 2);
    EXPECT_NEAR(meter->sumPeak, 20.0 * std::log10(std::sqrt((1.0 + 0.25) / 2.0)), 1e-9);
    EXPECT_EQ(attr(*meter, "sum-peak"), "-2.0");
    EXPECT_EQ(attr(*meter, "sum-value"), "-8.1");

    CValueList* peakTexts = makeList("peak-texts", {});
    CLevelMeterBase* peaks = makeMeter("peaks",
                                       {{"combo-mode", "max"},
                                        {"out-format", "%.2f dB"},
                                        {"out-value-list", "ui.peak-texts"},
                                        {"is-export-peaks", "true"}},
                                       {listenerNode("l")});
    ASSERT_NE(peaks, nullptr);
    deliver("meter", 0, 0.5, 1.0);
    EXPECT_EQ(textsOf(*peakTexts), (std::vector<std::string>{"0.00 dB"}));
}

// No format: every text is empty; a refused format is logged once and
// exports the same.
TEST_F(MeterBase, withoutAUsableFormatEveryTextIsEmpty)
{
    for (const char* format : {static_cast<const char*>(nullptr), "%s", "%f %f", "%n"}) {
        SCOPED_TRACE(format ? format : "none");
        log->lines.clear();
        CLevelMeterBase* meter = exporting({}, format);
        ASSERT_NE(meter, nullptr);
        EXPECT_EQ(log->contains("Number format refused"), format != nullptr);
        deliver("meter", 0, 0.5, 1.0);
        deliver("meter", 1, 0.5, 1.0);
        EXPECT_EQ(textsOf(*levels), (std::vector<std::string>{"", ""}));
        EXPECT_EQ(attr(*meter, "sum-peak"), "");
        EXPECT_EQ(attr(*meter, "sum-value"), "");
        meter->destroyTree();
        levels->destroyTree();
    }
}

// No complete slot: the list is emptied and still announced; both sums are
// 0, so -400 dB, valid, with empty texts.
TEST_F(MeterBase, noCompleteSlotEmptiesTheListAndAnnouncesIt)
{
    CLevelMeterBase* meter = exporting({});
    ASSERT_NE(meter, nullptr);
    deliver("meter", 0, 0.5, 1.0);
    ASSERT_EQ(textsOf(*levels).size(), 1u);
    probe->events.clear();
    meter->listeners[0]->clearVizData();
    EXPECT_TRUE(textsOf(*levels).empty());
    EXPECT_EQ(probe->events.size(), 1u);
    EXPECT_EQ(meter->completeChannelCount, 0);
    EXPECT_EQ(meter->sumPeak, -400.0);
    EXPECT_TRUE(meter->sumPeakValid);
    EXPECT_EQ(attr(*meter, "sum-peak"), "");
}

// -300 dB is the lowest exported level; signed measures make the sums
// invalid, raw data keep them linear and valid.
TEST_F(MeterBase, theLowestLevelAndTheSignsOfTheSums)
{
    CLevelMeterBase* meter = exporting({});
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(text(meter->exportText(-300.0)), "-300.0");
    EXPECT_EQ(text(meter->exportText(std::nextafter(-300.0, -400.0))), "");
    EXPECT_EQ(text(meter->exportText(-1e300)), "");
    deliver("meter", 0, -0.5, -0.5);
    EXPECT_FALSE(meter->sumValueValid);
    EXPECT_NEAR(meter->sumValue, -6.0206, 1e-4);

    CLevelMeterBase* raw = makeMeter("raw", {{"combo-mode", "max"}, {"is-raw-data", "true"}}, {listenerNode("l")});
    ASSERT_NE(raw, nullptr);
    deliver("meter", 0, -0.5, 1.0);
    deliver("meter", 1, 0.25, 0.5);
    EXPECT_TRUE(raw->sumValueValid);
    EXPECT_NEAR(raw->sumValue, -std::sqrt((0.25 - 0.0625) / 2.0), 1e-12);
    EXPECT_NEAR(raw->sumPeak, std::sqrt((1.0 + 0.25) / 2.0), 1e-12);
}

// The threshold texts: an optional minus, digits, one ',' or '.' and
// digits; anything else is 0.0. Long digit runs saturate.
TEST_F(MeterBase, thresholdTextsFollowTheirGrammar)
{
    const std::pair<const char*, double> texts[] = {
        {"-12", -12.0}, {"3,5", 3.5},   {"0.25", 0.25}, {"-0.5", -0.5}, {"6 dB", 0.0}, {"", 0.0},
        {"+3", 0.0},    {"1.2.3", 0.0}, {"-", 0.0},     {".5", 0.5},    {"7.", 7.0},   {"--1", 0.0},
    };
    for (const auto& [threshold, expected] : texts) {
        double value = -1.0;
        CLevelMeterBase::parseThreshold(CString(threshold), value);
        EXPECT_EQ(value, expected) << threshold;
    }
    double huge = 0.0;
    EXPECT_TRUE(CLevelMeterBase::parseThreshold(CString("99999999999999999999999999"), huge));
    EXPECT_GT(huge, 1e17);
}

// "freeze" freezes the listeners; with "state" true it thaws and clears
// them. Removing the view sets the named source inactive.
TEST_F(MeterBase, freezeStopsAndStateTrueResumes)
{
    CLevelMeterBase* meter = exporting({});
    ASSERT_NE(meter, nullptr);
    CObject* source = nullptr;
    ASSERT_EQ(firstLine(ui->addChild(source, CString("core:object"), CString("source"), false)), "");
    deliver("meter", 0, 0.5, 1.0);
    CAttrMap freeze;
    freeze.findOrInsert("source")->setFromChars("ui.source");
    ASSERT_EQ(firstLine(meter->runEvent(CString("freeze"), freeze)), "");
    EXPECT_TRUE(meter->listeners[0]->frozen);
    deliver("meter", 0, 1.0, 1.0);
    EXPECT_EQ(textsOf(*levels), std::vector<std::string>{"-6.0"});
    CAttrMap thaw;
    thaw.findOrInsert("state")->setBool(true);
    thaw.findOrInsert("source")->setFromChars("ui.source");
    ASSERT_EQ(firstLine(meter->runEvent(CString("freeze"), thaw)), "");
    EXPECT_FALSE(meter->listeners[0]->frozen);
    EXPECT_TRUE(textsOf(*levels).empty()) << "thawing clears";
    source->setAttrInt(CString("is-active"), 1, true);
    meter->destroyTree();
    EXPECT_EQ(source->getAttrInt(CString("is-active"), -1), 0);
}

// Without "accept-single-band" the listeners take every band; the
// attribute's handler takes a later value.
TEST_F(MeterBase, everyBandPassesUnlessOneIsNamed)
{
    CLevelMeterBase* all = makeMeter("all", {{"combo-mode", "max"}}, {listenerNode("l")});
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->acceptSingleBand, -1);
    deliver("meter", 0, 0.5, 0.5, 3);
    EXPECT_EQ(all->listeners[0]->bandCount(), 4);
    CLevelMeterBase* one = makeMeter("one", {{"combo-mode", "max"}, {"accept-single-band", "2"}}, {listenerNode("l")});
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->acceptSingleBand, 2);
    ASSERT_EQ(firstLine(one->setAttrString(CString("accept-single-band"), CString("x"), true)), "");
    EXPECT_EQ(one->acceptSingleBand, 0);
}

// The threshold of each slot that shows a group is its group's value text,
// numbered over the slots that show one; the parameter's element is the
// single band.
TEST_F(MeterBase, thresholdsAreTheGroupsValueTexts)
{
    auto* bridge = uiparams_test::built<CGroupTextBridge>(ui, "test:group-text-bridge", "thresholds");
    ASSERT_NE(bridge, nullptr);
    bridge->values = {0.0};
    bridge->groupTexts = {{0, "-12"}, {1, "3,5"}, {2, "6 dB"}};
    CLevelMeterBase* meter = makeMeter(
        "meter", {{"combo-mode", "max"}, {"threshold-bridge", "ui.thresholds"}},
        {listenerNode("l", {}, {node("ui:value-list-manual", "group-per-channel-values", {{"separator-char", ""}})}),
         node("ui:ui-param", "ui-param-threshold", {{"bridge", "ui.thresholds"}})});
    ASSERT_NE(meter, nullptr);
    ASSERT_NE(meter->thresholdParam, nullptr);
    EXPECT_TRUE(meter->thresholds.isEmpty());
    auto* groups = dynamic_cast<CValueList*>(meter->listeners[0]->findChild(CString("group-per-channel-values")));
    ASSERT_NE(groups, nullptr);
    CStringList texts;
    for (const char* group : {"1", "-1", "0", "2"})
        texts.add(CString(group));
    ASSERT_EQ(firstLine(groups->setItems(texts)), "");
    ASSERT_EQ(meter->thresholds.count(), 3);
    EXPECT_EQ(meter->thresholds.find(0)->value, 3.5);
    EXPECT_EQ(meter->thresholds.find(1)->value, -12.0);
    EXPECT_EQ(meter->thresholds.find(2)->value, 0.0);
}

// The element count of "ui-param-corr-freqs" sizes the listeners: slots,
// or fixed bands in multiband display.
TEST_F(MeterBase, theCorrFreqsParameterSizesTheListeners)
{
    auto* bridge = uiparams_test::built<uiparams_test::CListBridge>(ui, "test:list-bridge", "freqs");
    ASSERT_NE(bridge, nullptr);
    bridge->values = {100.0, 1000.0, 10000.0};
    for (const char* multiband : {"false", "true"}) {
        CLevelMeterBase* meter = makeMeter(
            (std::string("meter-") + multiband).c_str(), {{"combo-mode", "max"}, {"is-multiband-display", multiband}},
            {listenerNode("l"), node("ui:ui-param", "ui-param-corr-freqs", {{"bridge", "ui.freqs"}})});
        ASSERT_NE(meter, nullptr);
        const CLevelMeterListener& listener = *meter->listeners[0];
        if (meter->isMultibandDisplay()) {
            EXPECT_EQ(listener.bandCount(), 3);
            EXPECT_TRUE(listener.bandCountFixed);
        } else {
            EXPECT_EQ(listener.channelCount(), 3);
            EXPECT_EQ(listener.bandCount(), 0);
        }
    }
}

// A meter needs a listener, and passes on its listeners' errors.
TEST_F(MeterBase, initNeedsAListenerAndAComboMode)
{
    std::string error;
    makeMeter("none", {{"combo-mode", "max"}}, {}, &error);
    EXPECT_EQ(error, "At least one listener object is required.");
    makeMeter("bad", {{"combo-mode", "Sum"}}, {listenerNode("l")}, &error);
    EXPECT_EQ(error, "Invalid combo mode.");
}

} // namespace
} // namespace zul::meters_test
