#include "Core/Application/AppTestSupport.h"

#include "Core/CApplication.h"
#include "Core/CApplicationData.h"
#include "Core/CApplicationHolder.h"
#include "Core/CBridge.h"
#include "Core/CBridgeRecord.h"
#include "Core/CFileReader.h"
#include "Core/CFourCC.h"

#include <memory>

#if !defined(_WIN32)
#include <csignal>
#include <sys/resource.h>
#endif

namespace zul::app_test {
namespace {

const uint32_t kList = fourCC("alst");
const uint32_t kString = fourCC("dstr");
const uint32_t kRaw = fourCC("adat");

constexpr const char* kFolder = "Maker/Plug-Ins/Product/";

// A store of its own per test, with roots, a library folder and embedded
// defaults inside a temporary folder.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path library = temp / "library" / "plug.dll";
        fs::create_directories(library.parent_path());
        const CString wide = cpath(library).toWide();
        CApplicationHolder::recordModulePath(wide.chars16(), wide.length());
        store = freshStore();
    }

    std::unique_ptr<CApplicationData> freshStore(bool userRoot = true, bool commonRoot = true)
    {
        auto made = std::make_unique<CApplicationData>(kFolder, "Product/", "AppDataTest_");
        made->setRoots(userRoot ? cpath(temp / "user") : CString(), commonRoot ? cpath(temp / "common") : CString());
        return made;
    }

    fs::path userFile(const std::string& name) const { return temp / "user" / kFolder / name; }
    fs::path commonFile(const std::string& name) const { return temp / "common" / kFolder / name; }
    fs::path libraryFile(const std::string& name) const { return temp / "library" / "Product" / name; }

    Bytes read(const std::string& name, uint32_t tag, bool reread = false)
    {
        CDataBlock block;
        store->readItem(cstring(name), block, tag, reread);
        return bytesOf(block);
    }
    bool write(const std::string& name, const std::string& payload, uint32_t tag = kList)
    {
        return store->writeItem(cstring(name), blockOf(bytesOf(payload)), this, tag);
    }

    TempFolder temp;
    TestResources resources;
    std::unique_ptr<CApplicationData> store;
};

// Records the store's notifications and reads the item again from inside
// them, as a shared attribute's listeners may.
class RecordingBridge : public CBridge {
public:
    RecordingBridge(CApplicationData& store, const char* name) : m_store(store), m_name(name)
    {
        attach(&store, &m_name);
    }
    void onBridgeNotify(const CBridgeRecord* record) override
    {
        senders.push_back(record->sender);
        channels.push_back(record->channel);
        CDataBlock block;
        m_store.readItem(m_name, block, kList, false);
        seen = bytesOf(block);
    }
    std::vector<const void*> senders;
    std::vector<int32_t> channels;
    Bytes seen;

private:
    CApplicationData& m_store;
    CString m_name;
};

TEST_F(StoreTest, ReadsTheFirstSourceThatExists)
{
    struct Case {
        bool user, common, library, embedded;
        const char* winner;
    };
    const Case cases[] = {
        {true, true, true, true, "user"},      {false, true, true, true, "common"},
        {false, false, true, true, "library"}, {false, false, false, true, "embedded"},
        {true, false, false, true, "user"},    {false, true, false, false, "common"},
        {false, false, false, false, ""},
    };
    int serial = 0;
    for (const Case& c : cases) {
        const std::string name = "list-" + std::to_string(serial++);
        if (c.user)
            writeFile(userFile(name), compressed(kList, bytesOf("user")));
        if (c.common)
            writeFile(commonFile(name), compressed(kList, bytesOf("common")));
        if (c.library)
            writeFile(libraryFile(name), compressed(kList, bytesOf("library")));
        if (c.embedded)
            resources.add("AppDataTest_" + name, compressed(kList, bytesOf("embedded")));
        resources.install();
        store = freshStore();
        EXPECT_EQ(read(name, kList), bytesOf(c.winner)) << name;
    }
}

TEST_F(StoreTest, WithoutAnAllUsersFolderReadsSkipItAndWritesWork)
{
    writeFile(commonFile("list"), compressed(kList, bytesOf("common")));
    resources.add("AppDataTest_list", compressed(kList, bytesOf("embedded")));
    resources.install();
    store = freshStore(true, false);
    EXPECT_EQ(read("list", kList), bytesOf("embedded"));
    EXPECT_TRUE(write("list", "mine"));
    EXPECT_EQ(readFile(userFile("list")), compressed(kList, bytesOf("mine")));
}

TEST_F(StoreTest, AFileOfAnotherTypeReadsAsEmptyAndHidesTheDefault)
{
    writeFile(userFile("list"), compressed(kRaw, bytesOf("raw")));
    resources.add("AppDataTest_list", compressed(kList, bytesOf("embedded")));
    resources.install();
    EXPECT_EQ(read("list", kList), Bytes());
}

TEST_F(StoreTest, ADamagedFileReadsAsMissingWithALogLine)
{
    const Bytes good = compressed(kList, bytesOf(std::string(300, 'x') + "tail"));
    Bytes flipped = good;
    flipped[good.size() / 2] ^= 0x55;
    const std::vector<Bytes> damaged = {
        Bytes(),                                             // empty file
        Bytes(good.begin(), good.begin() + 6),               // cut inside the header
        Bytes(good.begin(), good.begin() + good.size() / 2), // cut inside the stream
        flipped,                                             // damaged stream
        Bytes(64, 0xFF),                                     // not a block at all
    };
    int serial = 0;
    for (const Bytes& bytes : damaged) {
        const std::string name = "damaged-" + std::to_string(serial++);
        writeFile(userFile(name), bytes);
        LogCapture log;
        EXPECT_EQ(read(name, kList), Bytes()) << name;
        EXPECT_TRUE(log.containsPart("'" + name + "' is unreadable")) << name;
    }
}

TEST_F(StoreTest, TheCacheAnswersUntilAReReadOrAReload)
{
    ASSERT_TRUE(write("list", "first"));
    writeFile(userFile("list"), compressed(kList, bytesOf("second")));
    EXPECT_EQ(read("list", kList), bytesOf("first"));
    // Another tag than the cached one reads as empty without the disk.
    EXPECT_EQ(read("list", kString), Bytes());
    EXPECT_EQ(read("list", kList, true), bytesOf("second"));
    // A failed re-read keeps the cached value.
    writeFile(userFile("list"), Bytes(10, 0));
    EXPECT_EQ(read("list", kList, true), bytesOf("second"));

    writeFile(userFile("list"), compressed(kList, bytesOf("third")));
    store->setRoots(cpath(temp / "user"), cpath(temp / "common"));
    EXPECT_EQ(read("list", kList), bytesOf("third"));
}

TEST_F(StoreTest, WritingReplacesTheFileAndNotifiesTheItemsBridges)
{
    RecordingBridge listener(*store, "list");
    RecordingBridge other(*store, "other");
    ASSERT_TRUE(write("list", "value"));
    EXPECT_EQ(readFile(userFile("list")), compressed(kList, bytesOf("value")));
    ASSERT_EQ(listener.senders.size(), 1u);
    EXPECT_EQ(listener.senders[0], this);
    EXPECT_EQ(listener.channels[0], listener.channel());
    EXPECT_EQ(listener.seen, bytesOf("value"));
    EXPECT_TRUE(other.senders.empty());
    // Only the item's file is left in the folder: no temporary beside it.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(userFile("list").parent_path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST_F(StoreTest, AFailedWriteKeepsTheNewValueCachedAndNotifiesNobody)
{
    fs::create_directories(userFile("list") / "blocker");
    RecordingBridge listener(*store, "list");
    LogCapture log;
    EXPECT_FALSE(write("list", "value"));
    EXPECT_TRUE(listener.senders.empty());
    EXPECT_TRUE(log.containsPart("'list' could not be written"));
    EXPECT_EQ(read("list", kList), bytesOf("value"));
    for (const auto& entry : fs::directory_iterator(userFile("list").parent_path()))
        EXPECT_EQ(entry.path().filename(), "list");
}

#if !defined(_WIN32)
// A disk that fills up in the middle of a write: the file size limit makes
// the write fail after its first bytes, as ENOSPC would.
TEST_F(StoreTest, AWriteCutShortLeavesTheOlderValueInPlace)
{
    ASSERT_TRUE(write("list", "older"));
    Bytes noise(256 * 1024);
    uint32_t state = 12345;
    for (uint8_t& byte : noise)
        byte = static_cast<uint8_t>((state = state * 1664525u + 1013904223u) >> 24);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool written = store->writeItem(cstring("list"), blockOf(noise), this, kList);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(written);
    store->setRoots(cpath(temp / "user"), cpath(temp / "common"));
    EXPECT_EQ(read("list", kList), bytesOf("older"));
}
#endif

TEST_F(StoreTest, NamesThatCouldLeaveTheFolderAreRefused)
{
    const char* refused[] = {"",    ".",   "..", "...", "../escape", "a/b",       "a\\b",
                             "C:x", "x:y", " ",  "a*b", "a?b",       "tab\tname", "a|b"};
    for (const char* name : refused) {
        LogCapture log;
        EXPECT_FALSE(CApplicationData::isValidItemName(cstring(name))) << name;
        EXPECT_FALSE(write(name, "value")) << name;
        EXPECT_EQ(read(name, kList), Bytes()) << name;
        EXPECT_TRUE(log.containsPart("name refused")) << name;
    }
    EXPECT_FALSE(fs::exists(temp / "user")) << "a refused write touched the disk";
    EXPECT_FALSE(fs::exists(temp / "escape"));

    CString wide("price-");
    wide.appendChar(0x20AC);
    for (const CString& name : {cstring("ui-scale"), cstring("x.y"), cstring("a b"), cstring(".hidden"), wide}) {
        EXPECT_TRUE(CApplicationData::isValidItemName(name)) << text(name);
        EXPECT_TRUE(store->writeItem(name, blockOf(bytesOf("v")), this, kList)) << text(name);
    }
    store->setRoots(cpath(temp / "user"), cpath(temp / "common"));
    CDataBlock block;
    store->readItem(wide, block, kList, false);
    EXPECT_EQ(bytesOf(block), bytesOf("v"));
}

// Items are shared by instances (and by the maker's other plug-ins): another
// one reading the item's file at that moment must not make the write fail.
TEST_F(StoreTest, AnItemIsReplacedWhileAnotherReaderHasItsFileOpen)
{
    ASSERT_TRUE(write("list", "older"));
    CFileReader otherInstance;
    ASSERT_EQ(otherInstance.open(cpath(userFile("list")), 0), nullptr);
    EXPECT_TRUE(write("list", "newer"));
    CDataBlock stillOpen;
    EXPECT_EQ(otherInstance.readCompressedData(stillOpen, kList), nullptr);
    EXPECT_EQ(bytesOf(stillOpen), bytesOf("older")) << "the reader keeps the file it opened";
    otherInstance.close();
    store = freshStore();
    EXPECT_EQ(read("list", kList), bytesOf("newer"));
    for (const auto& entry : fs::directory_iterator(userFile("list").parent_path()))
        EXPECT_EQ(entry.path().filename(), "list");
}

// Names that Windows keeps for devices or changes on the way to the disk
// (a final dot or blank is dropped) would write another file than the item's,
// or none; a name is short enough for its temporary file to fit the file
// system's name limit.
TEST_F(StoreTest, NamesWindowsWouldRefuseOrAlterAreRefused)
{
    const char* refused[] = {"CON",  "con",    "Con.txt", "PRN",   "AUX",  "NUL",      "nul.tar.gz",
                             "COM1", "com9",   "COM1.x",  "LPT1",  "lpt9", "LPT3.log", "COM0",
                             "LPT0", "NUL .x", "name.",   "name ", "a. ",  "CON ",     "AUX.."};
    for (const char* name : refused) {
        LogCapture log;
        EXPECT_FALSE(CApplicationData::isValidItemName(cstring(name))) << name;
        EXPECT_FALSE(write(name, "value")) << name;
        EXPECT_TRUE(log.containsPart("name refused")) << name;
    }
    CString superscript("COM");
    superscript.appendChar(0xB9);
    EXPECT_FALSE(CApplicationData::isValidItemName(superscript));
    EXPECT_FALSE(fs::exists(temp / "user")) << "a refused write touched the disk";

    const std::string longest(CApplicationData::kMaxItemNameLength, 'n');
    for (const char* name : {"CONSOLE", "COM10", "LPT", "COMA", "xCON", "nul-list", "CON-x.txt", ".a", "a.b"}) {
        EXPECT_TRUE(CApplicationData::isValidItemName(cstring(name))) << name;
        EXPECT_TRUE(write(name, "value")) << name;
    }
    EXPECT_TRUE(write(longest, "value"));
    EXPECT_FALSE(CApplicationData::isValidItemName(cstring(longest + "n")));
    EXPECT_FALSE(write(longest + "n", "value"));
    store = freshStore();
    EXPECT_EQ(read(longest, kList), bytesOf("value"));
}

TEST_F(StoreTest, WithoutAUserFolderDefaultsStillReadAndNothingIsWritten)
{
    resources.add("AppDataTest_list", compressed(kList, bytesOf("embedded")));
    resources.install();
    store = freshStore(false, true);
    RecordingBridge listener(*store, "list");
    EXPECT_EQ(read("list", kList), bytesOf("embedded"));
    EXPECT_FALSE(write("list", "value"));
    EXPECT_TRUE(listener.senders.empty());
    EXPECT_EQ(read("list", kList), bytesOf("embedded"));

    // A user folder that cannot be created: the same.
    writeFile(temp / "user-file", bytesOf("x"));
    store = std::make_unique<CApplicationData>(kFolder, "Product/", "AppDataTest_");
    store->setRoots(cpath(temp / "user-file"), CString());
    EXPECT_FALSE(write("list", "value"));
    EXPECT_EQ(read("list", kList), bytesOf("embedded"));
}

TEST_F(StoreTest, ItemIdsStartAtOneAndStay)
{
    const CString a("a"), b("b");
    EXPECT_EQ(store->getBridgeChannel(&a), 1);
    EXPECT_EQ(store->getBridgeChannel(&b), 2);
    EXPECT_EQ(store->getBridgeChannel(&a), 1);
    read("c", kList);
    const CString c("c");
    EXPECT_EQ(store->getBridgeChannel(&c), 3);
    store->setRoots(cpath(temp / "user"), CString());
    EXPECT_EQ(store->getBridgeChannel(&b), 2);
}

TEST_F(StoreTest, StringItemsFallBackToTheirDefault)
{
    const CString name("text");
    EXPECT_EQ(text(store->readStringItem(name, CString("default"))), "default");
    ASSERT_TRUE(store->writeStringItem(name, CString(), this));
    EXPECT_EQ(text(store->readStringItem(name, CString("default"))), "");
    ASSERT_TRUE(store->writeStringItem(name, CString("stored"), this));
    EXPECT_EQ(readFile(userFile("text")), compressed(kString, persistedString("stored")));

    writeFile(userFile("broken"), compressed(kString, Bytes{0xFF, 0xFF, 0, 0}));
    LogCapture log;
    EXPECT_EQ(text(store->readStringItem(CString("broken"), CString("default"))), "");
    EXPECT_FALSE(log.lines.empty());
}

} // namespace
} // namespace zul::app_test
