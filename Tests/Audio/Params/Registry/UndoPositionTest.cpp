/*
 * Checks moving through the undo history on a full instance, where a move has to change real
 * parameters. Each test makes edits that add entries, calls goToPosition to undo or redo them and
 * reads the parameters back. Position n means that the first n entries are applied, so 0 stands
 * for the defaults, such as gain 1 and freq 100.
 */
#include "RegistryTestSupport.h"

namespace zul {
namespace {

using Lines = std::vector<std::string>;

class UndoPosition : public InstanceTest {
protected:
    void SetUp() override
    {
        InstanceTest::SetUp();
        buildInstance();
    }

    int32_t position()
    {
        int32_t at = -1;
        historyLines(&at);
        return at;
    }
};

TEST_F(UndoPosition, MovingThePositionUndoesAndRedoesInOrder)
{
    // Positions 0 to 3 stand for gain 1, 2, 3 and 4. Going to 1 restores the old value of e3, then
    // that of e2, and ends at 2.
    edit("gain", {2}, 0, "e1");
    edit("gain", {3}, 0, "e2");
    edit("gain", {4}, 0, "e3");
    const int changes = m_undo->changes;
    m_undo->goToPosition(1, true);
    EXPECT_EQ(values("gain"), Values{2}) << "entry 2 first, then entry 1";
    EXPECT_EQ(position(), 1);
    EXPECT_EQ(m_undo->changes, changes + 1);
    EXPECT_EQ(audioValues("gain"), Values{2});
    m_undo->goToPosition(3, false);
    EXPECT_EQ(values("gain"), Values{4}) << "entry 1 first, then entry 2";
    // This move passed false and is not counted, while the earlier one with true added one change.
    EXPECT_EQ(m_undo->changes, changes + 1);
    m_undo->goToPosition(0, true);
    EXPECT_EQ(values("gain"), Values{1});
}

TEST_F(UndoPosition, TargetsOutsideTheHistoryChangeNothing)
{
    edit("gain", {2});
    edit("gain", {3});
    const int changes = m_undo->changes;
    // Position 2 is the current one; -1 and 3 lie outside the range 0 to 2.
    for (int32_t target : {2, -1, 3}) {
        m_undo->goToPosition(target, true);
        EXPECT_EQ(position(), 2) << target;
        EXPECT_EQ(values("gain"), Values{3}) << target;
    }
    EXPECT_EQ(m_undo->changes, changes);
}

TEST_F(UndoPosition, ANewEntryDropsTheUndoneOnes)
{
    edit("gain", {2}, 0, "a");
    edit("gain", {3}, 0, "b");
    edit("gain", {4}, 0, "c");
    m_undo->goToPosition(1, true);
    // Only "a" is applied at this point, so "d" takes the place of "b" and "c".
    edit("freq", {150}, 0, "d");
    int32_t at = -1;
    EXPECT_EQ(historyLines(&at), (Lines{"Undo history start", "a", "d"}));
    EXPECT_EQ(at, 2);

    m_undo->goToPosition(0, true);
    edit("gain", {5}, 0, "e");
    EXPECT_EQ(historyLines(&at), (Lines{"Undo history start", "e"}));
    EXPECT_EQ(at, 1);
    // Going to 0 undid "d", and "e" then removed it from the history, so freq stays at its
    // default.
    EXPECT_EQ(values("freq"), Values{100});
}

TEST_F(UndoPosition, AMergedGestureUndoesToWhereItBegan)
{
    // The shared key 11 merges the three steps into one entry with old value 1 and new value 4.
    for (double value : {2.0, 3.0, 4.0})
        edit("gain", {value}, 0, "Drag", true, 11);
    EXPECT_EQ(historyLines(), (Lines{"Undo history start", "Drag"}));
    m_undo->goToPosition(0, true);
    EXPECT_EQ(values("gain"), Values{1});
    m_undo->goToPosition(1, true);
    EXPECT_EQ(values("gain"), Values{4});
}

TEST_F(UndoPosition, AGestureAfterAnUndoMergesAndKeepsTheRedoTail)
{
    edit("gain", {2}, 0, "Drag", true, 11);
    edit("freq", {150}, 0, "Freq");
    m_undo->goToPosition(1, true);
    // The last applied entry has the same key, so this edit merges into it and, unlike a new
    // entry, leaves "Freq" available for redo. The entry now goes from 1 to 5.
    edit("gain", {5}, 0, "Drag on", true, 11);
    int32_t at = -1;
    EXPECT_EQ(historyLines(&at), (Lines{"Undo history start", "Drag", "Freq"}));
    EXPECT_EQ(at, 1);
    EXPECT_EQ(values("gain"), Values{5});
    m_undo->goToPosition(2, true);
    EXPECT_EQ(values("freq"), Values{150});
    m_undo->goToPosition(0, true);
    EXPECT_EQ(values("gain"), Values{1});
}

TEST_F(UndoPosition, UndoingANewGroupEmptiesIt)
{
    // The defaults fill groups 0 and 1 only, so this edit creates group 2. Undoing it removes the
    // elements but not the group, and the count stays 3.
    edit("freq", {300}, 2);
    m_undo->goToPosition(0, true);
    CAudioParam* freq = param("freq");
    {
        CAudioParamGuard guard(*freq, nullptr);
        EXPECT_EQ(freq->current().groupCount(), 3);
        EXPECT_EQ(freq->current().elementCount(2), 0);
    }
    m_undo->goToPosition(1, true);
    EXPECT_EQ(values("freq", 2), Values{300});
}

TEST_F(UndoPosition, AStringEditUndoesToItsText)
{
    editText("instance-name", "Studio");
    editText("instance-name", "Live");
    // Undoing "Live" brings back the text of the first edit; one step further gives the
    // definition's default.
    m_undo->goToPosition(1, true);
    EXPECT_EQ(text("instance-name"), "Studio");
    m_undo->goToPosition(0, true);
    EXPECT_EQ(text("instance-name"), "Instance");
}

} // namespace
} // namespace zul
