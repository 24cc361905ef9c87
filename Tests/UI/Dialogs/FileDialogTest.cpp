#include "Core/Events/EventsTestSupport.h"
#include "Platform/CFileDialogRunner.h"
#include "Support/AppDataFolder.h"
#include "UI/CFileDialog.h"

#ifndef _WIN32
#include "Platform/Posix/CStandInFileDialogs.h"

#include <cfenv>
#endif

#include <map>
#include <string>
#include <vector>

namespace zul::events_test {
namespace {

#ifndef _WIN32
using Attrs = std::map<std::string, std::string>;

// Each char becomes one UTF-16 unit without decoding, so this holds for ASCII text only.
std::u16string u16(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// The reverse of u16, again for ASCII only: a larger unit would lose its upper bits.
std::string narrow(const std::u16string& text)
{
    return std::string(text.begin(), text.end());
}

// Flattens the event's attributes so that a whole result can be compared at once. Integers get a
// "#" in front, which keeps the number 4 ("#4") apart from the text "4".
Attrs record(CAttrMap& attrs)
{
    Attrs seen;
    for (auto it = attrs.begin(); it != attrs.end(); ++it) {
        int32_t number = 0;
        const bool isInt = it.value().kind() == CAttrValue::kInt && it.value().readInt(number);
        seen[text(it.key())] = isInt ? "#" + std::to_string(number) : text(it.value().stringForm());
    }
    // These keys describe the event and its listener rather than the choice, so the expected maps
    // need not list them.
    seen.erase("sender");
    seen.erase("event-name");
    seen.erase("listener");
    seen.erase("listener-id");
    seen.erase("listener-proc");
    return seen;
}

#endif

CMap<CString, CString> filtersOf(std::vector<std::pair<const char*, const char*>> list)
{
    CMap<CString, CString> filters;
    for (const auto& [extension, description] : list)
        filters.set(CString(extension), CString(description));
    return filters;
}

TEST(FileDialogText, FilterTextIndexAndExactExtensionMatch)
{
    const auto one = filtersOf({{"cbf", "Compressed bank files"}});
    // The text holds null characters, so both sides are built with a length; without one the
    // comparison would stop at the first null. The count is 29 for the description with its
    // pattern, 1 null, 5 for "*.cbf" and 2 closing nulls, 37 in all.
    const CString textOne = CFileDialog::buildFilterText(one);
    EXPECT_EQ(std::u16string(textOne.chars16(), textOne.length()),
              std::u16string(u"Compressed bank files (*.cbf)\0*.cbf\0\0", 37));
    // The index counts from 1 and 0 means no match. cpf is added first yet is expected at 2, its
    // place when the extensions are sorted: cbf, cpf, csf. Case matters, so CPF finds nothing.
    const auto three = filtersOf({{"cpf", "Presets"}, {"cbf", "Banks"}, {"csf", "Spectra"}});
    EXPECT_EQ(CFileDialog::filterIndex(three, CString("cpf")), 2u);
    EXPECT_EQ(CFileDialog::filterIndex(three, CString("CPF")), 0u);
    EXPECT_EQ(CFileDialog::filterIndex(three, CString("")), 0u);
    // A filter without an extension would end the list for the dialog.
    const auto withEmpty = filtersOf({{"", "Anything"}, {"cbf", "Banks"}});
    // The index has to count only the filters that are in the text: with the empty extension left
    // out, cbf is number 1.
    const CString textTwo = CFileDialog::buildFilterText(withEmpty);
    EXPECT_EQ(std::u16string(textTwo.chars16(), textTwo.length()), std::u16string(u"Banks (*.cbf)\0*.cbf\0\0", 21));
    EXPECT_EQ(CFileDialog::filterIndex(withEmpty, CString("cbf")), 1u);
}

#ifndef _WIN32

class FileDialog : public EventTree {
protected:
    void SetUp() override
    {
        EventTree::SetUp();
        // The dialog object outlives each test, so it is initialised once. A failing ASSERT leaves
        // SetUp before the flag is set, and the next test tries again.
        static bool registered = false;
        if (!registered) {
            ASSERT_EQ(firstLine(CFileDialog::instance().init(CString("Test Dialogs "))), "");
            registered = true;
        }
        CStandInFileDialogs::instance().reset();
        view = probe("view");
        listener = probe("listener");
        listen(listener, view, "file-chosen", "on-ping");
        listener->action = [this](CAttrMap& attrs) {
            results.push_back(record(attrs));
            return nullptr;
        };
    }
    void TearDown() override
    {
        // A hook or context set by a test can point to this fixture, so it must not stay behind
        // for the next one.
        CStandInFileDialogs::instance().reset();
        EventTree::TearDown();
    }

    CFileDialogRequest request(int32_t mode)
    {
        CFileDialogRequest made;
        made.requester = view;
        made.mode = mode;
        made.resultEvent = CString("file-chosen");
        return made;
    }
    // Posts the request, answers its dialog with names and lets the result
    // arrive.
    void run(CFileDialogRequest made, std::vector<std::string> names)
    {
        std::vector<std::u16string> answer;
        for (const std::string& name : names)
            answer.push_back(u16(name));
        // The answer has to be waiting before the pump opens the dialog. An empty list of names
        // stands for a cancelled dialog.
        CStandInFileDialogs::instance().answerNext(answer);
        ASSERT_EQ(firstLine(CFileDialog::createDialog(made)), "");
        // Reading the count after createDialog relies on that call only queueing the request. A
        // dialog opened inside it would already be counted, and the wait below would never see a
        // new run.
        const size_t before = CStandInFileDialogs::instance().runs().size();
        ASSERT_TRUE(pumpUntil([&] { return CStandInFileDialogs::instance().runs().size() > before; }));
        // The result travels as a further message after the dialog has closed, so one more pump is
        // needed before results can be checked.
        CWindowSystem::pumpMessages();
        EXPECT_EQ(CFileDialog::instance().pendingCount(), 0);
    }

public:
    // Public because a test's lambda calls it through a FileDialog pointer, which protected access
    // does not allow from a derived test class. A new root takes the place of the destroyed one,
    // but view and listener are not renewed, so do not use them afterwards.
    void closeEditor()
    {
        root->destroyTree();
        root = new CObject;
        root->makeRoot();
    }

protected:
    // Needs at least one recorded run, as back() of an empty list is undefined.
    const FileDialogSpec& lastRun() { return CStandInFileDialogs::instance().runs().back(); }

    CProbe* view = nullptr;
    CProbe* listener = nullptr;
    std::vector<Attrs> results;
    test::AppDataFolder folder{"zul-file-dialog-"};
};

TEST_F(FileDialog, ResultAttributesOfEachKindOfChoice)
{
    struct Case {
        int32_t mode;
        bool multi;
        std::vector<std::string> names;
        Attrs expected;
    };
    // A name without an extension gets that of the filter: foo becomes foo.cbf, while x.cpf keeps
    // its own. With multi-select a single name is a full path, but several names are a folder
    // followed by files. The empty name is skipped without using up a number, so two.cbf is
    // filename2 and the count is 3. A chosen folder is returned without a closing slash.
    const Case cases[] = {
        {1, false, {"C:\\Banks\\foo"}, {{"path", "C:/Banks/"}, {"filename", "foo.cbf"}, {"extension", "cbf"}}},
        {0, false, {"C:\\A\\B\\x.cpf"}, {{"path", "C:/A/B/"}, {"filename", "x.cpf"}, {"extension", "cpf"}}},
        {0,
         true,
         {"C:\\A\\x.cpf"},
         {{"path", "C:/A/"}, {"filecount", "#1"}, {"filename1", "x.cpf"}, {"extension1", "cpf"}}},
        {0,
         true,
         {"C:\\A", "one.cpf", "", "two", "three.cbf"},
         {{"path", "C:/A/"},
          {"filecount", "#3"},
          {"filename1", "one.cpf"},
          {"extension1", "cpf"},
          {"filename2", "two.cbf"},
          {"extension2", "cbf"},
          {"filename3", "three.cbf"},
          {"extension3", "cbf"}}},
        {2, false, {"C:\\A\\B"}, {{"path", "C:/A/B"}, {"filename", ""}, {"extension", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names[0]);
        results.clear();
        CFileDialogRequest made = request(c.mode);
        made.isMultiSelect = c.multi;
        made.filters = filtersOf({{"cbf", "Compressed bank files"}});
        // The requester's own attributes must come back with the result, which is why slot is
        // added to each expected map.
        made.resultAttributes.findOrInsert("slot")->setInt(4);
        run(made, c.names);
        ASSERT_EQ(results.size(), 1u);
        Attrs expected = c.expected;
        expected["slot"] = "#4";
        EXPECT_EQ(results[0], expected);
    }
}

TEST_F(FileDialog, SaveDialogIsGivenTheDefaultExtensionAndTheFirstFilter)
{
    CFileDialogRequest made = request(1);
    made.filters = filtersOf({{"cbf", "Compressed bank files"}});
    made.initialFileName = CString("foo");
    run(made, {"C:\\foo.cbf"});
    // The dialog itself appends the extension, so that its overwrite prompt
    // asks about the file that will be written.
    EXPECT_EQ(narrow(lastRun().defaultExtension), "cbf");
    EXPECT_EQ(lastRun().filterIndex, 1u);
    EXPECT_EQ(narrow(lastRun().fileName), "foo");
    EXPECT_EQ(lastRun().mode, 1);
    EXPECT_EQ(lastRun().filterText, std::u16string(u"Compressed bank files (*.cbf)\0*.cbf\0\0", 37));
}

TEST_F(FileDialog, FolderMemoryAndInitialFolders)
{
    CFileDialogRequest made = request(0);
    made.folderMemoryItem = CString("test-last-folder");
    made.initialFolder = CString("D:/Start");
    // Nothing is remembered yet, so the dialog starts in the request's folder. The choice then
    // stores C:/Presets/, which wins over D:/Start in the next run.
    run(made, {"C:\\Presets\\x.cpf"});
    EXPECT_EQ(narrow(lastRun().initialFolder), "D:/Start");
    // This run is cancelled and must leave the remembered folder alone, as the folder browser
    // below still starts there.
    run(made, {});
    EXPECT_EQ(narrow(lastRun().initialFolder), "C:/Presets/");
    // The browser gets the stored folder with the system's separators.
    CFileDialogRequest browse = request(2);
    browse.folderMemoryItem = made.folderMemoryItem;
    run(browse, {});
    EXPECT_EQ(narrow(lastRun().initialFolder), "C:\\Presets\\");

    CFileDialogRequest plain = request(0);
    run(plain, {});
    EXPECT_EQ(lastRun().initialFolder, u"");
    // A stored folder of any length never reaches the dialog's buffer.
    plain.initialFolder = CString(std::string(61440, 'a').c_str());
    // The overlong folder is dropped whole rather than cut, so the dialog gets the same empty
    // folder as in the run before.
    run(plain, {});
    EXPECT_EQ(lastRun().initialFolder, u"");
}

TEST_F(FileDialog, CancelUnknownIdInvalidModeAndClosedEditor)
{
    LogCapture log;
    run(request(0), {});
    EXPECT_TRUE(results.empty());

    // An id without a request is ignored by both calls: no error comes back and nothing is sent.
    EXPECT_EQ(firstLine(CFileDialog::instance().handleEvent(9999)), "");
    CFileDialog::instance().sendResult(9999, CStringList());

    CFileDialogRequest invalid = request(5);
    ASSERT_EQ(firstLine(CFileDialog::createDialog(invalid)), "");
    const size_t runs = CStandInFileDialogs::instance().runs().size();
    // createDialog accepts the bad mode, and it is refused only when the request is handled. No
    // dialog is recorded then, so the wait is for the request to go away; run() would wait for a
    // run that never comes.
    ASSERT_TRUE(pumpUntil([] { return CFileDialog::instance().pendingCount() == 0; }));
    EXPECT_EQ(CStandInFileDialogs::instance().runs().size(), runs);
    EXPECT_TRUE(log.contains("Invalid file dialog mode."));

    // The editor closes while its dialog is open: the choice is dropped.
    CStandInFileDialogs::instance().answerNext({u"C:\\x.cpf"});
    // The hook has no captures, so the fixture reaches it through the context pointer.
    CStandInFileDialogs::instance().duringRun = [](void* context) { static_cast<FileDialog*>(context)->closeEditor(); };
    CStandInFileDialogs::instance().duringRunContext = this;
    ASSERT_EQ(firstLine(CFileDialog::createDialog(request(0))), "");
    ASSERT_TRUE(pumpUntil([] { return CFileDialog::instance().pendingCount() == 0; }));
    // Gives a result that was sent by mistake the chance to arrive before the list is checked.
    CWindowSystem::pumpMessages();
    EXPECT_TRUE(results.empty());
}

// The host's message loop may run with a control word of its own: the
// dialog, and the answer it sends, run under the framework's (here its
// rounding), and the host's is back when the message has been handled.
TEST_F(FileDialog, TheDialogAndItsAnswerRunUnderTheFrameworksControlWord)
{
    // The hook is a lambda without captures and can only write to a static, which is therefore set
    // back before use.
    static bool nearestInside;
    nearestInside = false;
    CStandInFileDialogs::instance().duringRun = [](void*) { nearestInside = std::fegetround() == FE_TONEAREST; };
    std::fesetround(FE_UPWARD);
    run(request(0), {"C:\\x.cpf"});
    const bool upwardAfter = std::fegetround() == FE_UPWARD;
    // Restored before the checks, so that a failing one cannot leave the changed rounding to later
    // tests. An ASSERT failing inside run() returns only from run(), so this line is still
    // reached.
    std::fesetround(FE_TONEAREST);
    EXPECT_TRUE(nearestInside);
    EXPECT_TRUE(upwardAfter);
    EXPECT_EQ(results.size(), 1u);
}

#endif

#ifdef _WIN32

// The owner window of the first pending request, found and cancelled from a
// timer while the real dialog's modal loop runs.
struct CancelByTimer {
    // The window procedure is a plain callback without a pointer to the test, so both share their
    // state through function-local statics.
    static WindowHandle& owner()
    {
        static WindowHandle window = nullptr;
        return window;
    }
    static bool& cancelled()
    {
        static bool done = false;
        return done;
    }
    static intptr_t ZUL_WINDOW_CALLBACK procedure(WindowHandle window, uint32_t message, uintptr_t wParam,
                                                  intptr_t lParam)
    {
        if (message != CWindowSystem::kTimerMessage)
            return CWindowSystem::defaultProcedure(window, message, wParam, lParam);
        // Tries the ids from 1 to 63 and keeps the first window found. Later ticks skip the
        // search, and the test can still ask for the window after the request has gone.
        for (int32_t id = 1; id < 64 && !owner(); ++id)
            owner() = CFileDialog::instance().getRequest(id).window;
        // Until a cancel succeeds the timer keeps running and each tick tries again; after that it
        // is stopped, so the dialog is cancelled once.
        if (owner() && CFileDialogRunner::cancelDialogOf(owner())) {
            cancelled() = true;
            CWindowSystem::killTimer(window, wParam);
        }
        return 0;
    }
};

class FileDialogUnderWine : public EventTree {};

TEST_F(FileDialogUnderWine, SaveDialogOpensAndATimerCancelsIt)
{
    ASSERT_EQ(firstLine(CFileDialog::instance().init(CString("Test Dialogs "))), "");
    ASSERT_TRUE(CWindowSystem::registerClass(u"Test Dialogs Timer", &CancelByTimer::procedure));
    WindowHandle timerWindow = CWindowSystem::createHiddenWindow(u"Test Dialogs Timer");
    ASSERT_NE(timerWindow, nullptr);
    // Set before the dialog is requested, because the test's own code does not run again until the
    // modal loop ends. That loop dispatches the timer messages.
    ASSERT_NE(CWindowSystem::setTimer(timerWindow, 1, 200), 0u);

    CProbe* view = probe("view");
    CProbe* listener = probe("listener");
    listen(listener, view, "file-chosen", "on-ping");
    CFileDialogRequest made;
    made.requester = view;
    made.mode = CFileDialogOptions::kSave;
    made.resultEvent = CString("file-chosen");
    made.filters.set(CString("cbf"), CString("Compressed bank files"));
    made.initialFileName = CString("foo");
    ASSERT_EQ(firstLine(CFileDialog::createDialog(made)), "");
    ASSERT_TRUE(pumpUntil([] { return CFileDialog::instance().pendingCount() == 0; }, 20000));
    EXPECT_TRUE(CancelByTimer::cancelled());
    ASSERT_NE(CancelByTimer::owner(), nullptr);
    // The request's window went with the request.
    EXPECT_FALSE(CWindowSystem::destroyWindow(CancelByTimer::owner()));
    CWindowSystem::pumpMessages();
    // A cancelled dialog sends no event, so no probe may have been called.
    EXPECT_TRUE(CProbe::calls().empty());
    // The window goes first, as a class cannot be unregistered while a window of it exists.
    CWindowSystem::destroyWindow(timerWindow);
    CWindowSystem::unregisterClass(u"Test Dialogs Timer");
}

#endif

} // namespace
} // namespace zul::events_test
