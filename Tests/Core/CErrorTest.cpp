/*
 * Tests an error report that grows as it passes up through the levels of a call. Appending to null
 * creates the report, and appending to an existing one returns the same object. A message adds its
 * own line and then a context line with the source position and an optional name, while an empty
 * message adds the context line alone. The lines are then read back directly, extracted as one
 * text, or sent to the log through an observer.
 */
#include "Core/CError.h"
#include "Core/CLog.h"

#include "Core/TestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zul {

namespace {

std::vector<std::string> linesOf(const CError* error)
{
    std::vector<std::string> lines;
    for (int i = 0; i < error->lineCount(); ++i)
        lines.push_back(narrowOf(error->line(i)));
    return lines;
}

// The first word, starting with @, is an identifier that is not shown; the numbered marks take the
// arguments that follow the message in the call.
const char* const kOpenError = "@zulstr_CFileReader_open_OpenError Unable to open file '%1' for reading (error %2, "
                               "flags %3).";

} // namespace

TEST(CError, messageLineDropsTheIdentifierAndContextLinesStackUp)
{
    CError* error = CError::append(nullptr, "Core/CFileReader.cpp", 436, CString(), kOpenError, "C:/x.bin", "2", "0");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(linesOf(error),
              (std::vector<std::string>{"Unable to open file 'C:/x.bin' for reading (error 2, flags 0).",
                                        "Core/CFileReader.cpp( 436 )"}));
    // With an empty message just one line is added, and the name goes behind the slashes.
    EXPECT_EQ(CError::append(error, "Core/CObject.cpp", 12, "plugin.modMain", CString()), error);
    EXPECT_EQ(linesOf(error),
              (std::vector<std::string>{"Unable to open file 'C:/x.bin' for reading (error 2, flags 0).",
                                        "Core/CFileReader.cpp( 436 )", "Core/CObject.cpp( 12 ) // plugin.modMain"}));
    // A level may add a message of its own between context lines.
    CError::append(error, "Core/CApp.cpp", 7, CString(), "@zulstr_CApp_init_Failed Start-up failed.");
    // The message takes index 3 and its context line index 4; at() throws if either is missing
    // instead of reading past the end.
    EXPECT_EQ(linesOf(error).at(3), "Start-up failed.");
    EXPECT_EQ(linesOf(error).at(4), "Core/CApp.cpp( 7 )");
    delete error;
}

TEST(CError, messageForms)
{
    struct Case {
        const char* message;
        const char* line;
    };
    // An identifier is cut only when a blank follows it, and just that one blank goes with it.
    // Without a leading @ the text stays whole. Five arguments are passed, so %6 becomes nothing,
    // and %% becomes a single percent sign.
    const Case cases[] = {
        {"@OnlyAnId", "@OnlyAnId"},
        {"No identifier %1", "No identifier A"},
        {"@zulstr_X_y_Z %1-%2-%3-%4-%5-%6", "A-B-C-D-E-"},
        {"@zulstr_X_y_Z  two blanks", " two blanks"},
        {"@zulstr_X_y_Z 100%% done", "100% done"},
    };
    for (const Case& c : cases) {
        CError* error = CError::append(nullptr, "f.cpp", 1, CString(), c.message, "A", "B", "C", "D", "E");
        ASSERT_EQ(error->lineCount(), 2) << c.message;
        EXPECT_EQ(narrowOf(error->line(0)), c.line) << c.message;
        delete error;
    }
}

TEST(CError, sixteenBitArgumentsMakeSixteenBitLines)
{
    CString euro;
    euro.assignWide(u"\u20AC");
    // The wide text serves both as context and as argument, so both lines have to turn 16-bit.
    CError* error = ZUL_ERROR(euro, "@zulstr_A_b_C Value %1.", euro);
    ASSERT_EQ(error->lineCount(), 2);
    EXPECT_TRUE(error->line(0).isWide());
    EXPECT_TRUE(error->line(1).isWide());
    // "Value " fills indexes 0 to 5, so the argument lands at 6.
    EXPECT_EQ(error->line(0).at(6), 0x20ACu);
    EXPECT_EQ(error->line(1).at(error->line(1).length() - 1), 0x20ACu);
    // The macro records this very file and line.
    EXPECT_NE(narrowOf(error->line(1)).find("CErrorTest.cpp( "), std::string::npos);
    // Passing on a null error yields null and creates no report, so a success stays a success.
    EXPECT_EQ(ZUL_ERROR_PASS(static_cast<CError*>(nullptr), "x"), nullptr);
    EXPECT_EQ(ZUL_ERROR_PASS(error, "ctx"), error);
    EXPECT_EQ(error->lineCount(), 3);
    EXPECT_FALSE(error->line(2).isWide());
    delete error;
}

TEST(CError, manyLevelsKeepTheirOrder)
{
    CError* error = CError::append(nullptr, "f.cpp", 0, CString(), "@m_a_b first");
    for (int level = 1; level <= 20; ++level)
        CError::append(error, "f.cpp", level, CString::fromInt(level), CString());
    // One message line, its context line and 20 levels make 22, which puts level n at index n + 1.
    ASSERT_EQ(error->lineCount(), 22);
    EXPECT_EQ(narrowOf(error->line(0)), "first");
    EXPECT_EQ(narrowOf(error->line(21)), "f.cpp( 20 ) // 20");
    delete error;
}

TEST(CError, extractText)
{
    CString text("stale");
    // A null error returns false but still empties the text, so a caller never sees an old
    // message.
    EXPECT_FALSE(CError::extractText(nullptr, text, true));
    EXPECT_TRUE(text.isEmpty());

    auto threeLines = [] {
        CError* error = CError::append(nullptr, "a.cpp", 1, CString(), "@x_y_z First.");
        CError::append(error, "b.cpp", 2, "obj", CString());
        return error;
    };
    // The last argument chooses between the message line alone and all lines; each line ends with
    // CR LF. No pointer to the report is kept here, so the test relies on extractText to dispose
    // of it.
    EXPECT_TRUE(CError::extractText(threeLines(), text, false));
    EXPECT_EQ(narrowOf(text), "First.\r\n");
    EXPECT_TRUE(CError::extractText(threeLines(), text, true));
    EXPECT_EQ(narrowOf(text), "First.\r\na.cpp( 1 )\r\nb.cpp( 2 ) // obj\r\n");
}

TEST(CError, logWritesEveryLineInOrderAndKeepsTheReport)
{
    std::vector<std::string> logged;
    // A lambda without captures converts to a plain function pointer, so the vector has to travel
    // through the context argument.
    CLog::setObserver([](const CString& line,
                         void* context) { static_cast<std::vector<std::string>*>(context)->push_back(narrowOf(line)); },
                      &logged);
    CError* error = CError::append(nullptr, "a.cpp", 1, CString(), "@x_y_z Broken %1.", "thing");
    CError::append(error, "b.cpp", 2, "plugin", CString());
    // log leaves the report alive, which the line count confirms; logAndDelete ends its life, so
    // error must not be used after it. A null report logs nothing.
    CError::log(error);
    EXPECT_EQ(error->lineCount(), 3);
    CError::logAndDelete(error);
    CError::log(nullptr);
    // The observer holds a pointer to the local vector and must be removed before the vector goes
    // out of scope.
    CLog::setObserver(nullptr, nullptr);
    const std::vector<std::string> once = {"Broken thing.", "a.cpp( 1 )", "b.cpp( 2 ) // plugin"};
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(logged, twice);
}

} // namespace zul
