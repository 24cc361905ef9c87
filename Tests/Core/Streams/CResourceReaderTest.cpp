#include "Core/CResourceReader.h"
#include "Core/CDataSet.h"
#include "Core/CFileWriter.h"
#include "Core/CFourCC.h"
#include "Core/CMemoryReader.h"
#include "Core/CResourceIndex.h"
#include "StreamTestSupport.h"

#include <cstdio>

namespace zul {
namespace {

using test::Bytes;
using test::takeMessage;
using test::takeText;

alignas(4) const uint8_t kFirst[] = {3, 0, 0, 0, 'o', 'n', 'e'};
alignas(4) const uint8_t kSecond[] = {8, 0, 0, 0, 1, 0, 0, 0, 42, 0, 0, 0};
alignas(4) const uint8_t kReplaced[] = {3, 0, 0, 0, 't', 'w', 'o'};
alignas(4) const uint8_t kEmpty[] = {0, 0, 0, 0};

const CEmbeddedResource kTable[] = {
    {kFirst, "../../../Gfx/Fonts/base.fnt"},
    {kSecond, "numbers.ds"},
    {kEmpty, "empty"},
    {kReplaced, "../../../Gfx/Fonts/base.fnt"}, // the later entry wins
    {nullptr, nullptr},
};

// Data set of one counted number list: version 1, count, ints.
class CNumberSet : public CDataSet {
public:
    uint32_t getTypeCode() const override { return fourCC("nums"); }
    CError* load(CInputStream& input) override
    {
        int32_t version = 0;
        if (CError* error = input.readInt(version))
            return ZUL_ERROR_PASS(error, CString());
        if (version != 1)
            return ZUL_ERROR(CString(), "@zulstr_CNumberSet_load_Version Unknown version %1.",
                             CString::fromInt(version));
        numbers.clear();
        int32_t value = 0;
        CError* error = nullptr;
        while (!(error = input.readInt(value)))
            numbers.push_back(value);
        delete error; // the end of the data ends the list
        return nullptr;
    }
    CError* save(COutputStream& output) override
    {
        if (failSave)
            return ZUL_ERROR(CString(), "@zulstr_CNumberSet_save_Refused Refused.");
        if (CError* error = output.writeInt(1))
            return ZUL_ERROR_PASS(error, CString());
        for (int32_t value : numbers)
            if (CError* error = output.writeInt(value))
                return ZUL_ERROR_PASS(error, CString());
        return nullptr;
    }

    std::vector<int32_t> numbers;
    bool failSave = false;
};

class ResourceReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        CResourceIndex::clear();
        ASSERT_TRUE(CResourceIndex::addTable(kTable));
    }
    void TearDown() override { CResourceIndex::clear(); }
};

TEST_F(ResourceReader, embeddedNamesAreServedInPlace)
{
    EXPECT_EQ(CResourceIndex::count(), 3);
    CResourceReader reader;
    ASSERT_OK(reader.open(CString("../../../Gfx/Fonts/base.fnt")));
    EXPECT_TRUE(reader.isEmbedded());
    EXPECT_EQ(reader.getDataPtr(), kReplaced + 4);
    int64_t size = 0;
    EXPECT_OK(reader.getSize(size));
    EXPECT_EQ(size, 3);
    char text[3];
    EXPECT_OK(reader.read(text, 3));
    EXPECT_EQ(std::string(text, 3), "two");
    EXPECT_EQ(reader.getDataPtr(), nullptr);
    EXPECT_EQ(takeMessage(reader.read(text, 1)),
              "Premature end of memory resource while reading (pos 3, count 1, size 3).");

    ASSERT_OK(reader.open(CString("empty"))); // reopening replaces the inner reader
    EXPECT_OK(reader.getSize(size));
    EXPECT_EQ(size, 0);
}

TEST_F(ResourceReader, otherSpellingsAreOpenedAsFiles)
{
    CString wideName;
    wideName.assignWide(u"numbers.ds");
    CResourceReader reader;
    EXPECT_OK(reader.open(wideName)); // a 16-bit name compares by its codes
    EXPECT_TRUE(reader.isEmbedded());

    for (const char* name : {"..\\..\\..\\Gfx\\Fonts\\base.fnt", "Numbers.ds", "streams-no-such-resource"}) {
        const std::string text = takeText(reader.open(CString(name)));
        EXPECT_EQ(text.substr(0, text.find('\n')), std::string("Unable to open file '") + name +
                                                       "' for reading (error " + (name[0] == '.' ? "3" : "2") +
                                                       ", flags 0).");
        EXPECT_NE(text.find("CResourceReader"), std::string::npos);
    }
    uint8_t byte;
    EXPECT_EQ(takeMessage(reader.read(&byte, 1)), "Unable to read from file '' (error 6).");
}

TEST_F(ResourceReader, aFileIsReadWhenTheNameIsNotEmbedded)
{
    const char* name = "streams-test-resource.bin";
    {
        CFileWriter writer;
        ASSERT_OK(writer.open(CString(name), 0, false));
        ASSERT_OK(writer.write("\x01\x00\x00\x00\x07\x00\x00\x00", 8));
    }
    CNumberSet set;
    EXPECT_OK(set.loadFromResource(CString(name)));
    EXPECT_EQ(set.numbers, (std::vector<int32_t>{7}));
    std::remove(name);
}

TEST_F(ResourceReader, dataSetsMoveThroughResourcesAndBlocks)
{
    CNumberSet set;
    EXPECT_OK(set.loadFromResource(CString("numbers.ds")));
    EXPECT_EQ(set.numbers, (std::vector<int32_t>{42}));

    set.numbers = {1, -2, 300000};
    CDataBlock block;
    EXPECT_OK(set.saveToBlock(block));
    EXPECT_EQ(test::blockBytes(block), (Bytes{1, 0, 0, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0xE0, 0x93, 0x04, 0}));
    CNumberSet copy;
    EXPECT_OK(copy.loadFromBlock(block));
    EXPECT_EQ(copy.numbers, set.numbers);

    set.failSave = true;
    const std::string text = takeText(set.saveToBlock(block));
    EXPECT_EQ(text.substr(0, text.find('\n')), "Refused.");
    EXPECT_NE(text.find("CDataSet"), std::string::npos);
    EXPECT_EQ(block.size(), 16); // a failed save leaves the block as it was

    const std::string missing = takeText(set.loadFromResource(CString("streams-no-such-set")));
    EXPECT_EQ(missing.substr(0, missing.find('\n')),
              "Unable to open file 'streams-no-such-set' for reading (error 2, flags 0).");
    EXPECT_NE(missing.find("CDataSet"), std::string::npos);
}

} // namespace
} // namespace zul
