/*
 * Checks how the container turns parameter values into spectrum views: which views exist, when
 * they are replaced, and which colour, slot and shift they carry. A test builds the container,
 * then writes lists to the bridges, whose notices make it update its entries. In the colour list,
 * element 0 belongs to the own view and element k + 2 to import k. Import slots count from 1, and
 * 0 means no view.
 */
#include "SpectrumContainerSupport.h"

#include "UI/Params/CUIParam.h"

#include <string>

namespace zul::spectrum_test {
namespace {

TEST_F(SpectrumContainer, InitMakesOwnAndUnderlayViewsWithTheirExtraViews)
{
    ASSERT_EQ(makeContainer(), "");
    ASSERT_NE(box, nullptr);
    for (const CSpectrumEntry* entry : {&box->ownEntry(), &box->underlayEntry()}) {
        ASSERT_NE(entry->spectrum, nullptr);
        ASSERT_NE(entry->extraSpectrum, nullptr);
        EXPECT_EQ(zIndexOf(entry->spectrum), "100 ^");
        EXPECT_EQ(entry->extraSpectrum->getAttrStringCopy(CString("viz-name")), "spec-sec");
        EXPECT_DOUBLE_EQ(entry->extraSpectrum->getAttrDouble(CString("draw-opacity"), 0.0), 0.55);
        // The reduced opacity belongs to the extra view alone; the main view must not even carry
        // the attribute.
        EXPECT_FALSE(entry->spectrum->hasAttr(CString("draw-opacity")));
    }
    EXPECT_EQ(box->underlayEntry().spectrum->getAttrStringCopy(CString("group-selector")), "ui.groups");
    EXPECT_EQ(box->staticCount(), 3);
}

TEST_F(SpectrumContainer, NoUnderlaySelectorNoStaticCountMakeNoSuchViews)
{
    ASSERT_EQ(makeContainer({{"group-selector-extra", ""}, {"static-spectrum-count-max", "0"}}), "");
    set("colors", {1, 2, 3});
    set("senable", {1, 1, 1});
    EXPECT_EQ(box->underlayEntry().spectrum, nullptr);
    EXPECT_EQ(box->staticCount(), 0);
    // With no static slots each of these indices is out of range, and the answer must be null,
    // although three slots were just enabled.
    for (int index : {-1, 0, 1, 3})
        EXPECT_EQ(box->getStaticSpectrum(index), nullptr) << index;
}

TEST_F(SpectrumContainer, ImportSlotsCreateReplaceAndReleaseViews)
{
    ASSERT_EQ(makeContainer(), "");
    set("colors", {0, 1, 5, 6});
    set("slots", {3, 0});
    // The count follows the length of the slot list, so the second import has an entry although
    // its slot is 0.
    ASSERT_EQ(box->importCount(), 2);
    CSpectrum* first = box->importEntry(0).spectrum;
    ASSERT_NE(first, nullptr);
    // The attribute counts from 0: slot 3 becomes 2.
    EXPECT_EQ(first->getAttrInt(CString("export-slot"), 0), 2);
    EXPECT_EQ(zIndexOf(first), "1 ^");
    EXPECT_EQ(first->getAttrInt(CString("color-index"), 0), 5);
    EXPECT_NE(box->importEntry(0).extraSpectrum, nullptr);
    EXPECT_EQ(box->importEntry(1).spectrum, nullptr);

    // A colour only reconfigures the views.
    set("colors", {0, 1, 9, 6});
    // The same pointer proves that the view was kept and only its attribute changed.
    EXPECT_EQ(box->importEntry(0).spectrum, first);
    EXPECT_EQ(first->getAttrInt(CString("color-index"), 0), 9);

    // A new slot makes new views; a slot of 0 releases them.
    set("slots", {5, 2});
    ASSERT_NE(box->importEntry(0).spectrum, nullptr);
    // The old pointer is only compared, never followed, because its view has been replaced.
    EXPECT_NE(box->importEntry(0).spectrum, first);
    EXPECT_EQ(box->importEntry(0).spectrum->getAttrInt(CString("export-slot"), 0), 4);
    EXPECT_EQ(box->importEntry(1).spectrum->getAttrInt(CString("color-index"), 0), 6);
    set("slots", {0.4});
    // The entries remain but are switched off: 0.4 does not reach slot 1, and the missing second
    // element reads as 0.
    EXPECT_EQ(box->importCount(), 2);
    for (int k : {0, 1}) {
        EXPECT_FALSE(box->importEntry(k).enabled) << k;
        EXPECT_EQ(box->importEntry(k).spectrum, nullptr) << k;
    }
}

TEST_F(SpectrumContainer, UnderlayColourFollowsTheOwnColourOfItsGroup)
{
    ASSERT_EQ(makeContainer({{"use-underlay", "1"}}), "");
    // Groups are keyed from 0 here, while the group parameter counts from 1: the value 3 set below
    // picks key 2 and so colour 7.
    store("colors")->groupValues[2] = 7.0;
    set("colors", {3, 11});
    EXPECT_EQ(box->ownEntry().colorIndex, 3);
    // No group is chosen yet, so the underlay stays at 0; it does not take the 11 from element 1.
    EXPECT_EQ(box->underlayEntry().colorIndex, 0);
    set("ulg", {3});
    EXPECT_EQ(box->underlayEntry().colorIndex, 7);
    EXPECT_EQ(box->underlayEntry().spectrum->getAttrInt(CString("color-index"), 0), 7);
}

TEST_F(SpectrumContainer, UnderlayColourWithoutItsGroupParameterFails)
{
    EXPECT_EQ(makeContainer({{"use-underlay", "1"}}, "ui-param-spec-underlay-group"),
              "Unable to find underlay group UI parameter.");
    // The own colour was taken before the failure.
    store("colors")->values = {4, 5};
    // Written and announced by hand, because set() would assert that no error comes back. A result
    // of 0 from rfind means the message begins with this text.
    EXPECT_EQ(messageOf(store("colors")->changed()).rfind("Unable to find underlay group", 0), 0u);
    EXPECT_EQ(box->ownEntry().colorIndex, 4);
}

TEST_F(SpectrumContainer, ColourElementsPastTheParameterReadAsZero)
{
    ASSERT_EQ(makeContainer(), "");
    set("slots", {1, 2, 3, 4});
    set("colors", {4});
    // The imports look for colour elements 2 to 5, but the list ends after element 0.
    ASSERT_EQ(box->importCount(), 4);
    EXPECT_EQ(box->ownEntry().colorIndex, 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(box->importEntry(k).colorIndex, 0) << k;
}

TEST_F(SpectrumContainer, ShiftTextsParse)
{
    // A text counts as a whole or not at all: "1.5 dB" gives 0, not 1.5. A minus sign, either
    // separator and a missing digit run on one side of it are accepted, a plus sign is not. A
    // whole part too large for a signed 64-bit integer stops at that type's maximum.
    const struct {
        const char* text;
        double shift;
    } cases[] = {{"-3.5", -3.5},
                 {"2,25", 2.25},
                 {"", 0.0},
                 {"1.", 1.0},
                 {".5", 0.5},
                 {"+1", 0.0},
                 {"1.5 dB", 0.0},
                 {"abc", 0.0},
                 {"-", 0.0},
                 {"1.2.3", 0.0},
                 {"--1", 0.0},
                 {"12", 12.0},
                 {"99999999999999999999999999", 9223372036854775807.0},
                 {"0.1234567890123456789012345678", 0.12345678901234568}};
    for (const auto& row : cases)
        EXPECT_DOUBLE_EQ(CSpectrumContainer::parseShiftText(CString(row.text)), row.shift) << row.text;
    CString wide;
    wide.assignWide(u"-2,5");
    EXPECT_DOUBLE_EQ(CSpectrumContainer::parseShiftText(wide), -2.5);
}

TEST_F(SpectrumContainer, FreezeReachesOwnAndUnderlayOrOneImport)
{
    ASSERT_EQ(makeContainer(), "");
    set("slots", {2});
    CAttrMap attrs;
    attrs.findOrInsert("index")->setInt(-1);
    attrs.findOrInsert("source")->setFromCString(CString("ui.root"));
    // State 0 is the value that freezes, as the checks below show.
    attrs.findOrInsert("state")->setInt(0);
    ASSERT_EQ(messageOf(box->runEvent(CString("freeze"), attrs)), "");
    for (const CSpectrumEntry* entry : {&box->ownEntry(), &box->underlayEntry()}) {
        EXPECT_TRUE(entry->spectrum->isFrozen());
        EXPECT_TRUE(entry->extraSpectrum->isFrozen());
    }
    EXPECT_FALSE(box->importEntry(0).spectrum->isFrozen());
    // One slot was set, so import 1 does not exist; the event must pass without an error.
    attrs.findOrInsert("index")->setInt(1);
    EXPECT_EQ(messageOf(box->runEvent(CString("freeze"), attrs)), "");
    attrs.findOrInsert("index")->setInt(0);
    ASSERT_EQ(messageOf(box->runEvent(CString("freeze"), attrs)), "");
    EXPECT_TRUE(box->importEntry(0).spectrum->isFrozen());
}

TEST_F(SpectrumContainer, StaticsShowDataShiftColourAndListTheLegend)
{
    ASSERT_EQ(makeContainer(), "");
    // These lists are filled without a notice; the first one sent is that for "scolor".
    store("sname")->texts = {"First {ui.legend}", "Second", "Third"};
    store("sname")->values = {0, 0, 0};
    store("sshift")->texts = {"-3.5", "x", "2,25"};
    store("sshift")->values = {0, 0, 0};
    store("sdata")->values = {0, 0, 0};
    set("scolor", {2, 0, 1});
    // A take stores the own spectrum and enables the slot.
    EXPECT_EQ(messageOf(box->takeStaticSnapshot(0, false)), "");
    // Unlike the first take, the second has something to store: a channel, a delivered item and a
    // computed curve.
    setList("audio-channel-list", {"A"}, box->ownEntry().spectrum);
    deliver("spec", item(0, 0, -1, 0.01));
    box->ownEntry().spectrum->computeCurve();
    ASSERT_EQ(messageOf(box->takeStaticSnapshot(0, false)), "");
    // The container wrote this itself through the bridge, since the test has not set "senable"
    // yet.
    EXPECT_EQ(store("senable")->values[0], 1.0);
    ASSERT_EQ(store("sdata")->items.count(0), 1u);
    set("senable", {1, 1, 0});

    CSpectrum* first = box->getStaticSpectrum(0);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isHeldPresent(0));
    EXPECT_DOUBLE_EQ(first->gainShift(), -3.5);
    EXPECT_EQ(first->getAttrInt(CString("color-index"), 0), 2);
    EXPECT_EQ(zIndexOf(first), "100 ^");
    EXPECT_EQ(first->getAttrInt(CString("is-static"), 0), 1);
    EXPECT_EQ(box->staticEntry(0).extraSpectrum, nullptr);
    // Enabled without data: a view, no label.
    ASSERT_NE(box->getStaticSpectrum(1), nullptr);
    EXPECT_FALSE(box->getStaticSpectrum(1)->isHeldPresent(0));
    // The third slot has a name, shift and colour, but without its enable flag it gets no view.
    EXPECT_EQ(box->getStaticSpectrum(2), nullptr);

    CObject* legend = m_ui->findChild(CString("legend"));
    ASSERT_NE(legend, nullptr);
    ASSERT_GE(legend->childCount(), 1);
    // Slot 1 has no data and adds no label, so the last child is the label of slot 0.
    CObject* label = legend->childAt(legend->childCount() - 1);
    // The braces must come through as plain text and not be replaced by what the name refers to.
    EXPECT_STREQ(label->getAttrStringCopy(CString("title")).chars8(), "First {ui.legend}");
    EXPECT_STREQ(label->getAttrStringCopy(CString("color")).chars8(), "");
}

} // namespace
} // namespace zul::spectrum_test
