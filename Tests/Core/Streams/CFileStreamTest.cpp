/*
 * Runs the file reader and writer against a real file on disk. The fixture's helpers write a whole
 * file and read it back, and the tests use them to check rewriting, appending, positioning, short
 * reads and path handling. The remaining tests need no file and compare the exact error texts of
 * failed opens and of streams that hold no open file. A stream has to be opened before use, and
 * closing it clears the path it reports.
 */
#include "Core/CFileReader.h"
#include "Core/CFileWriter.h"
#include "StreamTestSupport.h"

#include <cstdio>

namespace zul {
namespace {

using test::Bytes;
using test::takeMessage;

// A file in the test's working folder, removed again afterwards.
class FileStreams : public ::testing::Test {
protected:
    // Runs even when a test stops at a fatal assertion, so no file is left for the next test. The
    // result of remove is ignored.
    void TearDown() override { std::remove(kName); }

    // Passing false as the last argument of open replaces existing contents, so each call defines
    // the complete file.
    void writeFile(const Bytes& bytes)
    {
        CFileWriter writer;
        ASSERT_OK(writer.open(CString(kName), 0, false));
        ASSERT_OK(writer.write(bytes.data(), static_cast<int32_t>(bytes.size())));
        ASSERT_OK(writer.close());
    }

    // Uses the non-fatal checks because gtest's fatal ones can only stand in functions returning
    // void. A failed open therefore still runs on, with size staying 0 if getSize does not set it.
    Bytes readFile()
    {
        CFileReader reader;
        EXPECT_OK(reader.open(CString(kName), 0));
        int64_t size = 0;
        EXPECT_OK(reader.getSize(size));
        Bytes bytes(static_cast<size_t>(size));
        EXPECT_OK(reader.read(bytes.data(), static_cast<int32_t>(size)));
        return bytes;
    }

    static constexpr const char* kName = "streams-test-file.bin";
};

TEST_F(FileStreams, writerRewritesAndAppends)
{
    writeFile(test::pseudoRandomBytes(500, 1));
    writeFile({1, 2, 3}); // rewriting truncates the longer file
    EXPECT_EQ(readFile(), (Bytes{1, 2, 3}));

    CFileWriter writer;
    // Opening with true keeps the contents and starts at the end, hence position 3. The position
    // stays movable: after 4 and 5 are added, going back to 0 replaces the first byte with 9
    // instead of adding a sixth one.
    ASSERT_OK(writer.open(CString(kName), 0, true));
    int64_t position = 0;
    EXPECT_OK(writer.getPosition(position));
    EXPECT_EQ(position, 3);
    EXPECT_OK(writer.write("\x04\x05", 2));
    EXPECT_OK(writer.setPosition(0));
    EXPECT_OK(writer.write("\x09", 1));
    int64_t size = 0;
    EXPECT_OK(writer.getSize(size));
    EXPECT_EQ(size, 5);
    EXPECT_OK(writer.close());
    EXPECT_EQ(readFile(), (Bytes{9, 2, 3, 4, 5}));
}

TEST_F(FileStreams, readerPositionsAndReportsTheEnd)
{
    writeFile(test::pseudoRandomBytes(100, 2));
    CFileReader reader;
    ASSERT_OK(reader.open(CString(kName), 0));
    // A negative count moves backwards, so 40 and then -10 end at 30 and leave 70 of the 100 bytes
    // to read.
    EXPECT_OK(reader.consume(40));
    EXPECT_OK(reader.consume(-10));
    int64_t position = 0;
    EXPECT_OK(reader.getPosition(position));
    EXPECT_EQ(position, 30);
    uint8_t buffer[200];
    // The count goes in as the number wanted and comes back as the number read, so it must be set
    // again before each call. Reaching the end is reported as 0 bytes, not as an error.
    int32_t count = 200;
    EXPECT_OK(reader.readStreamed(buffer, &count));
    EXPECT_EQ(count, 70);
    count = 200;
    EXPECT_OK(reader.readStreamed(buffer, &count));
    EXPECT_EQ(count, 0);
    // Unlike readStreamed, read insists on the full count: from 95 only 5 of the 10 bytes exist.
    EXPECT_OK(reader.setPosition(95));
    EXPECT_EQ(takeMessage(reader.read(buffer, 10)),
              "Unable to read from file 'streams-test-file.bin' (required 10 bytes, read 5 bytes).");
    // The position appears in the message as an unsigned 32-bit number, so -1 reads 4294967295.
    // The comparison stops before the system's error number.
    EXPECT_EQ(takeMessage(reader.setPosition(-1))
                  .rfind("Unable to set file's 'streams-test-file.bin' reading "
                         "position to 4294967295 (error ",
                         0),
              0u);
    EXPECT_EQ(reader.getDataPtr(), nullptr);
}

TEST_F(FileStreams, backslashesNameTheSameFile)
{
    writeFile({7, 7});
    CFileReader reader;
    EXPECT_OK(reader.open(CString(".\\streams-test-file.bin"), 0));
    EXPECT_EQ(reader.path(), ".\\streams-test-file.bin"); // kept as given
    EXPECT_OK(reader.close());
    EXPECT_OK(reader.close()); // the second close does nothing
    EXPECT_TRUE(reader.path().isEmpty());
}

TEST(FileStreamErrors, openFailuresCarryPathCodeAndFlags)
{
    struct Case {
        const char* path;
        bool writer;
        const char* message;
    };
    // The codes match the Windows numbers, 2 for a missing file and 3 for a missing folder. The
    // writer has only the folder case, since opening a missing file for rewriting creates it.
    const Case cases[] = {
        {"streams-test-missing.bin", false,
         "Unable to open file 'streams-test-missing.bin' for reading (error 2, flags 0)."},
        {"streams-no-folder/x.bin", false,
         "Unable to open file 'streams-no-folder/x.bin' for reading (error 3, flags 0)."},
        {"streams-no-folder/x.bin", true,
         "Unable to open file 'streams-no-folder/x.bin' for rewriting (error 3, flags 0)."},
    };
    for (const Case& c : cases) {
        std::string message;
        if (c.writer) {
            CFileWriter writer;
            message = takeMessage(writer.open(CString(c.path), 0, false));
        } else {
            CFileReader reader;
            message = takeMessage(reader.open(CString(c.path), 0));
        }
        EXPECT_EQ(message, c.message);
    }
}

TEST(FileStreamErrors, aReaderThatFailedToOpenReportsAnInvalidHandle)
{
    // A failed open does not keep the path, which is why the later messages name ''. Error 6 is
    // the Windows code for an invalid handle, and a writer that was never opened reports it too.
    CFileReader reader;
    EXPECT_NE(takeMessage(reader.open(CString("streams-test-missing.bin"), 0)), "");
    EXPECT_TRUE(reader.path().isEmpty());
    uint8_t byte = 0;
    EXPECT_EQ(takeMessage(reader.read(&byte, 1)), "Unable to read from file '' (error 6).");
    int64_t size = 0;
    EXPECT_EQ(takeMessage(reader.getSize(size)), "Unable to get file's '' size (error 6).");
    CFileWriter writer;
    EXPECT_EQ(takeMessage(writer.write(&byte, 1)), "Unable to write to file '' (error 6).");
}

} // namespace
} // namespace zul
