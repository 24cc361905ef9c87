/*
 * Checks what the undo object does with entries as they are added, using hand-made entries without
 * real parameters behind them. The local edit helper records a before and an after state from a
 * temporary storage into a new entry; a test then passes the entry to addEntry, which takes it
 * over, or deletes it itself. The outcome is read as text lines or by walking from the history
 * through an entry and a parameter name to the record of one group. No test here moves the
 * position.
 */
#include "Audio/Params/CAudioParamStorage.h"
#include "Audio/Params/CAudioParamUndo.h"
#include "Audio/Params/CAudioParamValueChange.h"
#include "RegistryTestSupport.h"

#include <string>
#include <vector>

namespace zul {
namespace {

using Lines = std::vector<std::string>;

// A float storage of element size 1, revision 1, with group 0 holding values.
void fill(CAudioParamStorage& storage, const std::vector<double>& values, int32_t group = 0)
{
    // The change replaces the whole group, so filling {3, 4} over {2} leaves exactly two elements.
    CAudioParamValueChange change;
    change.group = group;
    change.count = static_cast<int32_t>(values.size());
    change.replace = true;
    change.elementSize = 1;
    change.revision = 1;
    change.values = values.data();
    storage.applyChange(change);
}

// An entry that saw parameter name change group 0 from before to after.
CAudioParamUndoEntry* edit(const std::string& text, const std::vector<double>& before, const std::vector<double>& after,
                           bool mergeable = false, int32_t key = -1, const char* name = "p")
{
    // This storage is gone when the function returns, while the entry lives on, so the record
    // calls must copy the values out of it.
    CAudioParamStorage storage;
    storage.reset({1, 0, 1});
    fill(storage, before);
    CAudioParamUndoEntry* entry = new CAudioParamUndoEntry(CString(text.c_str()), mergeable, key);
    // The old values have to be recorded before the next fill overwrites them. With {0} and {1}
    // the record ends up holding old 0 and new 1.
    entry->recordOldValues(CString(name), 0, storage, false);
    fill(storage, after);
    entry->recordNewValues(CString(name), 0, storage, false);
    return entry;
}

// Counts are in elements, so the end pointer needs the element size as a factor. The braces hold
// two pointers, which cannot be elements of a double vector, so the range constructor is chosen.
std::vector<double> oldOf(const CAudioParamUndoValues& record)
{
    return {record.oldValues(), record.oldValues() + record.oldCount() * record.elementSize()};
}
std::vector<double> newOf(const CAudioParamUndoValues& record)
{
    return {record.newValues(), record.newValues() + record.newCount() * record.elementSize()};
}

class UndoHistory : public RegistryTest {
protected:
    // A null length leaves the attribute out altogether, which is how the default is tested.
    CCountingUndo* makeUndo(const char* maxLength)
    {
        std::vector<std::pair<std::string, std::string>> attrs;
        if (maxLength)
            attrs.push_back({"undo-count-max", maxLength});
        return build<CCountingUndo>({"test:param-undo", "undo", attrs, {}}, m_root);
    }

    Lines history(CAudioParamUndo& undo, int32_t* position = nullptr)
    {
        CStringList lines;
        int32_t at = undo.getHistory(lines);
        if (position)
            *position = at;
        Lines texts;
        for (const CString* line : lines)
            texts.push_back(textOf(*line));
        return texts;
    }
};

TEST_F(UndoHistory, TheLengthIsAtLeastFour)
{
    // Small, zero, negative and absent lengths all end at 4, while 4 and 32 are kept as given.
    struct Case {
        const char* attr;
        int32_t length;
    } cases[] = {{"2", 4}, {"0", 4}, {nullptr, 4}, {"-7", 4}, {"4", 4}, {"32", 32}};
    for (const Case& c : cases)
        EXPECT_EQ(makeUndo(c.attr)->maxLength(), c.length) << (c.attr ? c.attr : "absent");
    // Comes from the null case, the only one built without the attribute.
    EXPECT_TRUE(loggedPart("attr not found: undo-count-max (int)"));
}

TEST_F(UndoHistory, AFullHistoryDropsItsOldestEntry)
{
    CCountingUndo* undo = makeUndo("32");
    // One entry more than fits: adding e33 pushes out e1, so the first entry line is e2, and 32
    // entries plus the start line make 33 lines.
    for (int i = 1; i <= 33; ++i)
        undo->addEntry(edit("e" + std::to_string(i), {double(i - 1)}, {double(i)}));
    int32_t position = 0;
    Lines lines = history(*undo, &position);
    EXPECT_EQ(position, 32);
    ASSERT_EQ(lines.size(), 33u);
    EXPECT_EQ(lines[0], "Undo history start");
    EXPECT_EQ(lines[1], "e2");
    EXPECT_EQ(lines[32], "e33");
    // Each added entry counts once, including the one that pushed out e1.
    EXPECT_EQ(undo->changes, 33);
}

TEST_F(UndoHistory, AnEmptyHistoryHasOnlyItsStartLine)
{
    CCountingUndo* undo = makeUndo("32");
    int32_t position = -1;
    EXPECT_EQ(history(*undo, &position), Lines{"Undo history start"});
    EXPECT_EQ(position, 0);
}

TEST_F(UndoHistory, AnEntryThatRecordedNothingIsDroppedSilently)
{
    CCountingUndo* undo = makeUndo("32");
    undo->addEntry(new CAudioParamUndoEntry(CString("nothing"), false, -1));
    // The history stays null until an entry is kept, so a rejected first entry does not create
    // one.
    EXPECT_EQ(undo->history(), nullptr);
    EXPECT_EQ(undo->changes, 0);
}

TEST_F(UndoHistory, MergingNeedsTheSameKeyParametersGroupsAndCounts)
{
    // Each later entry is allocated in this table and given to an undo object of its own, so no
    // case affects another. It meets an entry with key 7 that changed "p" from 0 to 1. Two lines
    // mean that it merged, three that it stands alone.
    struct Case {
        const char* what;
        CAudioParamUndoEntry* later;
        size_t lines;
    } cases[] = {
        {"same gesture", edit("b", {1}, {2}, true, 7), 2},
        {"other key", edit("b", {1}, {2}, true, 8), 3},
        {"not mergeable", edit("b", {1}, {2}, false, 7), 3},
        {"other parameter", edit("b", {1}, {2}, true, 7, "q"), 3},
        {"other element count", edit("b", {1}, {2, 3}, true, 7), 3},
    };
    for (const Case& c : cases) {
        CCountingUndo* undo = makeUndo("32");
        undo->addEntry(edit("a", {0}, {1}, true, 7));
        undo->addEntry(c.later);
        EXPECT_EQ(history(*undo).size(), c.lines) << c.what;
    }
}

TEST_F(UndoHistory, AMergedEntryKeepsTheFirstOldAndTheLastNewValues)
{
    CCountingUndo* undo = makeUndo("32");
    // The merged entry also keeps the first text. Old 0 comes from the first step and new 5 from
    // the last; the values 1 and 2 in between are lost.
    undo->addEntry(edit("drag", {0}, {1}, true, 3));
    undo->addEntry(edit("drag more", {1}, {2}, true, 3));
    undo->addEntry(edit("drag on", {2}, {5}, true, 3));
    EXPECT_EQ(history(*undo), (Lines{"Undo history start", "drag"}));
    // Only the first entry counts as a history change; the two merges do not.
    EXPECT_EQ(undo->changes, 1);
    const CAudioParamUndoValues& record =
        *undo->history()->entries()[0]->params().find(CString("p"))->value.groups()[0];
    EXPECT_EQ(oldOf(record), std::vector<double>{0});
    EXPECT_EQ(newOf(record), std::vector<double>{5});
}

TEST_F(UndoHistory, RepeatedRecordingKeepsTheOldestOldAndLatestNewValues)
{
    CAudioParamStorage storage;
    storage.reset({1, 0, 1});
    fill(storage, {1});
    CAudioParamUndoEntry entry(CString("edit"), false, -1);
    entry.recordOldValues(CString("p"), 0, storage, false);
    fill(storage, {2});
    entry.recordNewValues(CString("p"), 0, storage, false);
    // Group 0 already has old values, so this call leaves the 1 in place instead of taking the
    // current 2.
    entry.recordOldValues(CString("p"), 0, storage, false);
    fill(storage, {3, 4});
    entry.recordNewValues(CString("p"), 0, storage, false);
    // New values alone do not create a record, so the parameter count below stays 1.
    entry.recordNewValues(CString("unrecorded"), 0, storage, false);
    // A reference into the entry, so the check at the end sees what the last recording did to this
    // same record.
    const CAudioParamUndoValues& record = *entry.params().find(CString("p"))->value.groups()[0];
    EXPECT_EQ(oldOf(record), std::vector<double>{1});
    EXPECT_EQ(newOf(record), (std::vector<double>{3, 4}));
    EXPECT_EQ(entry.params().count(), 1);

    // A redefinition since the old values were taken: the new values stay.
    storage.reset({1, 0, 2});
    fill(storage, {9});
    entry.recordNewValues(CString("p"), 0, storage, false);
    EXPECT_EQ(newOf(record), (std::vector<double>{3, 4}));
}

TEST_F(UndoHistory, StringValuesAreRecordedAsTheirOwnItems)
{
    CAudioParamStorage storage;
    // With data type 1 the values are ids of strings held in separate item data.
    storage.reset({1, 1, 1});
    CAudioParamData texts;
    // The id is kept as a double, like the values of a float parameter.
    double ids[] = {double(texts.addString(CString("old")))};
    CAudioParamValueChange change;
    change.count = 1;
    change.replace = true;
    change.elementSize = 1;
    change.dataType = 1;
    change.revision = 1;
    change.values = ids;
    change.items = &texts;
    storage.applyChange(change);

    CAudioParamUndoEntry entry(CString("rename"), false, -1);
    entry.recordOldValues(CString("name"), 0, storage, false);
    // The change still points at ids and texts, so replacing the id is enough to send it again
    // with the new text.
    ids[0] = texts.addString(CString("new"));
    storage.applyChange(change);
    entry.recordNewValues(CString("name"), 0, storage, false);
    // Emptied before the record is read, so the two texts can only come from the record's own
    // items.
    storage.clear();

    const CAudioParamUndoValues& record = *entry.params().find(CString("name"))->value.groups()[0];
    EXPECT_EQ(textOf(record.items().getString(static_cast<int32_t>(record.oldValues()[0]))), "old");
    EXPECT_EQ(textOf(record.items().getString(static_cast<int32_t>(record.newValues()[0]))), "new");
    EXPECT_EQ(record.items().count(), 2);
    EXPECT_TRUE(record.changesValues());
}

TEST_F(UndoHistory, UnchangedRecordsCanBeDropped)
{
    // Equal old and new values empty the entry; further down, one differing element is enough to
    // keep the record. Neither entry is given to a history, so the test deletes both.
    CAudioParamUndoEntry* entry = edit("reset", {1, 2}, {1, 2});
    entry->dropUnchangedRecords();
    EXPECT_TRUE(entry->isEmpty());
    delete entry;
    entry = edit("reset", {1, 2}, {1, 3});
    entry->dropUnchangedRecords();
    EXPECT_FALSE(entry->isEmpty());
    delete entry;
}

TEST_F(UndoHistory, ACopyOfAHistoryIsDeep)
{
    CCountingUndo* undo = makeUndo("32");
    undo->addEntry(edit("a", {0}, {1}));
    undo->addEntry(edit("b", {1}, {2}));
    CAudioParamUndoHistory* copy = undo->copyHistory();
    ASSERT_NE(copy, nullptr);
    // The replaced history is returned to the caller, who deletes it. Entries shared with the copy
    // would be gone for the checks below.
    delete undo->replaceHistory(nullptr);
    ASSERT_EQ(copy->entries().count(), 2);
    EXPECT_EQ(copy->position(), 2);
    EXPECT_EQ(textOf(copy->entries()[1]->text()), "b");
    EXPECT_EQ(newOf(*copy->entries()[1]->params().find(CString("p"))->value.groups()[0]), std::vector<double>{2});
    delete copy;
    // The history was replaced by null, so there is nothing left to copy.
    EXPECT_EQ(undo->copyHistory(), nullptr);
}

} // namespace
} // namespace zul
