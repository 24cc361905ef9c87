/*
 * Checks attributes tied to an item of the local or global store, and the doubler that copies one
 * value to several objects. A shared attribute takes the stored value, or its default, when it is
 * initialised. storeValue() writes the item, and the holders change later, when a message reaches
 * the event bridge of their tree, so these tests run the message loop before they look. The
 * doubler works at once, within the call that sets its value. Both fixtures rely on process-wide
 * tags, stores, shared root and journal, which SetUp() prepares.
 */
#include "Core/Application/AppTestSupport.h"

#include "Core/CAttrDoubler.h"
#include "Core/CCompiledTreeBuilder.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "Core/CNotifyServer.h"
#include "Core/CSharedAttribute.h"
#include "Core/CStdEventBridge.h"
#include "Platform/CSystemClock.h"
#include "Platform/CWindowSystem.h"
#include "UI/CWindowClass.h"

namespace zul::app_test {
namespace {

// Tags of the tests, entered once per registry (the start-up tests empty it).
void registerTags()
{
    static const CCreatorRecord table[] = {
        ZUL_CREATOR("core:shared-attribute", CSharedAttribute),
        ZUL_CREATOR("core:attr-doubler", CAttrDoubler),
        ZUL_CREATOR("ui:ui-event-bridge", CStdEventBridge),
        ZUL_CREATOR("core:object", CObject),
        ZUL_CREATOR("test:level", CLevelHolder),
    };
    for (const CCreatorRecord& record : table) {
        // Registering a tag twice is an error, so each one is looked up first. Checking tag by
        // tag, instead of remembering that this ran, also works after the start-up tests have
        // emptied the registry.
        if (!CCreatorRegistry::find(CString(record.tag))) {
            ASSERT_EQ(takeText(CObject::registerCreator(CString(record.tag), record.create, record.declareMembers)),
                      "");
        }
    }
    static bool classes = false;
    if (!classes) {
        // Emptying the creator registry does not undo this, so once per process is enough. The
        // flag is set before the call, so a failure is reported by one test and not repeated by
        // each later one.
        classes = true;
        ASSERT_EQ(takeText(CWindowClass::instance().init(CString("Test Application "))), "");
    }
}

// Runs the message loop until done() holds, or gives up after the time limit and returns false.
// Messages are handled before the first check, so updates already queued count without any
// waiting.
bool pumpUntil(const std::function<bool()>& done, uint32_t milliseconds = 3000)
{
    const uint32_t start = CSystemClock::tickCount();
    for (;;) {
        CWindowSystem::pumpMessages();
        if (done())
            return true;
        // With 32-bit ticks the unsigned difference stays right when the counter wraps: from
        // 0xFFFFFFF0 to 0x10 it is 0x20, that is 32.
        if (CSystemClock::tickCount() - start > milliseconds)
            return false;
        // The wait is bounded so that the time limit is still noticed when no message arrives.
        CWindowSystem::waitForMessages(20);
    }
}

// Roots of editors with an event bridge "ui" each, and the stores pointed at
// a temporary folder.
class SharedAttributeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerTags();
        // Trees built while a shared tree exists stay writable, as in the
        // library after its start-up.
        if (!CObject::sharedRoot()) {
            // TearDown() leaves this root in place, so later tests reuse it until a start-up test
            // destroys it.
            CObject* shared = new CObject;
            shared->makeRoot();
            CObject::setSharedRoot(shared);
        }
        // Both stores get the same temporary folder, yet a local and a global item of the same
        // name stay apart.
        CLocalData::instance().setRoots(cpath(temp / "user"), CString());
        CGlobalData::instance().setRoots(cpath(temp / "user"), CString());
        CLevelHolder::journal().clear();
    }
    void TearDown() override
    {
        // The trees go first; the pumping afterwards handles messages still queued, so that none
        // is left for the next test.
        for (CObject* root : roots)
            root->destroyTree();
        CWindowSystem::pumpMessages();
    }

    // A root with its own notify server; with an event bridge "ui" below it
    // when asked for, whose object is returned.
    CObject* newTree(bool withEventBridge = true)
    {
        CObject* root = new CObject;
        root->makeRoot();
        root->setNotifyServer(new CNotifyServer);
        // Entered before the child is added, so that TearDown() destroys the root even if adding
        // fails. Callers own nothing; the returned object goes with its root.
        roots.push_back(root);
        if (!withEventBridge)
            return root;
        CObject* ui = nullptr;
        // A fatal assertion needs a function returning void, so a failure is just reported here
        // and ui stays null.
        EXPECT_EQ(takeText(root->addChild(ui, CString("ui:ui-event-bridge"), CString("ui"), false)), "");
        return ui;
    }
    // Builds the described children below parent; returns the build's error.
    static std::string build(CObject* parent, const std::vector<std::string>& children)
    {
        // The first line describes the attributes of the root, here parent, and stays empty; the
        // children follow it.
        std::vector<std::string> lines{""};
        lines.insert(lines.end(), children.begin(), children.end());
        const Bytes tree = compiledTree(lines);
        return takeText(CCompiledTreeBuilder::buildFromMemory(*parent, tree.data(), static_cast<int64_t>(tree.size()),
                                                              false, false, CString("test tree")));
    }
    static std::string value(CObject* parent, const char* child, const char* attr = "value")
    {
        CObject* object = parent->findChild(CString(child));
        return object ? text(object->getAttrStringCopy(CString(attr))) : "<none>";
    }
    static CSharedAttribute* shared(CObject* parent, const char* child)
    {
        // Null when the child is missing or of another type. The tests use the result unchecked,
        // so they call this after a build that succeeded.
        return dynamic_cast<CSharedAttribute*>(parent->findChild(CString(child)));
    }

    TempFolder temp;
    std::vector<CObject*> roots;
};

TEST_F(SharedAttributeTest, AStoredValueReachesEveryHolderOfTheItem)
{
    CObject* first = newTree();
    CObject* second = newTree();
    // Three holders use the name "volume": a and b in two trees share the local item, while g
    // belongs to the global store.
    const std::string local = "core:shared-attribute a attribute=value data-name=volume def-value=5";
    ASSERT_EQ(
        build(first, {local, "core:shared-attribute g attribute=value data-name=volume def-value=5 is-global=true"}),
        "");
    ASSERT_EQ(build(second, {"core:shared-attribute b attribute=value data-name=volume def-value=5"}), "");
    EXPECT_EQ(value(first, "a"), "5");

    shared(first, "a")->storeValue(CString("7"));
    // The writer's own attribute changes with the others, when "update" arrives.
    EXPECT_EQ(value(first, "a"), "5");
    ASSERT_TRUE(pumpUntil([&] { return value(first, "a") == "7" && value(second, "b") == "7"; }));
    EXPECT_EQ(value(first, "g"), "5") << "the global store's item is another one";
    EXPECT_EQ(text(CLocalData::instance().readStringItem(CString("volume"), CString())), "7");

    // The next run of the host reads it from the file.
    CLocalData::instance().setRoots(cpath(temp / "user"), CString());
    // The default is 5 again, so a 7 can come from nothing but the store.
    ASSERT_EQ(build(second, {"core:shared-attribute later attribute=value data-name=volume def-value=5"}), "");
    EXPECT_EQ(value(second, "later"), "7");
}

TEST_F(SharedAttributeTest, ValueRulesOfTheItem)
{
    CObject* ui = newTree();
    // The first object has no data-name and uses its own name as the item's name; the second one
    // names that item explicitly. Both therefore share "brightness", but while nothing is stored
    // each shows its own default, "high" and "low".
    ASSERT_EQ(build(ui, {"core:shared-attribute brightness attribute=level def-value=high",
                         "core:shared-attribute copy attribute=level data-name=brightness def-value=low"}),
              "");
    EXPECT_EQ(value(ui, "brightness", "level"), "high");
    EXPECT_EQ(value(ui, "copy", "level"), "low");
    // An empty text is a value of its own, not the absence of one.
    shared(ui, "copy")->storeValue(CString());
    ASSERT_TRUE(pumpUntil([&] { return value(ui, "brightness", "level").empty(); }));
    EXPECT_EQ(value(ui, "copy", "level"), "");
    EXPECT_TRUE(fs::exists(temp / "user" / "Kestrun/Audio Plug-Ins/TavelEQ/brightness"));
}

TEST_F(SharedAttributeTest, WithoutAnEventBridgeTheValueIsTakenAtInitOnly)
{
    CObject* plain = newTree(false);
    CObject* ui = newTree();
    ASSERT_EQ(build(plain, {"core:shared-attribute quiet attribute=value data-name=mode def-value=a"}), "");
    ASSERT_EQ(build(ui, {"core:shared-attribute loud attribute=value data-name=mode def-value=a"}), "");
    shared(ui, "loud")->storeValue(CString("b"));
    // Waiting for "loud" first gives the check below its meaning: the change has been delivered by
    // then, and "quiet" has still not followed it.
    ASSERT_TRUE(pumpUntil([&] { return value(ui, "loud") == "b"; }));
    EXPECT_EQ(value(plain, "quiet"), "a");
}

TEST_F(SharedAttributeTest, AFailedWriteChangesNoHolderButLaterOnesReadTheCache)
{
    // A folder with something in it occupies the path of the item's file, so writing the item
    // fails.
    fs::create_directories(temp / "user" / "Kestrun/Audio Plug-Ins/TavelEQ/mode" / "blocker");
    CObject* ui = newTree();
    ASSERT_EQ(build(ui, {"core:shared-attribute one attribute=value data-name=mode def-value=a"}), "");
    shared(ui, "one")->storeValue(CString("b"));
    // Here the timeout is the expected outcome, so the limit is kept short. The store's cache
    // already holds "b", which the holder built next picks up at its init.
    EXPECT_FALSE(pumpUntil([&] { return value(ui, "one") != "a"; }, 200));
    ASSERT_EQ(build(ui, {"core:shared-attribute two attribute=value data-name=mode def-value=a"}), "");
    EXPECT_EQ(value(ui, "two"), "b");
}

TEST_F(SharedAttributeTest, AHolderDestroyedBeforeDeliveryIsSkipped)
{
    CObject* ui = newTree();
    ASSERT_EQ(build(ui, {"core:shared-attribute one attribute=value data-name=gone",
                         "core:shared-attribute two attribute=value data-name=gone"}),
              "");
    shared(ui, "one")->storeValue(CString("x"));
    // The writer goes away while its change is still waiting to be delivered; the value must reach
    // the other holder all the same.
    ui->findChild(CString("one"))->destroyTree();
    ASSERT_TRUE(pumpUntil([&] { return value(ui, "two") == "x"; }));
}

TEST_F(SharedAttributeTest, WithoutAnAttributeNameInitFails)
{
    CObject* ui = newTree();
    const std::string error = build(ui, {"core:shared-attribute bare data-name=x"});
    EXPECT_EQ(error.substr(0, error.find('\n')), "No attached attribute name specified.");
}

class AttrDoublerTest : public SharedAttributeTest {};

TEST_F(AttrDoublerTest, CopiesValueToEveryTargetInOrder)
{
    CObject* ui = newTree();
    // The target list names t2 before t1, the reverse of the order in which they are built, so the
    // journal below shows that copying follows the list. Setting "value" on the doubler sets
    // "level" on the targets.
    ASSERT_EQ(build(ui, {"test:level t1", "test:level t2", "core:attr-doubler copier target=ui.t2~~ui.t1 attr=level"}),
              "");
    auto* doubler = dynamic_cast<CAttrDoubler*>(ui->findChild(CString("copier")));
    ASSERT_NE(doubler, nullptr);
    EXPECT_EQ(doubler->targetCount(), 2);
    CLevelHolder::journal().clear();
    EXPECT_EQ(takeText(doubler->setAttrString(CString("value"), CString("3"), true)), "");
    EXPECT_EQ(CLevelHolder::journal(), (std::vector<std::string>{"ui.t2=3", "ui.t1=3"}));

    // The first refusal stops the copying.
    CLevelHolder::journal().clear();
    // A target's refusal comes back as the error of the doubler's own setter, and a refused value
    // does not enter the journal.
    EXPECT_EQ(firstLine(doubler->setAttrString(CString("value"), CString("bad"), true)), "Level refused.");
    EXPECT_TRUE(CLevelHolder::journal().empty());

    // A target taken out of the tree is skipped.
    ui->findChild(CString("t2"))->destroyTree();
    EXPECT_EQ(takeText(doubler->setAttrString(CString("value"), CString("4"), true)), "");
    EXPECT_EQ(CLevelHolder::journal(), (std::vector<std::string>{"ui.t1=4"}));
}

TEST_F(AttrDoublerTest, TargetListErrors)
{
    struct Case {
        const char* target;
        const char* message;
    };
    // A list of blanks counts as empty. In the last case the first target exists and the second
    // does not, which fails the init as a whole.
    const Case cases[] = {
        {"", "No target objects specified."},
        {"   ", "No target objects specified."},
        {"ui.t1 ui.nothing", "Target object 'ui.nothing' not found."},
    };
    int serial = 0;
    for (const Case& c : cases) {
        CObject* ui = newTree();
        const std::string name = "copier" + std::to_string(serial++);
        ASSERT_EQ(build(ui, {"test:level t1"}), "");
        // Made by hand: the tree builder would take a child whose init failed
        // away again.
        CObject* made = nullptr;
        ASSERT_EQ(takeText(ui->addChild(made, CString("core:attr-doubler"), cstring(name), false)), "");
        // Both attributes have to be in place before init(), which reads the list and looks up its
        // targets.
        made->setAttrString(CString("target"), CString(c.target), false);
        made->setAttrString(CString("attr"), CString("level"), false);
        EXPECT_EQ(firstLine(made->init()), c.message) << c.target;
        CLevelHolder::journal().clear();
        // Setting the value afterwards is no error. In the last case "ui.t1" was there to be
        // found, so the empty journal shows that a partly resolved list is not used.
        EXPECT_EQ(takeText(made->setAttrString(CString("value"), CString("1"), true)), "");
        EXPECT_TRUE(CLevelHolder::journal().empty()) << "a failed init copies nothing";
    }
}

} // namespace
} // namespace zul::app_test
