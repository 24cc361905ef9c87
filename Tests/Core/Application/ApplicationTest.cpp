/*
 * Checks the holder that starts and ends the application: reading the UI scale, recording the
 * library's path, naming window classes, and the start-up as a whole. The first tests call static
 * functions of the holder directly. The start-up tests put tables of creators, window classes and
 * resources into the application's parts and then construct a holder, whose constructor does the
 * work, so the parts have to be set first. The results land in process-wide state (creator
 * registry, resource index, shared root, application instance), which the fixture therefore
 * empties before and after a test.
 */
#include "Core/Application/AppTestSupport.h"

#include "Core/CApplication.h"
#include "Core/CApplicationHolder.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CFourCC.h"
#include "Core/CLocalData.h"
#include "Core/CNotifyServer.h"
#include "Core/CObject.h"
#include "Core/CResourceIndex.h"
#include "Core/CTimerClass.h"

#include <memory>

namespace zul::app_test {
namespace {

TEST(UIScale, TextsParseAsTheSettingDefines)
{
    struct Case {
        const char* text;
        double parsed;
    };
    // Comma and point both act as the decimal mark. Text that is not a plain number gives 1.0,
    // while an empty text gives 0.0, a value that acceptedUIScale() later turns into 1.0.
    const Case cases[] = {
        {"1,25", 1.25}, {"1.25", 1.25},   {"-0.5", -0.5}, {"2", 2.0},
        {"2.", 2.0},    {"0.125", 0.125}, {"", 0.0},      {"1.2.3", 1.0},
        {" 1", 1.0},    {"1 ", 1.0},      {"1e0", 1.0},   {"abc", 1.0},
        {"1-", 1.0},    {"--1", 1.0},     {"1,,5", 1.0},  {"0.1234567890123456789012345", 0.1234567890123456789},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CApplicationHolder::parseUIScale(CString(c.text)), c.parsed) << c.text;
    // A 16-bit text parses the same; a digit of another script is no digit.
    CString wide("1,5");
    wide.widen();
    EXPECT_DOUBLE_EQ(CApplicationHolder::parseUIScale(wide), 1.5);
    CString arabic("1");
    // Were the added character read as a digit one, the text would count as 11; it makes the text
    // malformed instead, hence 1.0.
    arabic.appendChar(0x0661);
    EXPECT_DOUBLE_EQ(CApplicationHolder::parseUIScale(arabic), 1.0);
    // Far too many digits neither overflow nor wrap.
    EXPECT_GT(CApplicationHolder::parseUIScale(CString("123456789012345678901234567890")), 1e29);
}

TEST(UIScale, OnlyUsableScalesAreKept)
{
    // The bound of 8.0 is itself accepted and 8.5 is not. Zero, negative and huge values fall back
    // to 1.0 instead of being clamped to the nearest bound.
    const double cases[][2] = {{1.25, 1.25}, {8.0, 8.0}, {0.5, 0.5}, {0.0, 1.0}, {-0.5, 1.0}, {8.5, 1.0}, {1e300, 1.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(CApplicationHolder::acceptedUIScale(c[0]), c[1]) << c[0];
}

TEST(UIScale, IsReadFromTheLocalStore)
{
    TempFolder temp;
    struct Case {
        const char* stored; // null: no item
        double scale;
    };
    const Case cases[] = {{nullptr, 1.0}, {"1,25", 1.25}, {"junk", 1.0}, {"", 1.0}, {"2", 2.0}};
    for (const Case& c : cases) {
        // Setting the roots again for each case makes the store read the item's file rather than a
        // value it kept from the case before.
        CLocalData::instance().setRoots(cpath(temp.path()), CString());
        const fs::path file = temp / "Kestrun/Audio Plug-Ins/TavelEQ/ui-scale";
        // Removing a file that does not exist is no error, so the first case, which has no item,
        // passes through here as well.
        fs::remove(file);
        if (c.stored)
            writeFile(file, compressed(fourCC("dstr"), persistedString(c.stored)));
        // The empty item gives 1.0 here although parseUIScale() gives 0.0 for it, in line with
        // acceptedUIScale() mapping 0.0 to 1.0.
        EXPECT_DOUBLE_EQ(CApplicationHolder::readUIScale(), c.scale) << (c.stored ? c.stored : "<none>");
    }
}

TEST(ModulePath, TheLibraryFileAndItsFolderAreRecorded)
{
    struct Case {
        std::string name;
        std::string path, folder;
    };
    const std::string longName = "C:\\" + std::string(499, 'd') + "\\plug.dll"; // 511 characters
    // The order of the cases matters, because the recorded path and folder are static and last
    // from one call to the next. The bare "plug.dll" replaces the path but keeps the folder left
    // by the long name before it, and the check after the loop relies on the "Z:" case being last.
    const Case cases[] = {
        {"C:\\x\\plug.dll", "C:/x/plug.dll", "C:/x/"},
        {longName, "C:/" + std::string(499, 'd') + "/plug.dll", "C:/" + std::string(499, 'd') + "/"},
        {"plug.dll", "plug.dll", "C:/" + std::string(499, 'd') + "/"}, // no folder: the old one stays
        {"Z:/mixed\\way/p.dll", "Z:/mixed/way/p.dll", "Z:/mixed/way/"},
    };
    ASSERT_EQ(longName.size(), 511u);
    for (const Case& c : cases) {
        // The name goes in as 16-bit characters with an explicit length; the expected results have
        // their backslashes turned into forward slashes.
        const CString wide = cstring(c.name).toWide();
        CApplicationHolder::recordModulePath(wide.chars16(), wide.length());
        EXPECT_EQ(text(CApplication::modulePath()), c.path) << c.name;
        EXPECT_EQ(text(CApplication::moduleFolder()), c.folder) << c.name;
    }
    // A name the loader could not give changes nothing.
    CApplicationHolder::recordModulePath(u"D:\\other\\x.dll", -1);
    EXPECT_EQ(text(CApplication::modulePath()), "Z:/mixed/way/p.dll");
}

TEST(ClassNames, CarryTheMakerAndTheProduct)
{
    EXPECT_EQ(text(CApplicationHolder::classNamePrefix()), "Kestrun TavelEQ ");
}

// A registration function receives just the prefix, so the recorder needs a place outside the
// fixture to leave it. SetUp() empties the list, or prefixes of earlier tests would be counted
// too.
std::vector<std::string>& registeredPrefixes()
{
    static std::vector<std::string> prefixes;
    return prefixes;
}

// A null result means success and lets the start-up go on to the next registration.
CError* recordRegistration(const CString& prefix)
{
    registeredPrefixes().push_back(text(prefix));
    return nullptr;
}

CError* refuseRegistration(const CString& prefix)
{
    // The prefix fills %1 and "5" fills %2. The leading "@zulstr_Test_Refused" is a key and does
    // not appear in the text the test expects.
    return ZUL_ERROR(CString(), "@zulstr_Test_Refused Unable to register window class '%1' (error %2).", prefix,
                     CString("5"));
}

const CCreatorRecord kTestCreators[] = {
    ZUL_CREATOR("core:object", CObject),
    ZUL_CREATOR("test:level", CLevelHolder),
    ZUL_CREATOR_TABLE_END,
};
// The first entry is accepted and the second one, with the same tag, makes the registration fail.
const CCreatorRecord kDuplicateCreators[] = {
    ZUL_CREATOR("test:dup", CObject),
    ZUL_CREATOR("test:dup", CObject),
    ZUL_CREATOR_TABLE_END,
};
const CCreatorRecord* const kTables[] = {kTestCreators, nullptr};
const CCreatorRecord* const kTablesWithDuplicate[] = {kTestCreators, kDuplicateCreators, nullptr};
const CApplicationParts::ClassRegistration kRecordingClasses[] = {&recordRegistration, nullptr};
// The refusal sits between two recorders: one recorded prefix means the start-up stopped there,
// two would mean it went on.
const CApplicationParts::ClassRegistration kRefusingClasses[] = {&recordRegistration, &refuseRegistration,
                                                                 &recordRegistration, nullptr};

// Each test starts like a freshly loaded library: no shared tree, no
// creators, no resources, no application object.
class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Other tests of the same process may have left a shared root and registered tags behind,
        // and either would make the start-up fail.
        reset();
        CLocalData::instance().setRoots(cpath(temp.path()), CString());
        registeredPrefixes().clear();
    }
    void TearDown() override
    {
        // The holder goes first, while the creators and the shared tree it worked with still
        // exist. Empty parts are put back last, because the resource table set by startWith()
        // comes from a member of this fixture, which is about to be destroyed.
        holder.reset();
        reset();
        CApplication::setParts(CApplicationParts());
    }
    static void reset()
    {
        // Destroying the holder leaves the shared root in place, so it has to be taken down here;
        // otherwise the next start-up would be told that a shared object already exists.
        if (CObject* shared = CObject::sharedRoot())
            shared->destroyTree();
        CCreatorRegistry::clear();
        CResourceIndex::clear();
    }

    // Runs a whole start-up and keeps its outcome in holder and error, where an empty error means
    // success. A null classes registers no window classes, and a null sharedTree adds no
    // "SharedData.xml".
    void startWith(const CCreatorRecord* const* tables, const CApplicationParts::ClassRegistration* classes,
                   const std::vector<std::string>* sharedTree)
    {
        if (sharedTree)
            resources.add("SharedData.xml", compiledTree(*sharedTree));
        resources.add("Other.bin", Bytes{1, 2, 3});
        CApplicationParts parts;
        parts.creatorTables = tables;
        parts.windowClasses = classes;
        parts.resources = resources.table();
        CApplication::setParts(parts);
        holder = std::make_unique<CApplicationHolder>();
        error = takeText(holder->takeError());
    }
    TempFolder temp;
    TestResources resources;
    LogCapture log;
    std::unique_ptr<CApplicationHolder> holder;
    std::string error;
};

// The first line holds the attributes of the root itself. Each further line is a child, and
// indentation puts it below the one before, so paramcvt is found as "audio.paramcvt".
const std::vector<std::string> kGoodTree = {
    "app-name=TavelEQ",
    "core:object audio",
    "  core:object paramcvt",
    "core:object ui-defaults",
};

TEST_F(StartUpTest, BuildsTheApplicationAndTheSharedTree)
{
    startWith(kTables, kRecordingClasses, &kGoodTree);
    ASSERT_EQ(error, "");
    ASSERT_NE(CApplication::instance(), nullptr);
    EXPECT_EQ(log.lines.front(), "Initializing application...");
    EXPECT_EQ(registeredPrefixes(), std::vector<std::string>{"Kestrun TavelEQ "});
    // The timer's class name carries the same prefix, although the table passed in holds nothing
    // but the recorder.
    EXPECT_EQ(text(CTimerClass::instance().className()), "Kestrun TavelEQ Timer");
    EXPECT_NE(CCreatorRegistry::find(CString("test:level")), nullptr);
    ASSERT_NE(CObject::sharedRoot(), nullptr);
    EXPECT_EQ(CObject::sharedRoot()->getNotifyServerId(), 0) << "the shared root has no notify server";
    EXPECT_EQ(text(CObject::sharedRoot()->getAttrStringCopy(CString("app-name"))), "TavelEQ");
    EXPECT_NE(CObject::sharedRoot()->findObject(CString("audio.paramcvt")), nullptr);
    EXPECT_NE(CObject::sharedRoot()->findObject(CString("shared::ui-defaults")), nullptr);

    holder.reset();
    EXPECT_EQ(CApplication::instance(), nullptr);
    EXPECT_EQ(log.lines.back(), "Finalizing application...");
    EXPECT_NE(CObject::sharedRoot(), nullptr) << "the shared tree goes with the process-wide state";
}

TEST_F(StartUpTest, RootObjectsGetNotifyServersOfTheirOwn)
{
    startWith(kTables, nullptr, &kGoodTree);
    ASSERT_EQ(error, "");
    CObject* first = nullptr;
    CObject* second = nullptr;
    ASSERT_EQ(takeText(CApplication::instance()->initRootObject(&first, CString())), "");
    ASSERT_EQ(takeText(CApplication::instance()->initRootObject(&second, CString())), "");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->notifyServer(), nullptr);
    // Just the difference of the ids is checked, since earlier tests in the process may have used
    // up some of them.
    EXPECT_EQ(second->getNotifyServerId(), first->getNotifyServerId() + 1);
    EXPECT_EQ(first->objectId(), 0);
    // The shared tree is reachable from an instance's root.
    EXPECT_NE(first->findObject(CString("shared::audio.paramcvt")), nullptr);
    first->destroyTree();
    second->destroyTree();

    // A root whose build fails is not handed out.
    CObject* failed = reinterpret_cast<CObject*>(&failed);
    // The pointer starts out as its own address, which is neither null nor a root, so a failed
    // build that wrote anything to it would be noticed.
    EXPECT_NE(takeText(CApplication::instance()->initRootObject(&failed, CString("Missing.xml"))), "");
    EXPECT_EQ(failed, reinterpret_cast<CObject*>(&failed));
}

TEST_F(StartUpTest, OneSharedRootOnly)
{
    startWith(kTables, nullptr, &kGoodTree);
    CObject* shared = CObject::sharedRoot();
    EXPECT_EQ(firstLine(CApplication::instance()->initSharedObject(CString())), "Shared object already exists.");
    EXPECT_EQ(CObject::sharedRoot(), shared);
}

TEST_F(StartUpTest, RootObjectsNeedTheSharedRoot)
{
    CApplication* application = new CApplication;
    CObject* root = nullptr;
    // The shared root has to come first: the same call is refused here and succeeds once
    // initSharedObject() has run.
    EXPECT_EQ(firstLine(application->initRootObject(&root, CString())), "No shared object created.");
    EXPECT_EQ(root, nullptr);
    ASSERT_EQ(takeText(application->initSharedObject(CString())), "");
    ASSERT_EQ(takeText(application->initRootObject(&root, CString())), "");
    root->destroyTree();
    application->finalize();
}

TEST_F(StartUpTest, ATagRegisteredTwiceFailsTheStartUp)
{
    startWith(kTablesWithDuplicate, nullptr, &kGoodTree);
    // An error text can have further lines, so the first one is compared. Without a line break
    // find() gives npos and substr() returns the whole text.
    EXPECT_EQ(error.substr(0, error.find('\n')), "Creator for 'test:dup' has already been registered.");
    EXPECT_EQ(CApplication::instance(), nullptr);
    EXPECT_EQ(log.lines.back(), "Finalizing application...");
}

TEST_F(StartUpTest, AWindowClassThatCannotBeRegisteredStopsTheStartUp)
{
    startWith(kTables, kRefusingClasses, &kGoodTree);
    EXPECT_EQ(error.substr(0, error.find('\n')), "Unable to register window class 'Kestrun TavelEQ ' (error 5).");
    EXPECT_EQ(registeredPrefixes().size(), 1u) << "the later registrations do not run";
    EXPECT_EQ(CApplication::instance(), nullptr);
    // Window classes are registered before the application logs its start, so a refusal leaves no
    // such line. A duplicate tag is found later, when there is already an application to finalize.
    EXPECT_FALSE(log.containsPart("Initializing application..."));
}

TEST_F(StartUpTest, ASharedTreeThatFailsToBuildIsOnlyLogged)
{
    const std::vector<std::string> broken = {"", "core:object good", "test:level broken level=bad",
                                             "core:object never"};
    const std::vector<std::vector<std::string>> trees = {broken, {}};
    for (const auto& tree : trees) {
        const bool missing = tree.empty();
        startWith(kTables, nullptr, missing ? nullptr : &tree);
        EXPECT_EQ(error, "");
        EXPECT_NE(CApplication::instance(), nullptr);
        ASSERT_NE(CObject::sharedRoot(), nullptr);
        if (!missing) {
            EXPECT_TRUE(log.containsPart("Level refused."));
            // Children built before the refused one stay in the shared tree; "good" comes ahead of
            // "broken" in the list.
            EXPECT_NE(CObject::sharedRoot()->findChild(CString("good")), nullptr);
        }
        EXPECT_GT(log.lines.size(), 1u);
        holder.reset();
        // The shared tree and the registered tags outlive the holder, and the next pass needs a
        // start without them.
        reset();
    }
}

} // namespace
} // namespace zul::app_test
