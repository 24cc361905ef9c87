/*
 * Checks how the window closer asks root views whether they may close, gathers their answers by
 * queue and tells a target to perform the close once all agree. A test builds the views with
 * preset answers, makes a queue for the target, lists the windows in it and starts it; the views
 * then answer from inside the event, or the test sends the answer afterwards. Counters on the
 * views and the target show who was asked and whether the close took place. The closer and the
 * target must exist before the first queue is made, which SetUp sees to.
 */
#include "ViewsTestSupport.h"

#include "UI/Views/CWindowCloser.h"

namespace zul::views_test {
namespace {

// How a root view answers "pre-close-window": inside the event, later (the
// test answers for it), with a failing handler.
enum class Answer { kConfirm, kDeny, kLater, kFail };

class CAnsweringView : public CView {
public:
    CError* onPreCloseWindow(CAttrMap& attrs) override
    {
        // Counted before the answer is chosen, so a question that fails or stays open still shows
        // as asked.
        ++asked;
        const CString* closer = attrs.findOrInsert("window-closer")->readString();
        closerName = closer ? textOf(*closer) : "";
        if (answer == Answer::kFail)
            return ZUL_ERROR(fullName(), CString("cannot answer"));
        if (answer == Answer::kLater)
            return nullptr;
        CAttrMap reply;
        // The queue id goes back unchanged with the view's own full name, the two values by which
        // the closer matches an answer to its question.
        reply.findOrInsert(CString("queue-id"))->setInt(attrs.findOrInsert("queue-id")->intForm());
        reply.findOrInsert(CString("window"))->setFromCString(fullName());
        CObject* closerObject = findObject(*closer);
        // The answer reaches the closer while it is still inside its own question, so the closer
        // has to cope with its queue changing, or ending, during startQueue.
        return closerObject->runEvent(
            CString(answer == Answer::kConfirm ? "confirm-close-window" : "deny-close-window"), reply);
    }
    Answer answer = Answer::kConfirm;
    int asked = 0;
    std::string closerName;
};

class CCloseTarget : public CObject {
public:
    static void declareMembers(CClassInfo* info)
    {
        CObject::declareMembers(info);
        ZUL_MESSAGE_HANDLER(info, CCloseTarget, "perform-close-window", onPerformCloseWindow);
    }
    CError* onPerformCloseWindow()
    {
        ++performed;
        return nullptr;
    }
    int performed = 0;
};

class WindowCloserTest : public ViewsTest {
protected:
    void SetUp() override
    {
        ViewsTest::SetUp();
        static bool registered = false;
        if (!registered) {
            registered = true;
            static const CCreatorRecord creators[] = {
                {"test:answering-view", &createObjectOf<CAnsweringView>, &CView::registerMembers},
                ZUL_CREATOR("test:close-target", CCloseTarget),
                ZUL_CREATOR_TABLE_END,
            };
            ASSERT_EQ(CCreatorRegistry::registerTable(creators), nullptr);
        }
        // The closer sits under the shared data and the target under ui, each at the path that the
        // lookups below and queueOf use.
        ASSERT_EQ(buildUnder("ui.window-shared-data", node("ui:window-closer", "window-closer", {})), "");
        ASSERT_EQ(buildUnder("ui", node("test:close-target", "target", {})), "");
        m_closer = dynamic_cast<CWindowCloser*>(m_root->findObject(CString("ui.window-shared-data.window-closer")));
        m_target = dynamic_cast<CCloseTarget*>(m_root->findObject(CString("ui.target")));
        ASSERT_NE(m_closer, nullptr);
        ASSERT_NE(m_target, nullptr);
    }

    // Root views "w0", "w1", ... answering as given.
    void addWindows(const std::vector<Answer>& answers)
    {
        for (size_t i = 0; i < answers.size(); ++i) {
            const std::string name = "w" + std::to_string(i);
            ASSERT_EQ(
                build(CodeNode{"test:answering-view", name, {{"is-root-view", "1"}, {"window", "ui.window"}}, {}}), "");
            // The answer is set after the build, so the windows must be added before a queue that
            // asks them is started.
            window(int(i))->answer = answers[i];
        }
    }
    CAnsweringView* window(int i) const
    {
        return dynamic_cast<CAnsweringView*>(m_root->findObject(CString(("ui.w" + std::to_string(i)).c_str())));
    }
    // Makes and fills a queue without starting it; no window is asked until the test calls
    // startQueue.
    int32_t queueOf(const std::vector<const char*>& windows)
    {
        const int32_t id = m_closer->createQueue(CString("ui.target"));
        for (const char* name : windows)
            m_closer->addQueueWindow(id, CString(name));
        return id;
    }
    // A later answer of window i for the queue; the error text ("" for none).
    std::string answer(int32_t id, const char* window, bool confirm)
    {
        CAttrMap reply;
        reply.findOrInsert(CString("queue-id"))->setInt(id);
        reply.findOrInsert(CString("window"))->setFromCString(CString(window));
        std::vector<std::string> lines =
            linesOf(m_closer->runEvent(CString(confirm ? "confirm-close-window" : "deny-close-window"), reply));
        return lines.empty() ? "" : lines[0];
    }

    CWindowCloser* m_closer = nullptr;
    CCloseTarget* m_target = nullptr;
};

// Queue 1 is never started and so stays open, queue 2 is empty and closes in startQueue, and the
// next id is 3, since a finished id is not used again.
TEST_F(WindowCloserTest, QueueIdsCountFromOneAndAnEmptyQueueClosesAtOnce)
{
    EXPECT_EQ(queueOf({}), 1);
    const int32_t second = queueOf({});
    EXPECT_EQ(second, 2);
    EXPECT_EQ(linesOf(m_closer->startQueue(second)), std::vector<std::string>{});
    EXPECT_EQ(m_target->performed, 1);
    EXPECT_FALSE(m_closer->hasQueue(second));
    EXPECT_TRUE(m_closer->hasQueue(1));
    EXPECT_EQ(queueOf({}), 3);
}

// Each case: how the windows answer inside the event, then later answers
// (window, confirm), and how many closes each stage has performed.
struct LaterAnswer {
    const char* window;
    bool confirm;
    // The total since SetUp, not the closes this answer caused.
    int performedAfter;
    bool openAfter;
};

struct CloseCase {
    const char* name;
    std::vector<Answer> answers;
    std::vector<const char*> queued;
    int performedAtStart;
    bool openAtStart;
    std::vector<LaterAnswer> later;
};

TEST_F(WindowCloserTest, AnswersInsideTheEventAndLater)
{
    // Answers count in the order of the list: a denial ends the queue only when each window before
    // it has answered. So when w1 denies first, the queue stays open, and w0's answer, either way,
    // ends it with no close; if w1 confirms after all before w0 speaks, w0's confirmation closes
    // instead, and performed goes from 0 to 1.
    const std::vector<CloseCase> cases = {
        {"both confirm inside the event", {Answer::kConfirm, Answer::kConfirm}, {"ui.w0", "ui.w1"}, 1, false, {}},
        {"both later",
         {Answer::kLater, Answer::kLater},
         {"ui.w0", "ui.w1"},
         0,
         true,
         {{"ui.w0", true, 0, true}, {"ui.w1", true, 1, false}}},
        {"first denies at once, a later confirmation changes nothing",
         {Answer::kDeny, Answer::kConfirm},
         {"ui.w0", "ui.w1"},
         0,
         false,
         {{"ui.w1", true, 0, false}}},
        {"second denies first, then the first confirms: nothing closes and the queue ends",
         {Answer::kLater, Answer::kLater},
         {"ui.w0", "ui.w1"},
         0,
         true,
         {{"ui.w1", false, 0, true}, {"ui.w0", true, 0, false}, {"ui.w1", true, 0, false}}},
        {"second denies first, then the first denies",
         {Answer::kLater, Answer::kLater},
         {"ui.w0", "ui.w1"},
         0,
         true,
         {{"ui.w1", false, 0, true}, {"ui.w0", false, 0, false}}},
        {"a denial taken back before the others answered counts as a confirmation",
         {Answer::kLater, Answer::kLater},
         {"ui.w0", "ui.w1"},
         0,
         true,
         {{"ui.w1", false, 0, true}, {"ui.w1", true, 0, true}, {"ui.w0", true, 1, false}}},
        {"a window listed twice is asked once and completes the queue",
         {Answer::kConfirm},
         {"ui.w0", "ui.w0"},
         1,
         false,
         {}},
        {"a failing question ends the queue quietly",
         {Answer::kConfirm, Answer::kFail},
         {"ui.w0", "ui.w1"},
         0,
         false,
         {{"ui.w1", true, 0, false}}},
        {"answers of unknown windows change nothing",
         {Answer::kLater},
         {"ui.w0"},
         0,
         true,
         {{"ui.w9", true, 0, true}, {"", true, 0, true}}},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs counters at 0 and no views left from the one before, as the names w0 and
        // w1 come back.
        TearDown();
        SetUp();
        addWindows(c.answers);
        const int32_t id = queueOf(c.queued);
        EXPECT_EQ(linesOf(m_closer->startQueue(id)), std::vector<std::string>{});
        EXPECT_EQ(m_target->performed, c.performedAtStart);
        EXPECT_EQ(m_closer->hasQueue(id), c.openAtStart);
        for (const LaterAnswer& later : c.later) {
            SCOPED_TRACE(later.window);
            EXPECT_EQ(answer(id, later.window, later.confirm), "");
            EXPECT_EQ(m_target->performed, later.performedAfter);
            EXPECT_EQ(m_closer->hasQueue(id), later.openAfter);
        }
    }
}

TEST_F(WindowCloserTest, TheQuestionNamesTheQueueAndTheCloser)
{
    addWindows({Answer::kLater, Answer::kConfirm});
    // w1 is listed first and last but asked once; its confirmation counts for both places, so the
    // one answer of w0 completes the queue.
    const int32_t id = queueOf({"ui.w1", "ui.w0", "ui.w1"});
    EXPECT_EQ(linesOf(m_closer->startQueue(id)), std::vector<std::string>{});
    EXPECT_EQ(window(0)->asked, 1);
    EXPECT_EQ(window(1)->asked, 1);
    EXPECT_EQ(window(0)->closerName, "ui.window-shared-data.window-closer");
    EXPECT_EQ(answer(id, "ui.w0", true), "");
    EXPECT_EQ(m_target->performed, 1);
}

TEST_F(WindowCloserTest, AMissingWindowOrTargetIsReportedAndTheQueueStays)
{
    addWindows({Answer::kLater});
    // w0 is listed on both sides of the missing window and asked once; the error for ui.nothing
    // comes back from startQueue, with the queue left open.
    const int32_t id = queueOf({"ui.w0", "ui.nothing", "ui.w0"});
    std::vector<std::string> lines = linesOf(m_closer->startQueue(id));
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Unable to find object 'ui.nothing' ('ui.nothing')");
    EXPECT_TRUE(m_closer->hasQueue(id));
    EXPECT_EQ(window(0)->asked, 1);

    // A missing target goes unnoticed until the last confirmation, when the close is to be
    // performed: startQueue gives no error, the answer does.
    const int32_t orphan = m_closer->createQueue(CString("ui.gone"));
    m_closer->addQueueWindow(orphan, CString("ui.w0"));
    EXPECT_EQ(linesOf(m_closer->startQueue(orphan)), std::vector<std::string>{});
    EXPECT_EQ(answer(orphan, "ui.w0", true), "Unable to find object 'ui.gone' ('ui.gone')");
    EXPECT_TRUE(m_closer->hasQueue(orphan));
    EXPECT_EQ(m_target->performed, 0);
}

TEST_F(WindowCloserTest, DestroyingTheCloserWithOpenQueuesSendsNothing)
{
    addWindows({Answer::kLater});
    const int32_t id = queueOf({"ui.w0"});
    EXPECT_EQ(linesOf(m_closer->startQueue(id)), std::vector<std::string>{});
    // The queue still waits for w0 here; destroying the closer must neither ask again nor perform
    // the close.
    m_closer->destroyTree();
    EXPECT_EQ(m_target->performed, 0);
    EXPECT_EQ(window(0)->asked, 1);
}

} // namespace
} // namespace zul::views_test
