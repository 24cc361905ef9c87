/*
 * Tests the temporary bands that exist between beginSweep and commitSweep. beginSweep adds one
 * band behind the real ones in each group the list names and in the current group, and puts units
 * into the two label titles; commitSweep takes the bands out, restores the titles and keeps the
 * bandwidth for the next sweep. The fixture supplies bridges, list and labels, and the bridges
 * share a journal that shows the order of their writes. A test fills the list before beginSweep,
 * since the sweep takes its groups from it at the start.
 */
#include "UI/Controls/CurveEditor/CurveEditorTestSupport.h"

#include "Core/CStringList.h"
#include "Core/Object/ObjectTestSupport.h"
#include "UI/Params/CUIParam.h"
#include "UI/Params/CValueList.h"

#include <algorithm>

namespace zul::curve_test {

namespace {

// An equalizer of three bands in groups 0, 2 and 9, a groups list and the
// readout's two unit labels; the temporary bands have type 5.
class SweepTest : public CurveEditorTest {
protected:
    void SetUp() override
    {
        CurveEditorTest::SetUp();
        bridges = addEqBridges(3);
        for (CCurveTestBridge* bridge : {bridges.freq, bridges.gain, bridges.bw, bridges.mode, bridges.prevmode,
                                         bridges.count, bridges.sel, bridges.dyn})
            for (int group : {1, 2, 9, 10}) {
                // Copies the values of group 0, so that the other groups also start with three
                // bands and a temporary band gets index 3 in each of them.
                std::vector<double> values;
                for (int e = 0; e < bridge->getElementCount(0); ++e)
                    values.push_back(bridge->plain(0, e));
                bridge->setValues(group, values);
            }
        ASSERT_EQ(
            buildEditor({{"temp-point-filter-mode", "5"},
                         {"temp-point-audio-groups", "ui.root.groups"},
                         {"label-units-x", "ui.root.units-x"},
                         {"label-units-y", "ui.root.units-y"}},
                        {eqLayer()},
                        {node("ui:value-list-manual", "groups", {}), node("ui:view", "units-x", {{"title", "Freq"}}),
                         node("ui:view", "units-y", {{"title", "Gain"}})}),
            "");
        surface = editor();
        // Drops the writes made while building, so that the journal starts with those of the
        // sweep.
        m_journal.clear();
    }

    void setGroups(const std::vector<std::string>& entries)
    {
        CStringList items;
        for (const std::string& entry : entries)
            items.add(CString(entry.c_str()));
        auto* list = dynamic_cast<CValueList*>(m_root->findObject(CString("ui.root.groups")));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->setItems(items), nullptr);
    }

    std::vector<int> groups() const
    {
        std::vector<int> out;
        for (int32_t g : surface->sweep.groups)
            out.push_back(g);
        return out;
    }

    std::string title(const char* label)
    {
        return textOf(m_root->findObject(CString("ui.root.").append(label))->getAttrStringCopy(CString("title")));
    }

    // The groups the journal's count writes went to, in order.
    std::vector<int> countWriteGroups() const
    {
        std::vector<int> out;
        // A line reads like "count 2:0=4". The prefix is six characters long and stoi stops at the
        // colon, which leaves group 2.
        for (const std::string& line : m_journal)
            if (line.rfind("count ", 0) == 0)
                out.push_back(std::stoi(line.substr(6)));
        return out;
    }

    EqBridges bridges;
    CControlSurface* surface = nullptr;
};

} // namespace

TEST_F(SweepTest, EveryNamedGroupGetsATemporaryBandTheCurrentOneLast)
{
    setGroups({"Left;1", "Side;3", "Again;3"});
    ASSERT_EQ(surface->beginSweep(200, 100), nullptr);
    // The numbers 1 and 3 become groups 0 and 2, and the second entry for 3 is dropped.
    EXPECT_EQ(groups(), (std::vector<int>{0, 2}));
    // The current group 0 is written last although the list names it first.
    EXPECT_EQ(countWriteGroups(), (std::vector<int>{2, 0}));
    ASSERT_EQ(surface->sweep.tempPoints.count(), 2);
    // tempPoints is keyed by group. With three real bands in either group, both temporary ones are
    // point 3.
    EXPECT_EQ(surface->sweep.tempPoints.find(0)->value, (CSPointRef{0, 3}));
    EXPECT_EQ(surface->sweep.tempPoints.find(2)->value, (CSPointRef{0, 3}));
    EXPECT_EQ(surface->sweep.point, (CSPointRef{0, 3}));
    EXPECT_DOUBLE_EQ(bridges.count->plain(2, 0), 4);
    EXPECT_DOUBLE_EQ(bridges.mode->plain(0, 3), 5);
    EXPECT_EQ(surface->selectionList.count(), 1);
}

// Entries name groups from 1; one that names none is left out, so that no
// second band lands in the current group.
TEST_F(SweepTest, GroupNumbersReadAsIntegersAndEntriesNamingNoGroupAreRefused)
{
    setGroups({"a;0x0A", "b;abc", "c;0", "no separator", "d;x;2", "e;-3", "f;$b"});
    ASSERT_EQ(surface->beginSweep(200, 100), nullptr);
    // "0x0A" is 10 and gives group 9, "d;x;2" is read after its last separator and gives 1, and
    // "$b" is hexadecimal 11 and gives 10. The entries with abc, 0, -3 and no separator drop out.
    // The current group 0 is not named, so it is added at the end.
    EXPECT_EQ(groups(), (std::vector<int>{9, 1, 10, 0}));
    // One band per group, none doubled in the current group.
    EXPECT_DOUBLE_EQ(bridges.count->plain(0, 0), 4);
    EXPECT_DOUBLE_EQ(bridges.count->plain(9, 0), 4);
}

TEST_F(SweepTest, TheReleaseRemovesTheBandsWithoutUndoAndKeepsTheBandwidth)
{
    setGroups({"x;3"});
    ASSERT_EQ(surface->beginSweep(200, 100), nullptr);
    EXPECT_EQ(title("units-x"), "Hz");
    EXPECT_EQ(title("units-y"), "dB");
    // The wheel widened the temporary band.
    CUIParamValue wide;
    wide[0] = 3.0;
    // Writes to point 3, the temporary band, so the real bands keep their own bandwidth.
    surface->layers[0]->param(CSLayer::kBandwidth)->setValue(3, wide, -1);
    ASSERT_EQ(surface->commitSweep(), nullptr);
    EXPECT_TRUE(surface->sweep.tempPoints.isEmpty());
    EXPECT_EQ(surface->sweep.point, CSPointRef());
    EXPECT_DOUBLE_EQ(surface->sweep.bandwidth, 3.0);
    EXPECT_DOUBLE_EQ(bridges.count->plain(0, 0), 3);
    EXPECT_DOUBLE_EQ(bridges.count->plain(2, 0), 3);
    EXPECT_TRUE(takeUndoTexts().empty());
    EXPECT_EQ(title("units-x"), "Freq");
    EXPECT_EQ(title("units-y"), "Gain");
    // The next sweep starts with that bandwidth.
    m_journal.clear();
    ASSERT_EQ(surface->beginSweep(100, 100), nullptr);
    // The new band is point 3 of group 0 again and gets the 3.0 that commitSweep kept.
    EXPECT_NE(std::find(m_journal.begin(), m_journal.end(), "bw 0:3=3"), m_journal.end());
    ASSERT_EQ(surface->commitSweep(), nullptr);
    // A second release has nothing left to remove: the real bands stay.
    ASSERT_EQ(surface->commitSweep(), nullptr);
    EXPECT_DOUBLE_EQ(bridges.count->plain(0, 0), 3);
}

TEST_F(SweepTest, EmptyTitlesComeBackEmptyAndASweepWithoutBandsLeavesThemAlone)
{
    ASSERT_EQ(m_root->findObject(CString("ui.root.units-x"))->setAttrString(CString("title"), CString(), true),
              nullptr);
    ASSERT_EQ(m_root->findObject(CString("ui.root.units-y"))->setAttrString(CString("title"), CString(), true),
              nullptr);
    // The list is still empty here, so the sweep runs in the current group alone.
    ASSERT_EQ(surface->beginSweep(200, 100), nullptr);
    EXPECT_EQ(title("units-x"), "Hz");
    ASSERT_EQ(surface->commitSweep(), nullptr);
    // An empty title has to be restored like any other; taking it for "nothing saved" would leave
    // "Hz" in the label.
    EXPECT_EQ(title("units-x"), "");
    EXPECT_EQ(title("units-y"), "");
    // A full layer takes no temporary band: no sweep runs and the titles
    // are not touched.
    bridges.count->setValues(0, {32});
    ASSERT_EQ(bridges.count->notify(0, 0, 0), nullptr);
    ASSERT_EQ(bridges.count->deliver(), nullptr);
    // Having no room is no error: the result is null, and isRunning tells that no sweep began.
    ASSERT_EQ(surface->beginSweep(200, 100), nullptr);
    EXPECT_FALSE(surface->sweep.isRunning());
    EXPECT_EQ(title("units-x"), "");
}

} // namespace zul::curve_test
