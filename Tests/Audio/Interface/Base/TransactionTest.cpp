/*
 * Follows edits from the opening of a transaction to its end, and checks the three things they
 * touch: the host's begin and end calls, the undo history and the parameter values. A transaction
 * is begun under an id, setValues writes name that id, and a commit, a cancel, a reopening or the
 * base's deinit ends it. The fake instance records the host calls and the connector records the
 * history messages; both records are emptied when read, so each check covers only what happened
 * since the last one.
 */
#include "InterfaceTestSupport.h"

namespace zul {
namespace {

// A client that follows gain and freq and edits them in transactions.
class TransactionTest : public InterfaceTest {
public:
    // Listener and transaction ids may share a number: kGain and kFirst are both 0x10001, and the
    // message field they stand in tells them apart.
    static constexpr uint32_t kGain = makeObjectId(kClient, 1);
    static constexpr uint32_t kFreq = makeObjectId(kClient, 2);
    static constexpr uint32_t kFirst = makeObjectId(kClient, 1);
    static constexpr uint32_t kSecond = makeObjectId(kClient, 2);

    void SetUp() override
    {
        InterfaceTest::SetUp();
        buildAttached();
        for (auto [name, id] : {std::pair{"plugin.modMain.gain", kGain}, std::pair{"plugin.modMain.freq", kFreq}})
            ASSERT_EQ(dispatch(CAudioInterfaceMessage(kMsgAddParamListener).setText(0, CString(name)).setInt(1, id)),
                      "");
        // Drops the definitions and values that the two new listeners were sent.
        sent();
    }

    // By default the gesture is not mergeable and its key is -1; two gestures fold into one entry
    // when both are mergeable and share a key.
    std::string begin(uint32_t id, const char* text, bool mergeable = false, int32_t key = -1)
    {
        CAudioInterfaceMessage message(kMsgBeginTransaction);
        message.setInt(0, id).setText(1, CString(text)).setBool(2, mergeable).setInt(3, key);
        return dispatch(message);
    }
    std::string commit(uint32_t id, const char* text = "")
    {
        return dispatch(CAudioInterfaceMessage(kMsgCommitTransaction).setInt(0, id).setText(1, CString(text)));
    }
    std::string cancel(uint32_t id) { return dispatch(CAudioInterfaceMessage(kMsgCancelTransaction).setInt(0, id)); }
    // Messages 30 sent since the last look.
    int historyBroadcasts()
    {
        // This takes the whole record, so messages of other types are discarded along with the
        // counted ones.
        int count = 0;
        for (const CRecordingConnector::Sent& message : sent())
            if (message.type() == kMsgUndoHistory) {
                EXPECT_EQ(message.client, kAllClients);
                ++count;
            }
        return count;
    }

    using Calls = std::vector<std::string>;
};

// Each case runs the same gesture and differs only in how it ends; entered tells whether that
// ending leaves a history entry.
TEST_F(TransactionTest, HostEditsBeginAtTheFirstTouchAndEndOnceWhateverEndsTheGesture)
{
    struct Case {
        const char* name;
        std::function<void(TransactionTest&)> end;
        bool entered;
    };
    const Case cases[] = {
        {"commit", [](TransactionTest& t) { EXPECT_EQ(t.commit(kFirst), ""); }, true},
        {"cancel", [](TransactionTest& t) { EXPECT_EQ(t.cancel(kFirst), ""); }, false},
        // A reopened id abandons the gesture; its edits end with it.
        {"reopened id", [](TransactionTest& t) { EXPECT_EQ(t.begin(kFirst, "Again"), ""); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = historyLines().size();
        ASSERT_EQ(begin(kFirst, "Freq"), "");
        ASSERT_EQ(setValues(kFreq, kFirst, "freq", 1, 0, {300}), "");
        ASSERT_EQ(setValues(kFreq, kFirst, "freq", 1, 0, {310}), "");
        // Two writes to group 1, element 0 give a single begin, because the element was already
        // touched by the first.
        EXPECT_EQ(m_instance.takeCalls(), (Calls{"begin plugin.modMain.freq 1 0"}));
        c.end(*this);
        EXPECT_EQ(m_instance.takeCalls(), (Calls{"end plugin.modMain.freq 1 0"}));
        EXPECT_EQ(historyLines().size(), before + (c.entered ? 1 : 0));
        // Only the entry depends on the ending: a cancel doesn't take the value back, so it is 310
        // in each case.
        EXPECT_EQ(values("freq", 1), Values{310});
        // Closes the transaction that the reopened id left behind. In the other cases the id is no
        // longer open, and cancelling it is still no error.
        ASSERT_EQ(cancel(kFirst), "");
        m_instance.takeCalls();
    }
}

TEST_F(TransactionTest, ACommitEndsTheEditsOfEveryElementInKeyOrderAndMakesOneEntry)
{
    ASSERT_EQ(begin(kFirst, "Drag"), "");
    ASSERT_EQ(setValues(kGain, kFirst, "gain", 0, 0, {2}), "");
    ASSERT_EQ(setValues(kFreq, kFirst, "freq", 0, 0, {110}), "");
    ASSERT_EQ(setValues(kFreq, kFirst, "freq", 1, 0, {210}), "");
    m_instance.takeCalls();
    sent();
    ASSERT_EQ(commit(kFirst), "");
    // Gain was written first, yet both groups of freq end before it: the order follows the keys,
    // not the writes.
    EXPECT_EQ(m_instance.takeCalls(),
              (Calls{"end plugin.modMain.freq 0 0", "end plugin.modMain.freq 1 0", "end plugin.modMain.gain 0 0"}));
    EXPECT_EQ(historyBroadcasts(), 1);
    EXPECT_EQ(historyLines(), (std::vector<std::string>{"Undo history start", "Drag"}));
    EXPECT_EQ(m_base->transactionCount(), 0);
}

TEST_F(TransactionTest, CommitRulesForTextsEmptyGesturesAndMerges)
{
    // Nothing written: no entry, no broadcast.
    ASSERT_EQ(begin(kFirst, "Idle"), "");
    ASSERT_EQ(commit(kFirst, "Other"), "");
    EXPECT_EQ(historyBroadcasts(), 0);
    // The one line is "Undo history start", which is there before the first commit.
    EXPECT_EQ(historyLines().size(), 1u);

    // An empty final text keeps the first one; a given one replaces it.
    ASSERT_EQ(begin(kFirst, "Kept"), "");
    ASSERT_EQ(setValues(kGain, kFirst, "gain", 0, 0, {3}), "");
    ASSERT_EQ(commit(kFirst), "");
    ASSERT_EQ(begin(kSecond, "Replaced"), "");
    ASSERT_EQ(setValues(kGain, kSecond, "gain", 0, 0, {4}), "");
    ASSERT_EQ(commit(kSecond, "Final"), "");
    EXPECT_EQ(historyLines(), (std::vector<std::string>{"Undo history start", "Kept", "Final"}));
    EXPECT_EQ(historyBroadcasts(), 2);

    // Two mergeable gestures of one key fold into one entry; the second sends
    // no history.
    for (uint32_t id : {kFirst, kSecond}) {
        ASSERT_EQ(begin(id, "Knob", true, 7), "");
        // The low byte of the id is 1, then 2, so the values written are 5 and then 6.
        ASSERT_EQ(setValues(kGain, id, "gain", 0, 0, {double(id & 0xFF) + 4}), "");
        ASSERT_EQ(commit(id), "");
    }
    EXPECT_EQ(historyBroadcasts(), 1);
    // The start line, "Kept", "Final" and one shared "Knob" make 4, and gain keeps the later
    // value.
    EXPECT_EQ(historyLines().size(), 4u);
    EXPECT_EQ(values("gain"), Values{6});
}

TEST_F(TransactionTest, AWriteNamingNoOpenTransactionOrAnotherClientsWritesWithoutEditOrEntry)
{
    // Another client's open transaction is not this client's to write into.
    const uint32_t theirs = makeObjectId(kClient + 1, 1);
    CAudioInterfaceMessage open(kMsgBeginTransaction);
    ASSERT_EQ(dispatch(open.setInt(0, theirs).setText(1, CString("Theirs")), kClient + 1), "");
    // The ids are one that was never opened, 0 for none, and one owned by client 2. Their low
    // digits 9, 0 and 1 give each pass a different value, so each write is seen to arrive.
    for (uint32_t transaction : {makeObjectId(kClient, 9), 0u, theirs}) {
        ASSERT_EQ(setValues(kGain, transaction, "gain", 0, 0, {double(transaction & 0xF)}), "");
        EXPECT_EQ(values("gain"), Values{double(transaction & 0xF)});
    }
    EXPECT_TRUE(m_instance.takeCalls().empty());
    // The other client's transaction took up none of the writes, so its commit adds no entry.
    ASSERT_EQ(dispatch(CAudioInterfaceMessage(kMsgCommitTransaction).setInt(0, theirs), kClient + 1), "");
    EXPECT_EQ(historyLines().size(), 1u);
}

TEST_F(TransactionTest, TakingTheBaseDownEndsTheEditsOfOpenTransactions)
{
    ASSERT_EQ(begin(kFirst, "Open"), "");
    ASSERT_EQ(setValues(kGain, kFirst, "gain", 0, 0, {2}), "");
    m_instance.takeCalls();
    m_base->deinit();
    EXPECT_EQ(m_instance.takeCalls(), (Calls{"end plugin.modMain.gain 0 0"}));
    EXPECT_EQ(m_base->transactionCount(), 0);
    // The connector still answers after deinit, but with an error, as it has no base to pass the
    // message to.
    EXPECT_EQ(begin(kSecond, "Late"), "No base object defined.");
}

TEST_F(TransactionTest, UndoPositionsMoveValuesAndTellEveryClient)
{
    // Builds a history of three positions: 0 is the start, 1 has gain at 2 and 2 has gain at 3.
    for (double value : {2.0, 3.0}) {
        ASSERT_EQ(begin(kFirst, "Step"), "");
        ASSERT_EQ(setValues(kGain, kFirst, "gain", 0, 0, {value}), "");
        ASSERT_EQ(commit(kFirst), "");
    }
    sent();
    ASSERT_EQ(dispatch(CAudioInterfaceMessage(kMsgGoToUndoPosition).setInt(0, 1)), "");
    EXPECT_EQ(values("gain"), Values{2});
    EXPECT_EQ(historyBroadcasts(), 1);
    // Position 5 lies past the last one, 2. It is ignored without an error or a broadcast.
    ASSERT_EQ(dispatch(CAudioInterfaceMessage(kMsgGoToUndoPosition).setInt(0, 5)), "");
    EXPECT_EQ(historyBroadcasts(), 0);

    ASSERT_EQ(dispatch(CAudioInterfaceMessage(kMsgRequestUndoHistory).setInt(0, kClient)), "");
    const std::vector<CRecordingConnector::Sent> answer = sent();
    ASSERT_EQ(answer.size(), 1u);
    // A requested history goes to the client that asked, unlike the broadcast after a change.
    EXPECT_EQ(answer[0].client, kClient);
    ReadMessage history(answer[0].bytes);
    EXPECT_EQ(history->i32(0), 1);
    // The position went back to 1, but the undone second step stays in the list: the start and two
    // entries.
    EXPECT_EQ(history->list(1).count(), 3);
}

} // namespace
} // namespace zul
