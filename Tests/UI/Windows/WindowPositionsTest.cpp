// Stored window positions: the item's name and text, where a window reopens,
// when a move is written, and what happens without the ids the name needs.
#include "Core/CBridge.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Platform/CVisibleWindows.h"
#include "RendererTestSupport.h"
#include "Support/AppDataFolder.h"
#include "UI/CWindowClass.h"
#include "UI/Layout/CViewArea.h"
#include "UI/Layout/CViewAreaSolver.h"
#include "UI/Windows/CWindowPositionItem.h"

#ifndef _WIN32
#include "Platform/Posix/CStandInTimerDriver.h"
#endif

namespace zul::windows_test {
namespace {

// The enclosing window's id comes first, then the window's own. With the first argument false
// there is no enclosing window, and its id and separator are left out.
TEST(WindowPositionItem, NamesJoinTheIdsOfTheWindowAndItsEnclosingWindow)
{
    EXPECT_EQ(textOf(CWindowPositionItem::name(true, CString("plugin"), CString("routing"))), "winpos-plugin-routing");
    EXPECT_EQ(textOf(CWindowPositionItem::name(false, CString(), CString("main"))), "winpos-main");
}

TEST(WindowPositionItem, TheTextIsTheUnscaledOffsetRoundedHalfAway)
{
    struct Row {
        double dx, dy, scale;
        const char* text;
    };
    // Each offset is divided by the scale and then rounded: 30 / 1.25 = 24, and 301 / 1.5 = 200.67
    // becomes 201. Halves move away from zero on both sides, so 2.5 and -2.5 give 3 and -3. The
    // result for -0.4 has to be "0", without a minus sign.
    const Row rows[] = {
        {30, 40, 1.25, "24 32"},  {-20, 10, 1.0, "-20 10"}, {-31.25, 0, 1.25, "-25 0"},
        {2.5, -2.5, 1.0, "3 -3"}, {-0.4, 0.4, 1.0, "0 0"},  {301, 150, 1.5, "201 100"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(textOf(CWindowPositionItem::format(row.dx, row.dy, row.scale)), row.text)
            << row.dx << ", " << row.dy << " at " << row.scale;
}

TEST(WindowPositionItem, OnlyTwoPiecesAreAPositionAndAPieceThatIsNoNumberIsZero)
{
    struct Row {
        const char* text;
        bool parsed;
        int dx, dy;
    };
    // Runs of spaces count as one separator, and spaces at either end make no piece. Both "0x10"
    // and "#20" are read as hexadecimal, giving 16 and 32. Text such as "abc" still counts as a
    // piece, with the value 0, so it does not make the position invalid.
    const Row rows[] = {
        {"24 32", true, 24, 32}, {"-7 5", true, -7, 5},      {"  3   4 ", true, 3, 4},
        {"abc 20", true, 0, 20}, {"0x10 #20", true, 16, 32}, {"5", false, 0, 0},
        {"1 2 3", false, 0, 0},  {"", false, 0, 0},          {"   ", false, 0, 0},
    };
    for (const Row& row : rows) {
        // The start value of -99 appears in no row, so an expected 0 proves that parse() wrote it.
        // After a failed parse the two values are not checked.
        int dx = -99, dy = -99;
        EXPECT_EQ(CWindowPositionItem::parse(CString(row.text), dx, dy), row.parsed) << '"' << row.text << '"';
        if (row.parsed) {
            EXPECT_EQ(dx, row.dx) << row.text;
            EXPECT_EQ(dy, row.dy) << row.text;
        }
    }
}

#ifndef _WIN32

// Counts the writes of one application-data item.
class WriteCounter : public CBridge {
public:
    // The bridge is given the address of the item name, so the name is kept as a member that lives
    // as long as the counter does.
    WriteCounter(CApplicationData& store, const char* item) : m_item(item) { attach(&store, &m_item); }
    // Detaching happens here, while m_item and the override of onBridgeNotify still exist.
    ~WriteCounter() override { attach(nullptr, nullptr); }
    // A notification counts as one write whatever its record holds, so two writes of the same text
    // would count twice if both were announced.
    void onBridgeNotify(const CBridgeRecord*) override { ++writes; }
    int writes = 0;

private:
    CString m_item;
};

// The plug-in window ("plugin") in a host window at 100, 100, and a
// secondary window "routing" 200 x 100 aligned at 500, 400, that stores its
// position.
class WindowPositions : public RendererTest {
protected:
    // The base is the host's corner, where the plug-in window sits and from which stored offsets
    // are measured. The aligned position repeats the window-x and window-y texts in open(), so the
    // two have to be changed together.
    static constexpr double kBaseX = 100, kBaseY = 100, kAlignedX = 500, kAlignedY = 400;
    static constexpr uint32_t kStorePeriod = 400;

    void SetUp() override
    {
        RendererTest::SetUp();
        // A new folder for each SetUp keeps items written by one test or row from being found by
        // the next.
        m_appData = std::make_unique<test::AppDataFolder>("winpos-test-");
        m_host = CVisibleWindows::createWindow(CWindowClass::instance().uiWindowClassName().chars16(), u"host",
                                               CVisibleWindows::kStylePopup, {100, 100, 900, 700}, nullptr);
        m_root->setAttrPtr(CString("ParentWindow"), m_host, false);
    }
    void TearDown() override
    {
        RendererTest::TearDown();
        CWindowSystem::destroyWindow(m_host);
        // The folder goes last, after the windows and the host that may still use the stores.
        m_appData.reset();
    }
    // The id becomes the first half of the item name, as in "winpos-plugin-routing"; an empty one
    // is used to test the error.
    void buildMain(const char* id = "plugin")
    {
        ASSERT_EQ(
            build(windowNode(
                "main",
                {{"width", "600"}, {"height", "400"}, {"window-alignment", "bottom"}, {"window-position-id", id}},
                {{"is-main-window", "true"}}, {placed("opener", 40, 30, 100, 20, "3366CC", false)}, "test:fill-view")),
            "");
    }
    // Each window's layout keeps the scale it was made with.
    void setScale(const char* rootPath, double scale) { view(rootPath)->area->store().setUIScale(scale); }
    // The secondary window; the first error line.
    std::string open(Attrs extra = {}, const char* id = "routing")
    {
        Attrs attrs{{"is-root-view", "1"},
                    {"width", "200"},
                    {"height", "100"},
                    {"window-alignment", "bottom"},
                    {"constrain-y", "-1"},
                    {"window-x", "500"},
                    {"window-y", "400"},
                    {"is-popup-window", "0"},
                    {"is-window-position-stored", "1"},
                    {"is-window-position-stored-globally", "0"},
                    {"is-window-position-storing-enabled", "1"},
                    {"window-position-id", id}};
        // An extra attribute replaces the value of one already in the list. A name that is not in
        // the list is dropped without a message, so a new attribute has to be added above first.
        for (auto& [name, value] : extra)
            for (auto& attr : attrs)
                if (attr.first == name)
                    attr.second = value;
        // The view is always called "routing", whatever id is passed, so the path used by close()
        // and routing() stays the same.
        return build(node("ui:view", "routing", attrs, {rendererNode({{"is-main-window", "false"}}, false, true)}),
                     "ui.main.opener");
    }
    void close() { view("ui.main.opener.routing")->destroyTree(); }
    CWindowRenderer* routing() { return renderer("ui.main.opener.routing"); }
    WindowRect rectOf(CWindowRenderer* made)
    {
        WindowRect rect;
        EXPECT_TRUE(CVisibleWindows::windowRect(made->window(), rect));
        return rect;
    }
    void expectAt(double x, double y)
    {
        // Without a window there is no rectangle to compare, so the helper stops here. The calling
        // test goes on.
        ASSERT_TRUE(routing()->isWindowCreated());
        EXPECT_EQ(rectOf(routing()).left, x);
        EXPECT_EQ(rectOf(routing()).top, y);
    }
    // The two coordinates are set one after the other, and the window passes through the new x
    // with the old y. No tick can fall between them, because the tests advance the timer
    // themselves.
    void moveTo(double x, double y)
    {
        EXPECT_EQ(linesOf(routing()->setAttrDouble(CString("x"), x, true)), std::vector<std::string>{});
        EXPECT_EQ(linesOf(routing()->setAttrDouble(CString("y"), y, true)), std::vector<std::string>{});
    }
    static std::string stored(const char* item, bool global = false)
    {
        CApplicationData& store = global ? static_cast<CApplicationData&>(CGlobalData::instance())
                                         : static_cast<CApplicationData&>(CLocalData::instance());
        return textOf(store.readStringItem(CString(item), CString("<none>")));
    }
    static void store(const char* item, const char* text)
    {
        // This writes to the local store. It has to happen before the window is opened, since the
        // stored position is looked up at that point.
        ASSERT_TRUE(CLocalData::instance().writeStringItem(CString(item), CString(text), nullptr));
    }

    std::unique_ptr<test::AppDataFolder> m_appData;
    WindowHandle m_host = nullptr;
};

// Moved 30 right and 40 down from the plug-in window's corner at scale
// 1.25, reopened at 1.0.
TEST_F(WindowPositions, AMoveIsStoredUnscaledAndReopensAtTheNewScale)
{
    buildMain();
    ASSERT_EQ(open(), "");
    // The scale is changed on the open window, so it applies to the move that follows: 30 / 1.25 =
    // 24 and 40 / 1.25 = 32 are stored.
    setScale("ui.main.opener.routing", 1.25);
    expectAt(kAlignedX, kAlignedY);
    moveTo(kBaseX + 30, kBaseY + 40);
    CStandInTimerDriver::advance(kStorePeriod);
    EXPECT_EQ(stored("winpos-plugin-routing"), "24 32");
    close();
    // The new window has a new layout at scale 1.0, so the stored 24 and 32 are used as they are
    // and the window lands at 124, 132.
    ASSERT_EQ(open(), "");
    expectAt(kBaseX + 24, kBaseY + 32);
    EXPECT_EQ(routing()->x(), kBaseX + 24);
    EXPECT_EQ(routing()->getAttrDouble(CString("actual-y"), 0), kBaseY + 32);
}

TEST_F(WindowPositions, AWindowLeftOfItsEnclosingWindowStoresANegativeOffset)
{
    buildMain();
    ASSERT_EQ(open(), "");
    moveTo(kBaseX - 20, kBaseY + 10);
    CStandInTimerDriver::advance(kStorePeriod);
    EXPECT_EQ(stored("winpos-plugin-routing"), "-20 10");
}

TEST_F(WindowPositions, OnlyATextOfTwoPiecesReplacesTheAlignedPosition)
{
    struct Row {
        const char* text; // null: no item
        double x, y;
    };
    // "abc 20" has two pieces and is used as 0, 20, so the window opens at the base x and not at
    // the aligned one. Texts with one, three or no pieces are ignored as a whole.
    const Row rows[] = {
        {"24 32", kBaseX + 24, kBaseY + 32}, {"-20 10", kBaseX - 20, kBaseY + 10}, {"abc 20", kBaseX, kBaseY + 20},
        {"5", kAlignedX, kAlignedY},         {"1 2 3", kAlignedX, kAlignedY},      {"", kAlignedX, kAlignedY},
        {nullptr, kAlignedX, kAlignedY},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text ? row.text : "no item");
        TearDown();
        SetUp();
        // A null row writes nothing, which differs from the row with an empty text. The write
        // comes after SetUp, which has just made a new folder.
        if (row.text)
            store("winpos-plugin-routing", row.text);
        buildMain();
        ASSERT_EQ(open(), "");
        expectAt(row.x, row.y);
        EXPECT_EQ(loggedCount("position ID"), 0);
    }
}

TEST_F(WindowPositions, TheUsersSwitchGatesRestoringButNotStoring)
{
    store("winpos-plugin-routing", "24 32");
    buildMain();
    // With the switch off the stored "24 32" is not used for opening, yet the later move still
    // replaces it with "5 6".
    ASSERT_EQ(open({{"is-window-position-storing-enabled", "0"}}), "");
    expectAt(kAlignedX, kAlignedY);
    moveTo(kBaseX + 5, kBaseY + 6);
    CStandInTimerDriver::advance(kStorePeriod);
    EXPECT_EQ(stored("winpos-plugin-routing"), "5 6");
}

// The setting is the user's, kept for all of the maker's plug-ins; every
// window binds its switch to it, and it is on until the user turns it off.
TEST_F(WindowPositions, TheUsersSettingIsKeptInTheGlobalStore)
{
    struct Row {
        const char* setting; // null: never set
        double x, y;
    };
    const Row rows[] = {
        {nullptr, kBaseX + 24, kBaseY + 32}, {"false", kAlignedX, kAlignedY}, {"true", kBaseX + 24, kBaseY + 32}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.setting ? row.setting : "never set");
        TearDown();
        SetUp();
        store("winpos-plugin-routing", "24 32");
        // The setting is written before the shared attribute is built, so the attribute finds it
        // there. In the row without a setting, its default of "true" applies and the position is
        // restored.
        const CString settingItem("winpos-store");
        if (row.setting) {
            ASSERT_TRUE(CGlobalData::instance().writeStringItem(settingItem, CString(row.setting), nullptr));
        }
        const CodeNode setting = node("core:shared-attribute", "winpos-store",
                                      {{"is-global", "true"}, {"attribute", "winpos-store"}, {"def-value", "true"}});
        ASSERT_EQ(build(node("core:object", "global-data", {}, {setting})), "");
        buildMain();
        // The switch is bound to the shared attribute instead of being given a fixed value, so the
        // window follows the stored setting.
        ASSERT_EQ(open({{"is-window-position-storing-enabled", "{*/ui.global-data.winpos-store winpos-store}"}}), "");
        expectAt(row.x, row.y);
    }
}

TEST_F(WindowPositions, MovesWithinOnePeriodGiveOneWriteAtTheNextTick)
{
    buildMain();
    ASSERT_EQ(open(), "");
    // This tick lets anything still pending from the opening be written before the counter is
    // attached.
    CStandInTimerDriver::advance(kStorePeriod);
    WriteCounter counter(CLocalData::instance(), "winpos-plugin-routing");
    moveTo(kBaseX + 1, kBaseY + 1);
    moveTo(kBaseX + 2, kBaseY + 3);
    EXPECT_EQ(counter.writes, 0) << "nothing is written before the tick";
    CStandInTimerDriver::advance(kStorePeriod);
    EXPECT_EQ(counter.writes, 1);
    // The item holds the last position, 2 and 3; the earlier move to 1, 1 was never written.
    EXPECT_EQ(stored("winpos-plugin-routing"), "2 3");
    CStandInTimerDriver::advance(3 * kStorePeriod);
    EXPECT_EQ(counter.writes, 1) << "no move, no write";
}

TEST_F(WindowPositions, AGloballyStoredPositionLivesInTheGlobalStore)
{
    buildMain();
    ASSERT_EQ(open({{"is-window-position-stored-globally", "1"}}), "");
    moveTo(kBaseX + 7, kBaseY + 8);
    CStandInTimerDriver::advance(kStorePeriod);
    EXPECT_EQ(stored("winpos-plugin-routing", true), "7 8");
    // The same item name must stay missing from the local store, which shows that the position was
    // not written to both.
    EXPECT_EQ(stored("winpos-plugin-routing"), "<none>");
}

// The layout has not given the window a size yet, so there is no window:
// what x and y hold is no place the user left it at.
TEST_F(WindowPositions, AWindowNotMadeYetLeavesTheStoredPositionAlone)
{
    store("winpos-plugin-routing", "24 32");
    buildMain();
    // A width of 0 keeps the window from being created, though the view and its renderer exist and
    // accept new x and y values.
    ASSERT_EQ(open({{"width", "0"}}), "");
    ASSERT_FALSE(routing()->isWindowCreated());
    moveTo(kBaseX + 1, kBaseY + 1);
    CStandInTimerDriver::advance(kStorePeriod);
    EXPECT_EQ(stored("winpos-plugin-routing"), "24 32");
}

// A missing id opens the window where it is aligned, says why once, and
// names no item: "winpos-plugin-" would be shared by every window without an
// id.
TEST_F(WindowPositions, AnEmptyIdOpensTheWindowAlignedAndStoresNothing)
{
    struct Row {
        const char* enclosingId;
        const char* ownId;
        const char* error;
        const char* wrongItem;
    };
    // The last column is the name that would result from joining the ids without checking them: an
    // empty own id leaves a trailing dash, an empty enclosing id a double one.
    const Row rows[] = {
        {"plugin", "", "Window position ID is empty.", "winpos-plugin-"},
        {"", "routing", "Parent window position ID is empty.", "winpos--routing"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.error);
        TearDown();
        SetUp();
        // The item is planted under the wrong name so that either mistake shows: reading it would
        // open the window at 124, 132, and writing it would replace the "24 32" checked below.
        store(row.wrongItem, "24 32");
        buildMain(row.enclosingId);
        ASSERT_EQ(open({}, row.ownId), "");
        expectAt(kAlignedX, kAlignedY);
        // Opening logs the error once, when the stored position is looked for.
        EXPECT_EQ(loggedCount(row.error), 1);
        moveTo(kBaseX + 1, kBaseY + 1);
        CStandInTimerDriver::advance(kStorePeriod);
        // A second move and tick must add no further line, so the count stays at one for opening
        // and one for storing.
        moveTo(kBaseX + 2, kBaseY + 2);
        CStandInTimerDriver::advance(kStorePeriod);
        EXPECT_EQ(stored(row.wrongItem), "24 32");
        EXPECT_EQ(loggedCount(row.error), 2) << "storing says it once more, and only once";
    }
}

// A stand-alone main window has no window around it: its offset is from the
// screen's origin.
TEST_F(WindowPositions, AWindowWithoutAnEnclosingWindowKeepsItsScreenPosition)
{
    // SetUp has handed the host to the tree, and it has to be taken back before the build for the
    // main window to stand alone.
    m_root->setAttrPtr(CString("ParentWindow"), nullptr, false);
    // The description is kept because the window is built from it twice. With no enclosing window,
    // the item name is "winpos-" and the window's own id.
    const CodeNode description = node("ui:view", "main",
                                      {{"is-root-view", "1"},
                                       {"width", "600"},
                                       {"height", "400"},
                                       {"window-alignment", "bottom"},
                                       {"window-position-id", "editor"},
                                       {"is-window-position-stored", "1"},
                                       {"is-window-position-stored-globally", "0"},
                                       {"is-window-position-storing-enabled", "1"}},
                                      {rendererNode({{"is-main-window", "true"}}, false, true)});
    ASSERT_EQ(build(description), "");
    CWindowRenderer* main = renderer("ui.main");
    EXPECT_EQ(rectOf(main).left, (1920 - 600) / 2) << "centred on the desktop";
    EXPECT_EQ(linesOf(main->setAttrDouble(CString("x"), 75, true)), std::vector<std::string>{});
    EXPECT_EQ(linesOf(main->setAttrDouble(CString("y"), 60, true)), std::vector<std::string>{});
    CStandInTimerDriver::advance(kStorePeriod);
    // The offset is measured from 0, 0 at scale 1.0, so the text equals the screen position.
    EXPECT_EQ(stored("winpos-editor"), "75 60");
    view("ui.main")->destroyTree();
    ASSERT_EQ(build(description), "");
    // The stored 75, 60 now replaces the centred position, which was 660 for the left edge at the
    // first opening.
    EXPECT_EQ(rectOf(renderer("ui.main")).left, 75);
    EXPECT_EQ(rectOf(renderer("ui.main")).top, 60);
}

#endif

} // namespace
} // namespace zul::windows_test
