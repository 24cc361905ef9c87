/*
 * Tests writing log lines to a file, with a fixture that gives each test its own path in the
 * temporary directory. The log path is shared state: a test sets it, writes lines and reads the
 * file back as raw bytes, and the teardown clears it for the next test.
 */
#include "Core/CLog.h"
#include "Core/CString.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zul {

namespace {

class CLogFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The address of the fixture goes into the name, so fixtures alive together in one process
        // do not share a file.
        m_path = std::filesystem::temp_directory_path() /
                 ("zul-log-" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".txt");
        m_pathText = m_path.string();
    }
    void TearDown() override
    {
        // The path is cleared before the file is removed, so no later line can bring the file
        // back. The error code overload keeps a file that was never created from throwing.
        CLog::setFilePath("");
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
    std::string contents() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void plant(const std::string& text) const { std::ofstream(m_path, std::ios::binary) << text; }

    std::filesystem::path m_path;
    std::string m_pathText;
};

} // namespace

TEST_F(CLogFile, shippedPathIsEmptyAndWritesNowhere)
{
    EXPECT_STREQ(CLog::filePath(), "");
    plant("untouched");
    writeLogLine("nothing");
    EXPECT_EQ(contents(), "untouched");
}

TEST_F(CLogFile, startsAFreshFileThenAppendsLinesWithCrLf)
{
    plant("from an earlier run\r\n");
    CLog::setFilePath(m_pathText.c_str());
    writeLogLine("first");
    CString wide;
    wide.assignWide(u"A\u00E9\u0141");
    writeLogLine(wide);
    writeLogLine(CString());
    // The planted text is gone, U+0141 is cut to its low byte 41, and an empty line still writes
    // its CR LF.
    EXPECT_EQ(contents(), "first\r\nA\xE9\x41\r\n\r\n");
}

TEST_F(CLogFile, anUnwritableFileDropsTheLine)
{
    std::string folder = (m_path.parent_path() / "zul-no-such-folder" / "log.txt").string();
    CLog::setFilePath(folder.c_str());
    writeLogLine("dropped");
    EXPECT_FALSE(std::filesystem::exists(folder));
    CLog::setFilePath(m_pathText.c_str());
    writeLogLine("kept");
    EXPECT_EQ(contents(), "kept\r\n");
}

} // namespace zul
