/*
 * Tests the ruler view inside a laid out window: where its lines and label views land, when they
 * are reused or hidden, and which changes queue an update. Most tests call buildRuler, change
 * something on the ruler, run layout and compare its scale, hairlines and labelViews. The scale
 * counts positions from the ruled view's edge, while hairlines are window pixels, so expected
 * values differ by the view's offset of 50 or 40. A probe in the window counts the hairline
 * events. Attributes can queue an update themselves; fields written directly need requestUpdate.
 */
#include "RulerTestSupport.h"

#include "UI/Params/CValueList.h"

#ifndef _WIN32

namespace zul::rulers_test {
namespace {

using windows_test::CRenderProbe;

// Without a probe the count is 0, the same as for a ruler that sent nothing.
size_t hairlineEvents(CView* main)
{
    auto* probe = dynamic_cast<CRenderProbe*>(main->findObject(CString(".probe")));
    return probe ? probe->seen.size() : 0;
}

// A left ruler beside a 300 pixel high view at 50, 40: max at 0, min at
// 299, its own width 40; labels against the view's edge, 40 further out,
// centred on their lines.
TEST_F(RulerTest, LeftRulerFollowsItsRuledView)
{
    ASSERT_EQ(buildRuler("left", {}), "");
    EXPECT_EQ(m_ruler->scale.maxPosition, 0);
    // The last pixel of a 300 pixel view, so both ends of the range lie on pixels of the view.
    EXPECT_EQ(m_ruler->scale.minPosition, 299);
    EXPECT_TRUE(m_ruler->isVertical);
    EXPECT_EQ(m_ruler->area->total().width, 40);
    EXPECT_GE(hairlineEvents(m_main), 1u);
    ASSERT_EQ(m_ruler->scale.labels.size(), m_ruler->labelViews.size());
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"24", "-24", "0", "18", "12", "6", "-6", "-12", "-18"}));
    // The zero label: its line at 149.5 + 40 snaps to pixel 190 (189.5
    // rounds away from zero), its box 20 high from 190 + 1 - 10.
    CView* zero = m_ruler->labelViews[2];
    // The view starts at 50 and the ruler's 40 pixels lie to its left: 50 - 40 = 10.
    EXPECT_EQ(zero->area->total().x, 10);
    EXPECT_EQ(zero->area->total().y, 181);
    EXPECT_EQ(zero->area->total().width, 40);
    EXPECT_EQ(zero->area->total().height, 20);
    const std::vector<CPointI>& ends = m_ruler->hairlines[2];
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[0].x, 50) << "a left ruler's hairlines stand on the view's left edge";
    EXPECT_EQ(ends[0].y, 40);
    // Position 299 plus the view's top at 40.
    EXPECT_EQ(ends[1].y, 339);
    EXPECT_TRUE(m_ruler->prepareDraw());
}

// "label-size" 11 at 1.5 is 17 pixels; a bottom ruler's labels are 17 wide
// and start 9 before their line.
TEST_F(RulerTest, BottomRulerLabelsAreCentredOnTheirLines)
{
    ASSERT_EQ(buildRuler("bottom", {}), "");
    // A new scale alone doesn't change the label size already stored; setting the attribute
    // afterwards applies it: 11 * 1.5 = 16.5, rounded up to 17.
    m_ruler->area->store().setUIScale(1.5);
    ASSERT_EQ(linesOf(m_ruler->setAttrString(CString("label-size"), CString("11"), true)), std::vector<std::string>{});
    layout();
    EXPECT_EQ(m_ruler->scale.labelSizePx, 17);
    EXPECT_FALSE(m_ruler->isVertical);
    const CRectD& graph = m_graph->area->total();
    // On a horizontal ruler the maximum is at the right, the reverse of the vertical one, whose
    // maximum is at position 0.
    EXPECT_EQ(m_ruler->scale.maxPosition, graph.width - 1);
    EXPECT_EQ(m_ruler->scale.minPosition, 0);
    for (size_t i = 0; i < m_ruler->scale.labels.size(); ++i) {
        CView* label = m_ruler->labelViews[i];
        if (label->ownOpacity < 0.5)
            continue;
        const int32_t line = CRuler::px(m_ruler->scale.labels[i].position + graph.x);
        EXPECT_EQ(label->area->total().x, line - 9) << i;
        EXPECT_EQ(label->area->total().width, 17) << i;
        // The labels start right below the graph. Top and height are rounded one by one, as in the
        // ruler, so their sum is the same pixel.
        EXPECT_EQ(label->area->total().y, CRuler::px(graph.y) + CRuler::px(graph.height)) << i;
    }
}

// A refused format gives empty texts; a new view keeps the "?" it was made
// with, as its remembered title is empty too.
TEST_F(RulerTest, AnEmptyTextKeepsTheNewLabelsQuestionMark)
{
    ASSERT_EQ(buildRuler("left", {{"label-format", "%s"}}), "");
    ASSERT_FALSE(m_ruler->scale.labels.empty());
    EXPECT_EQ(shownTitles(), std::vector<std::string>(m_ruler->scale.labels.size(), "?"));
    // The refusal goes to the log and is no build error, which is why buildRuler returned an empty
    // string above.
    EXPECT_TRUE(logged("label-format"));
}

TEST_F(RulerTest, LabelsOrHairlinesSwitchedOff)
{
    ASSERT_EQ(buildRuler("left", {{"is-show-labels", "0"}}), "");
    EXPECT_TRUE(m_ruler->labelViews.empty()) << "a ruler without labels makes no views";
    EXPECT_FALSE(m_ruler->hairlines.empty());
    EXPECT_GE(hairlineEvents(m_main), 1u);
    // Each case needs a window of its own under the same names, so the fixture is renewed in
    // between.
    TearDown();
    SetUp();
    ASSERT_EQ(buildRuler("left", {{"is-show-hairlines", "0"}}), "");
    EXPECT_FALSE(m_ruler->prepareDraw());
    std::vector<double> positions;
    // Without hairlines there is nothing to draw, yet the line positions are still computed and
    // can be asked for.
    m_ruler->getLinePositions(positions);
    EXPECT_FALSE(positions.empty());
    TearDown();
    SetUp();
    // The singular's "1" holds although the plural's "0" comes after it.
    ASSERT_EQ(buildRuler("left", {{"is-show-hairline", "1"}, {"is-show-hairlines", "0"}}), "");
    EXPECT_TRUE(m_ruler->isShowHairlines) << "the skins' other spelling";
}

// The view reaches below the window: lines there make no hairline, and
// their labels are hidden.
TEST_F(RulerTest, LinesOutsideTheClipAreDropped)
{
    ASSERT_EQ(buildRuler("left", {}, 50, 40, 300, 720), "");
    const CRectD& clip = m_graph->area->clip();
    // A precondition: if the window didn't cut the view off, the checks below would prove nothing.
    ASSERT_LT(clip.height, 720);
    for (const auto& [level, points] : m_ruler->hairlines) {
        for (const CPointI& point : points)
            EXPECT_LE(point.y, CRuler::px(clip.y + clip.height) - 1) << level;
    }
    size_t hidden = 0;
    for (size_t i = 0; i < m_ruler->scale.labels.size(); ++i) {
        if (m_ruler->labelViews[i]->ownOpacity < 0.5)
            ++hidden;
    }
    // Some labels must be hidden, but not all, which shows that the choice is made label by label.
    EXPECT_GT(hidden, 0u);
    EXPECT_LT(hidden, m_ruler->scale.labels.size());
}

// A 301 pixel high view at y = 40: the zero line at y = 190 lies halfway.
TEST_F(RulerTest, LinePositionsAreFractionsOfTheRange)
{
    ASSERT_EQ(buildRuler("left", {}, 50, 40, 300, 301), "");
    // The middle is then exactly 150, and 150 + 40 gives 190 without any rounding.
    EXPECT_EQ(m_ruler->scale.minPosition, 300);
    const std::vector<CPointI>& ends = m_ruler->hairlines[2];
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_EQ(ends[2].y, 190);
    std::vector<double> positions;
    m_ruler->getLinePositions(positions);
    ASSERT_GE(positions.size(), 3u);
    // Levels come in ascending order, so the three lines of level 2 are the last three entries.
    const size_t last = positions.size() - 3;
    EXPECT_EQ(positions[last], 0.0) << "level 2 comes last: max, min, zero";
    EXPECT_EQ(positions[last + 1], 1.0);
    EXPECT_EQ(positions[last + 2], 0.5);

    // An owner's range stays, and the positions count from 0.
    m_ruler->rangeGiven = true;
    m_ruler->scale.maxPosition = 190;
    m_ruler->scale.minPosition = 390;
    m_ruler->requestUpdate();
    layout();
    EXPECT_EQ(m_ruler->scale.maxPosition, 190);
    EXPECT_EQ(m_ruler->scale.minPosition, 390);
    m_ruler->getLinePositions(positions);
    // The hairline is at the scale's 190 plus the view's 40, that is 230. Counted from 190 over a
    // length of 200 this gives 0.2, not 0.
    EXPECT_NE(std::find(positions.begin(), positions.end(), (230 - 190) / 200.0), positions.end())
        << "the maximum's hairline at 190 + 40";
}

TEST_F(RulerTest, ShrinkingAndGrowingReuseTheLabelViews)
{
    ASSERT_EQ(buildRuler("left", {{"line-count", "8"}}), "");
    auto labelsFor = [&](int count) {
        // The field is written directly, past the attribute, so the update has to be requested by
        // hand.
        m_ruler->scale.lineCount = count;
        m_ruler->requestUpdate();
        layout();
    };
    labelsFor(8);
    ASSERT_EQ(m_ruler->labelViews.size(), 8u);
    // A copy of the pointers: equal vectors later mean the very same views, not just as many.
    const std::vector<CView*> made = m_ruler->labelViews;
    labelsFor(5);
    EXPECT_EQ(m_ruler->labelViews, made);
    // Views beyond the count stay in the list and are only made transparent, ready for the next
    // growth.
    for (size_t i = 5; i < 8; ++i)
        EXPECT_LT(made[i]->ownOpacity, 0.5) << i;
    EXPECT_EQ(shownTitles().size(), 5u);
    labelsFor(8);
    EXPECT_EQ(m_ruler->labelViews, made);
    // The count comes from "line-count" without a parameter to give values, so each text is "?".
    EXPECT_EQ(shownTitles(), std::vector<std::string>(8, "?"));
    // Counts the real children too, as views made anew and left behind would not show in
    // labelViews.
    int labelChildren = 0;
    for (int i = 0; i < m_ruler->childCount(); ++i)
        labelChildren += m_ruler->childAt(i)->nameBase() == "label" ? 1 : 0;
    EXPECT_EQ(labelChildren, 8);
}

// A missing template fails the pass and leaves the new slots empty; the
// next pass that can makes those views after all.
TEST_F(RulerTest, ASlotLeftEmptyByAFailedCreationIsMadeAgain)
{
    ASSERT_EQ(buildRuler("left", {{"line-count", "4"}}), "");
    ASSERT_EQ(m_ruler->labelViews.size(), 4u);
    m_ruler->labelTag = CString("missing");
    // Two more lines than views, so the pass has to create two and fails on the missing template.
    m_ruler->scale.lineCount = 6;
    m_ruler->requestUpdate();
    // Called directly because the fixture's layout expects a pass without errors.
    const std::vector<std::string> lines = linesOf(m_main->area->update());
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find("'missing' does not exist"), std::string::npos) << lines[0];
    // The list has grown although the creation failed, so readers of labelViews must expect null
    // in it.
    ASSERT_EQ(m_ruler->labelViews.size(), 6u);
    EXPECT_EQ(m_ruler->labelViews[4], nullptr);
    m_ruler->labelTag = CString("ruler-label");
    m_ruler->requestUpdate();
    layout();
    EXPECT_NE(m_ruler->labelViews[4], nullptr);
    EXPECT_NE(m_ruler->labelViews[5], nullptr);
    EXPECT_EQ(shownTitles().size(), 6u);
}

// Three titles on a vertical ruler: the first at the top, the last at the
// bottom, no lines.
TEST_F(RulerTest, TitlesFromAValueList)
{
    ASSERT_EQ(buildRuler("left", {{"is-labels-linear", "1"}, {"titles", "^.titles"}}, 50, 40, 300, 301, {},
                         {node("ui:value-list-manual", "titles", {})}),
              "");
    auto* titles = dynamic_cast<CValueList*>(m_main->findObject(CString(".titles")));
    ASSERT_NE(titles, nullptr);
    CStringList items;
    for (const char* item : {"High", "Mid", "Low"})
        items.add(CString(item));
    // There is no requestUpdate here: the list's change has to queue the ruler by itself.
    ASSERT_EQ(linesOf(titles->setItems(items)), std::vector<std::string>{});
    layout();
    ASSERT_EQ(m_ruler->scale.labels.size(), 3u);
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"High", "Mid", "Low"}));
    EXPECT_EQ(m_ruler->scale.labels[0].position, 0);
    // Three titles are spread evenly over the positions 0 to 300, so the second is at 150.
    EXPECT_EQ(m_ruler->scale.labels[1].position, 150);
    EXPECT_EQ(m_ruler->scale.labels[2].position, 300);
    EXPECT_TRUE(m_ruler->hairlines.empty());
}

TEST_F(RulerTest, WithoutARuledViewNothingHappens)
{
    // A path that leads nowhere is no build error. The ruler then makes neither views nor lines
    // and sends no event, even though buildRuler requests an update.
    ASSERT_EQ(buildRuler("left", {{"ruled-view", "^.nothing"}}), "");
    EXPECT_TRUE(m_ruler->labelViews.empty());
    EXPECT_TRUE(m_ruler->hairlines.empty());
    EXPECT_EQ(hairlineEvents(m_main), 0u);
}

// ---- the object: attribute thresholds and queued updates

TEST_F(RulerTest, LabelSizeIsRoundedHalfAwayFromZeroAfterScaling)
{
    ASSERT_EQ(buildRuler("left", {}), "");
    struct Row {
        double scale;
        const char* text;
        double pixels;
    } rows[] = {{1.0, "10.5", 11}, {1.0, "-0.5", -1}, {1.25, "7.4", 9}};
    for (const Row& row : rows) {
        // The scale is set before the attribute, as the size is scaled at the moment it is set:
        // 7.4 * 1.25 = 9.25 gives 9.
        m_ruler->area->store().setUIScale(row.scale);
        ASSERT_EQ(linesOf(m_ruler->setAttrString(CString("label-size"), CString(row.text), true)),
                  std::vector<std::string>{});
        EXPECT_EQ(m_ruler->scale.labelSizePx, row.pixels) << row.text;
    }
    // A meter's cell is in window pixels already: not scaled again.
    m_ruler->setLabelSizePixels(9.4);
    EXPECT_EQ(m_ruler->scale.labelSizePx, 9);
}

TEST_F(RulerTest, OnlyChangesQueueAnUpdateAndOnlyOnce)
{
    ASSERT_EQ(buildRuler("left", {}), "");
    // buildRuler ends with a layout pass that empties the queue; without this the checks below
    // could not tell a new request from an old one.
    ASSERT_FALSE(isQueued());
    EXPECT_EQ(linesOf(m_ruler->setAttrString(CString("step-major"), CString("6"), true)), std::vector<std::string>{});
    EXPECT_FALSE(isQueued()) << "the same step";
    CString wide;
    wide.assignWide(u"%.0f");
    EXPECT_EQ(linesOf(m_ruler->setAttrString(CString("label-format"), wide, true)), std::vector<std::string>{});
    EXPECT_FALSE(isQueued()) << "the same format in 16-bit characters";

    // Text that is no number is read as 0 without an error. The step was 3, so this is a change
    // and queues the ruler.
    EXPECT_EQ(linesOf(m_ruler->setAttrString(CString("step-minor"), CString("three"), true)),
              std::vector<std::string>{});
    EXPECT_EQ(m_ruler->scale.stepMinor, 0.0) << "not a number";
    EXPECT_TRUE(isQueued());
    // Empties the queue again, so the count below covers only the three events.
    layout();

    EXPECT_EQ(linesOf(m_ruler->runEvent(CString("update-ruler"))), std::vector<std::string>{});
    EXPECT_EQ(linesOf(m_ruler->runEvent(CString("titles-update"))), std::vector<std::string>{});
    EXPECT_EQ(linesOf(m_ruler->runEvent(CString("update-ruler"))), std::vector<std::string>{});
    const CViewAreaList* changed = m_ruler->area->store().changedList();
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->count(), 1) << "several requests, one queued area";
    // Taken before the pass, since earlier updates have already been recorded by the probe.
    const size_t before = hairlineEvents(m_main);
    layout();
    EXPECT_EQ(hairlineEvents(m_main), before + 1) << "one update pass";
}

} // namespace
} // namespace zul::rulers_test

#endif
