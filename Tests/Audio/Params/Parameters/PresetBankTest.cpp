/*
 * Tests the stored form of presets and preset banks: writing, reading back, rejecting damaged
 * data, and loading from files or embedded resources. Objects are filled with predictable entries,
 * written to bytes, read into another object and compared through the describe texts. Most failure
 * cases read into an object that already has contents, to show that a failed read leaves them as
 * they were. File tests share fixed file names and the global resource index, which PresetFiles
 * cleans up after each test.
 */
#include "Audio/Params/CAudioPreset.h"
#include "Audio/Params/CAudioPresetBank.h"
#include "Core/CFileWriter.h"
#include "Core/CMemoryReader.h"
#include "Core/CResourceIndex.h"
#include "ParamsTestSupport.h"

#include <cstdio>

namespace zul {
namespace {

CDataBlock blockOf(const Bytes& bytes)
{
    return CDataBlock(bytes.data(), int(bytes.size()));
}

Bytes bytesOf(const CDataBlock& block)
{
    return Bytes(block.data(), block.data() + block.size());
}

// Serves presets and banks alike, as both offer read with a reader. The reader exists only during
// the call, so target must have everything it needs when this returns.
template <class T> CError* readFrom(T& target, const Bytes& bytes)
{
    CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
    return target.read(reader);
}

// "name: key=bytes-size ..." of a preset.
std::string describe(const CAudioPreset& preset)
{
    // Lists the entries in key order, so the order of insertion does not show. Only sizes are
    // given; where the contents matter, tests compare the bytes as well.
    std::string text = textOf(preset.name()) + ":";
    for (auto it = preset.entries().begin(); it; ++it)
        text += " " + textOf(it.key()) + "=" + std::to_string(it.value().size());
    return text;
}

std::string describe(const CAudioPresetBank& bank)
{
    std::string text = textOf(bank.name()) + " [";
    for (int32_t i = 0; i < bank.presetCount(); ++i)
        text += (i ? " | " : "") + describe(*bank.preset(i));
    return text + "]";
}

void fillPreset(CAudioPreset& preset, const char* name, int entries)
{
    preset.setName(CString(name));
    for (int i = 0; i < entries; ++i) {
        // Entry i holds i * 20 + 1 bytes of value i + 1: entry0 has 1 byte, entry1 has 21 and
        // entry2 has 41.
        Bytes data(size_t(i * 20 + 1), uint8_t(i + 1)); // the later entries beyond the inline room
        preset.setEntry(CString(("entry" + std::to_string(i)).c_str()), blockOf(data));
    }
}

CError* writeFile(const char* path, const Bytes& contents, uint32_t id)
{
    // The writer goes out of scope on return, before a test loads the file again. A failed open
    // skips the write and its error is the one returned.
    CFileWriter writer;
    CError* error = writer.open(CString(path), 0, false);
    if (!error)
        error = writer.writeCompressedData(blockOf(contents), id);
    return error;
}

// The form is the name, the entry count, then key, size and bytes for each entry. Entries are
// added here in another order than they are written: "empty" comes first, and
// "io-params.group-names" precedes "io-params.grouping" because '-' sorts before 'i'. An entry
// without bytes is kept, with size 0.
TEST(Preset, FormInKeyOrder)
{
    CAudioPreset preset;
    preset.setName(CString("y0au:Test"));
    Bytes empty;
    EXPECT_EQ(savedBytes([&](COutputStream& out) { return preset.write(out); }), ([] {
                  Bytes b;
                  appendText(b, "y0au:Test");
                  appendInt(b, 0);
                  return b;
              }()));
    preset.setEntry(CString("io-params.grouping"), blockOf({1}));
    preset.setEntry(CString("io-params.group-names"), blockOf({2, 3}));
    preset.setEntry(CString("empty"), blockOf(empty));
    Bytes expected;
    appendText(expected, "y0au:Test");
    appendInt(expected, 3);
    appendText(expected, "empty");
    appendInt(expected, 0);
    appendText(expected, "io-params.group-names");
    appendInt(expected, 2);
    expected.insert(expected.end(), {2, 3});
    appendText(expected, "io-params.grouping");
    appendInt(expected, 1);
    expected.push_back(1);
    EXPECT_EQ(savedBytes([&](COutputStream& out) { return preset.write(out); }), expected);

    CAudioPreset back;
    ASSERT_TRUE(noError(readFrom(back, expected)));
    EXPECT_EQ(describe(back), "y0au:Test: empty=0 io-params.group-names=2 io-params.grouping=1");
}

TEST(Preset, ReadTable)
{
    struct Case {
        const char* what;
        Bytes bytes;
        const char* result; // the preset afterwards, or the error message
        bool fails;
    };
    // The count is given apart from the entries so that it can disagree with them. A size of zero
    // or less adds no data bytes, and extraBytes appends bytes that no entry covers.
    auto form = [](uint32_t count, std::vector<std::pair<const char*, int32_t>> entries, int extraBytes) {
        Bytes b;
        appendText(b, "n:x");
        appendInt(b, count);
        for (const auto& entry : entries) {
            appendText(b, entry.first);
            appendInt(b, uint32_t(entry.second));
            if (entry.second > 0)
                b.resize(b.size() + size_t(entry.second), 7);
        }
        b.resize(b.size() + size_t(extraBytes), 0);
        return b;
    };
    Case cases[] = {
        {"top bit of the count: no entries", form(0x80000001u, {}, 8), "n:x:", false},
        {"zero count", form(0, {}, 0), "n:x:", false},
        {"later duplicate wins", form(2, {{"a", 1}, {"a", 3}}, 0), "n:x: a=3", false},
        {"negative size", form(1, {{"a", -1}}, 0), "Invalid size 4294967295 of preset entry 'a'.", true},
        {"size beyond the data", form(1, {{"a", 0}}, 0), "", true},
        {"count beyond the data", form(3, {{"a", 1}}, 0), "", true},
    };
    // A size field far beyond the data must fail without taking its memory.
    cases[4].bytes.resize(cases[4].bytes.size() - 4);
    appendInt(cases[4].bytes, 0x7FFFFFF0u);
    cases[4].bytes.resize(cases[4].bytes.size() + 100, 1);
    for (Case& c : cases) {
        CAudioPreset preset;
        // Old contents serve both outcomes: a successful read must replace them completely, and a
        // failed one must leave them untouched.
        fillPreset(preset, "old:name", 2);
        CError* error = readFrom(preset, c.bytes);
        if (c.fails) {
            std::string message = firstLine(error);
            EXPECT_NE(message, "(no error)") << c.what;
            // An empty result means that some error is required but its wording is not checked.
            if (*c.result) {
                EXPECT_EQ(message, c.result) << c.what;
            }
            EXPECT_EQ(describe(preset), "old:name: entry0=1 entry1=21") << c.what;
        } else {
            EXPECT_TRUE(noError(error)) << c.what;
            EXPECT_EQ(describe(preset), c.result) << c.what;
        }
    }
}

TEST(Bank, ReadResizesToTheStoredCount)
{
    CAudioPresetBank three;
    three.setName(CString("Three"));
    for (int i = 0; i < 3; ++i)
        fillPreset(*three.preset(three.addPreset(CString())), ("p:" + std::to_string(i)).c_str(), i);
    CAudioPresetBank one;
    one.setName(CString("One"));
    fillPreset(*one.preset(one.addPreset(CString())), "q:only", 1);
    const Bytes threeForm = savedBytes([&](COutputStream& out) { return three.write(out); });
    const Bytes oneForm = savedBytes([&](COutputStream& out) { return one.write(out); });

    CAudioPresetBank bank;
    ASSERT_TRUE(noError(readFrom(bank, threeForm)));
    EXPECT_EQ(describe(bank), "Three [p:0: | p:1: entry0=1 | p:2: entry0=1 entry1=21]");
    // The same bank shrinks from three presets to one and then grows back. Slot 0 holds entry0 in
    // between, while "p:0" has no entries, so a leftover entry would show in the last comparison.
    ASSERT_TRUE(noError(readFrom(bank, oneForm)));
    EXPECT_EQ(describe(bank), "One [q:only: entry0=1]");
    ASSERT_TRUE(noError(readFrom(bank, threeForm)));
    EXPECT_EQ(describe(bank), describe(three));

    CAudioPresetBank copy;
    // Assigning twice checks that a copy, too, replaces earlier contents and grows from one preset
    // to three.
    copy.assign(one);
    copy.assign(three);
    EXPECT_EQ(describe(copy), describe(three));
    // describe shows only sizes, so one of the longer entries, 21 bytes, is compared byte by byte.
    EXPECT_EQ(bytesOf(*copy.preset(2)->entry(CString("entry1"))), bytesOf(*three.preset(2)->entry(CString("entry1"))));
}

TEST(Bank, FailedReadLeavesTheBank)
{
    CAudioPresetBank bank;
    bank.setName(CString("Session Bank"));
    fillPreset(*bank.preset(bank.addPreset(CString())), "y0au:Default", 2);
    const std::string before = describe(bank);
    Bytes hugeCount;
    appendText(hugeCount, "big");
    // The largest positive count with nothing behind it: the read has to fail at the missing data.
    // The name "big" comes before the count, yet the bank must keep its old name.
    appendInt(hugeCount, 0x7FFFFFFFu);
    Bytes topBit;
    appendText(topBit, "neg");
    appendInt(topBit, 0x80000000u);
    Bytes truncated = savedBytes([&](COutputStream& out) { return bank.write(out); });
    // Cuts into the 21 bytes of the last entry, so the read fails only after the bank name and
    // nearly the whole preset have been read. The bank may therefore change only once everything
    // has been read.
    truncated.resize(truncated.size() - 3);
    for (const Bytes* bytes : {&hugeCount, &topBit, &truncated}) {
        EXPECT_NE(firstLine(readFrom(bank, *bytes)), "(no error)");
        EXPECT_EQ(describe(bank), before);
    }
    // 0x80000000 is reported as unsigned, 2147483648. Unlike a preset's entry count, a bank count
    // with the top bit set is an error.
    EXPECT_EQ(firstLine(readFrom(bank, topBit)), "Invalid preset count 2147483648.");
}

class PresetFiles : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A test may not have written both files; the result of remove is ignored, so a missing
        // one does no harm.
        std::remove("prm2-test.cpf");
        std::remove("prm2-test.cbf");
        // The index is global and is searched before the disk, so a table left in it would hide
        // the file of the same name in a later test.
        CResourceIndex::clear();
    }
};

TEST_F(PresetFiles, RoundTripsThroughFiles)
{
    CAudioPresetBank bank;
    bank.setName(CString("Factory ROM"));
    for (int i = 0; i < 10; ++i)
        fillPreset(*bank.preset(bank.addPreset(CString())), ("y0au:Preset " + std::to_string(i)).c_str(), i % 4);
    ASSERT_TRUE(noError(writeFile("prm2-test.cbf", savedBytes([&](COutputStream& out) { return bank.write(out); }),
                                  CAudioPresetBank::kFileId)));
    CAudioPresetBank loaded;
    ASSERT_TRUE(noError(loaded.loadFile(CString("prm2-test.cbf"))));
    EXPECT_EQ(describe(loaded), describe(bank));
    for (int i = 0; i < 10; ++i)
        for (auto it = bank.preset(i)->entries().begin(); it; ++it)
            EXPECT_EQ(bytesOf(*loaded.preset(i)->entry(it.key())), bytesOf(it.value()));

    CAudioPreset preset;
    // Preset 3 has three entries, the most that occur in this bank.
    preset.assign(*bank.preset(3));
    ASSERT_TRUE(noError(writeFile("prm2-test.cpf", savedBytes([&](COutputStream& out) { return preset.write(out); }),
                                  CAudioPreset::kFileId)));
    CAudioPreset back;
    ASSERT_TRUE(noError(back.loadFile(CString("prm2-test.cpf"))));
    EXPECT_EQ(describe(back), describe(preset));

    // A bank file is no preset file: refused at the block id, nothing lost.
    EXPECT_EQ(firstLine(back.loadFile(CString("prm2-test.cbf"))),
              "Invalid ID encountered when reading compressed data (expected 1936879713, read 1802396257).");
    EXPECT_EQ(describe(back), describe(preset));
    EXPECT_NE(firstLine(loaded.loadFile(CString("prm2-no-such-file.cbf"))), "(no error)");
    EXPECT_EQ(describe(loaded), describe(bank));
}

TEST_F(PresetFiles, EmbeddedBankIsFoundBeforeAFile)
{
    CAudioPresetBank bank;
    bank.setName(CString("Embedded"));
    fillPreset(*bank.preset(bank.addPreset(CString())), "y0au:Default", 3);
    CMemoryWriteBuffer buffer;
    // The same compressed form that a file would hold is built in memory here, with the bank's id.
    CDataBlock form(blockOf(savedBytes([&](COutputStream& out) { return bank.write(out); })));
    ASSERT_TRUE(noError(buffer.writeCompressedData(form, CAudioPresetBank::kFileId)));
    CDataBlock block;
    ASSERT_TRUE(noError(buffer.moveTo(block, true)));
    // Static, because TearDown clears the index only after the locals of the test body are gone.
    // The clear below matters when the test runs more than once in a process, as the bytes of the
    // earlier run would still be there.
    static Bytes record;
    record.clear();
    // An embedded record is the block's size followed by its bytes.
    appendInt(record, uint32_t(block.size()));
    record.insert(record.end(), block.data(), block.data() + block.size());
    static CEmbeddedResource table[2];
    // The address is taken only after the last insert, since a growing vector may move its bytes.
    // The pair of null pointers ends the table.
    table[0] = {record.data(), "prm2-test.cbf"};
    table[1] = {nullptr, nullptr};
    ASSERT_TRUE(CResourceIndex::addTable(table));
    // A decoy with the same name and a matching id, whose three bytes are no bank. The load can
    // succeed with the embedded contents only if the table is looked up before the disk.
    ASSERT_TRUE(noError(writeFile("prm2-test.cbf", Bytes{1, 2, 3}, CAudioPresetBank::kFileId)));
    CAudioPresetBank loaded;
    ASSERT_TRUE(noError(loaded.loadFile(CString("prm2-test.cbf"))));
    EXPECT_EQ(describe(loaded), describe(bank));
}

} // namespace
} // namespace zul
