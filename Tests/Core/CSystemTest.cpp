/*
 * Checks the error window, clipboard text and folder helpers. For the error tests a fixture
 * installs its own window handler, which appends the title, intro and details it receives to a
 * static list, so a report can be read back as plain strings. The folder tests work inside a
 * temporary directory that is built before each test and deleted after it.
 */
#include "Core/CSystem.h"
#include "Core/CError.h"

#include "Core/TestText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zul {

namespace {

struct Shown {
    std::string title;
    std::string intro;
    std::string details;
};

// The handler is a plain function with no context argument, so its records need static storage.
// They outlive a single test, which is why SetUp clears them.
std::vector<Shown>& shownWindows()
{
    static std::vector<Shown> shown;
    return shown;
}

void recordWindow(const CString& title, const CString& intro, const CString& details)
{
    shownWindows().push_back({narrowOf(title), narrowOf(intro), narrowOf(details)});
}

class CSystemErrors : public ::testing::Test {
protected:
    void SetUp() override
    {
        shownWindows().clear();
        // The setter returns the handler it replaces; TearDown puts that one back so later tests
        // are unaffected.
        m_previous = CSystem::setErrorWindowHandler(recordWindow);
    }
    void TearDown() override { CSystem::setErrorWindowHandler(m_previous); }

    CSystem::ErrorWindowHandler m_previous = nullptr;
};

// Appending to nullptr starts a report, and appending to the result adds a second location to it.
// The second entry has no message, so it contributes just its file line, with "// root" behind it.
// In the shown text '%1' has become 'x' and the leading @ word is gone.
CError* sampleError()
{
    CError* error =
        CError::append(nullptr, "Core/CApplication.cpp", 9, CString(), "@a_b_c Creator for '%1' exists.", "x");
    return CError::append(error, "Core/CEntry.cpp", 3, "root", CString());
}

} // namespace

TEST_F(CSystemErrors, showErrorShowsEveryLineOfTheReport)
{
    CSystem::showError(sampleError());
    // A null error still opens a window, with a placeholder as its details.
    CSystem::showError(nullptr);
    ASSERT_EQ(shownWindows().size(), 2u);
    EXPECT_EQ(shownWindows()[0].title, "Kestrun Application Message");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(shownWindows()[0].intro.rfind("An issue has happened when executing Kestrun application.\r\n\r\n", 0),
              0u);
    EXPECT_NE(shownWindows()[0].intro.find("Ctrl+Insert"), std::string::npos);
    EXPECT_NE(shownWindows()[0].intro.find("Shift+Insert"), std::string::npos);
    EXPECT_EQ(shownWindows()[0].details,
              "Creator for 'x' exists.\r\nCore/CApplication.cpp( 9 )\r\nCore/CEntry.cpp( 3 ) // root\r\n");
    EXPECT_EQ(shownWindows()[1].details, "<no details>");
}

TEST_F(CSystemErrors, queuedErrorsWaitForTheFirstEntryCallAndShowOnce)
{
    EXPECT_FALSE(CSystem::hasQueuedErrors());
    CSystem::showQueuedErrors();
    EXPECT_TRUE(shownWindows().empty());

    CSystem::queueError(sampleError());
    CSystem::queueError(CError::append(nullptr, "b.cpp", 1, CString(), "@a_b_c Second."));
    EXPECT_TRUE(shownWindows().empty());
    EXPECT_TRUE(CSystem::hasQueuedErrors());

    CSystem::showQueuedErrors();
    // The first call emptied the queue, so this one must add no window.
    CSystem::showQueuedErrors();
    ASSERT_EQ(shownWindows().size(), 1u);
    // Both queued reports share one window, in the order they were queued.
    EXPECT_EQ(shownWindows()[0].details, "Creator for 'x' exists.\r\nCore/CApplication.cpp( 9 )\r\n"
                                         "Core/CEntry.cpp( 3 ) // root\r\nSecond.\r\nb.cpp( 1 )\r\n");
    EXPECT_FALSE(CSystem::hasQueuedErrors());
}

TEST(CSystemClipboard, textRoundTripsInSixteenBits)
{
    CString euro;
    euro.assignWide(u"12 \u20AC");
    // Covers a narrow text with a byte above 0x7F, a wide text and an empty one.
    for (const CString& text : {CString("plain \xE9"), euro, CString()}) {
        setClipboardText(text);
        // Old content makes a read that leaves its argument alone fail, also for the empty text.
        CString back("stale");
        getClipboardText(back);
        EXPECT_TRUE(back.isWide() || text.isEmpty());
        EXPECT_EQ(back, text) << narrowOf(text);
    }
}

namespace {

class CSystemFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = std::filesystem::temp_directory_path() /
                 ("zul-folders-" + std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "a");
        // The temporary stream closes at the end of the statement, leaving a regular file to stand
        // where a folder is expected.
        std::ofstream(m_root / "file") << "x";
        m_rootText = m_root.generic_string();
    }
    void TearDown() override
    {
        std::error_code ignored;
        // The error_code overload keeps a failed clean-up from throwing out of TearDown.
        std::filesystem::remove_all(m_root, ignored);
    }
    CString path(const std::string& rest) const { return CString((m_rootText + rest).c_str()); }

    std::filesystem::path m_root;
    std::string m_rootText;
};

} // namespace

TEST_F(CSystemFolders, folderExistsAnswersWithoutMovingTheCurrentDirectory)
{
    std::filesystem::path before = std::filesystem::current_path();
    struct Case {
        std::string rest;
        bool exists;
    };
    const Case cases[] = {{"", true},    {"/a", true},        {"\\a", true},
                          {"/a/", true}, {"/missing", false}, {"/file", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(folderExists(path(c.rest)), c.exists) << c.rest;
        EXPECT_EQ(std::filesystem::current_path(), before) << c.rest;
    }
    // An empty path counts as existing, yet createFolderPath below refuses to create it.
    EXPECT_TRUE(folderExists(CString()));
}

TEST_F(CSystemFolders, createFolderPathCreatesWhatIsMissing)
{
    struct Case {
        std::string rest;
        std::string created;
    };
    // Covers one missing level, several, backslashes, repeated and trailing separators
    // ("//r1///r2/" gives r1/r2), and a folder that already exists, which still succeeds.
    const Case cases[] = {
        {"/a/b", "a/b"}, {"/n1/n2/n3", "n1/n2/n3"}, {"\\w1\\w2", "w1/w2"}, {"//r1///r2/", "r1/r2"}, {"/a", "a"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(createFolderPath(path(c.rest))) << c.rest;
        EXPECT_TRUE(std::filesystem::is_directory(m_root / c.created)) << c.rest;
    }
    EXPECT_FALSE(createFolderPath(CString()));
    EXPECT_FALSE(createFolderPath(path("/file/sub")));
    EXPECT_FALSE(std::filesystem::exists(m_root / "file" / "sub"));
}

} // namespace zul
