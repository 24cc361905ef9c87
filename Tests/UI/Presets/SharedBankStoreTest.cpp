/*
 * Checks how shared banks are stored and how several managers stay in step through one store item.
 * The first tests work on CSharedBankList alone, comparing its output with bytes assembled by hand
 * and feeding it damaged items. The rest run managers against the store: an edit writes the item
 * at once, but other managers reread it only when pumpNotifications runs. Much of what is tested
 * lies in that gap, so where a pump stands, or is left out, matters.
 */
#include "Core/CGlobalData.h"
#include "Core/CLocalData.h"
#include "UI/Presets/PresetManagerTestSupport.h"

namespace zul::presets_test {

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the lowest byte first, whatever the machine's own order: 0x0FFFFFFF becomes FF FF FF 0F.
void put32(Bytes& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// The length counts UTF-8 bytes, not characters, and no terminator follows. The second bank's name
// in goldenItem has 8 characters but a length of 11.
void putString(Bytes& out, const std::string& utf8)
{
    put32(out, uint32_t(utf8.size()));
    out.insert(out.end(), utf8.begin(), utf8.end());
}

CDataBlock blockOf(const Bytes& bytes)
{
    return CDataBlock(bytes.data(), int(bytes.size()));
}

Bytes bytesOf(const CDataBlock& block)
{
    return Bytes(block.data(), block.data() + block.size());
}

// Names beyond ASCII are decoded explicitly as UTF-8 here, so the comparison does not depend on
// how a plain char string is converted.
CString utf8(const char* bytes)
{
    CString text;
    text.assignUtf8(bytes);
    return text;
}

Strings bankNames(const CSharedBankList& list)
{
    Strings names;
    for (int32_t k = 0; k < list.count(); ++k)
        names.push_back(text(list.bank(k)->name()));
    return names;
}

// Two banks: "Mixing" with one preset of one entry, and an empty bank with
// a name beyond ASCII.
Bytes goldenItem()
{
    // Each level gives its count before its records: banks, then per bank a name and its presets,
    // then per preset a name and its entries, then per entry a key, a size and the bytes. The item
    // ends with the empty bank's preset count, which the truncation tests cut into.
    Bytes out;
    put32(out, 2);
    putString(out, "Mixing");
    put32(out, 1);
    putString(out, "y0au:Warm");
    put32(out, 1);
    putString(out, "gain");
    put32(out, 3);
    out.insert(out.end(), {9, 8, 7});
    putString(out, "M\xC3\xA4ster \xE2\x98\x83");
    put32(out, 0);
    return out;
}

} // namespace

// Tests writing and reading separately: the written bytes are compared with the hand-made item
// first, so an error made the same way in both directions cannot cancel out.
TEST(SharedBankList, theItemHoldsACountAndTheBankRecordsInUtf8)
{
    CSharedBankList list;
    CAudioPresetBank* mixing = list.insertBank(0, CString("Mixing"));
    CAudioPreset* warm = mixing->insertPreset(0, CString("y0au:Warm"));
    const uint8_t entry[] = {9, 8, 7};
    warm->setEntry(CString("gain"), CDataBlock(entry, 3));
    list.insertBank(1, utf8("M\xC3\xA4ster \xE2\x98\x83"));
    CDataBlock content;
    ASSERT_EQ(firstLine(list.serialise(content)), "");
    EXPECT_EQ(bytesOf(content), goldenItem());

    CSharedBankList read;
    ASSERT_EQ(firstLine(read.parse(content)), "");
    ASSERT_EQ(read.count(), 2);
    EXPECT_EQ(read.bank(1)->name().compare(utf8("M\xC3\xA4ster \xE2\x98\x83")), 0);
    EXPECT_EQ(read.bank(1)->presetCount(), 0);
    EXPECT_EQ(text(read.bank(0)->preset(0)->name()), "y0au:Warm");
}

// Parses an item from a fixture file and serialises it again; equal bytes show that nothing in it
// is lost or reordered.
TEST_F(PresetManagerTest, theToolsSharedBankItemReadsBackByteForByte)
{
    const Bytes written = inflatedFileBytes(fixture("SharedBanks.alst"), CSharedBankList::kTypeTag);
    CSharedBankList list;
    ASSERT_EQ(firstLine(list.parse(blockOf(written))), "");
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(text(list.bank(0)->name()), "Mixing");
    EXPECT_EQ(list.bank(1)->name().compare(utf8("M\xC3\xA4ster \xE2\x98\x83")), 0);
    CDataBlock again;
    ASSERT_EQ(firstLine(list.serialise(again)), "");
    EXPECT_EQ(bytesOf(again), written);
}

// Damage never costs the banks held so far: the list is parsed aside.
TEST(SharedBankList, aDamagedItemLeavesTheBanksAsTheyWere)
{
    CSharedBankList list;
    ASSERT_EQ(firstLine(list.parse(blockOf(goldenItem()))), "");
    Bytes truncated = goldenItem();
    // Cuts three of the four bytes of the last preset count, so the damage shows only after the
    // first bank has been read in full.
    truncated.resize(truncated.size() - 3);
    // Announces 0x0FFFFFFF banks with four bytes left. The next item does the same with presets,
    // and Bytes{1, 0} is too short even for the bank count.
    Bytes hugeCount = {0xFF, 0xFF, 0xFF, 0x0F, 0, 0, 0, 0};
    Bytes hugePresets;
    put32(hugePresets, 1);
    putString(hugePresets, "B");
    put32(hugePresets, 0x7FFFFFFF);
    for (const Bytes& damaged : {truncated, hugeCount, hugePresets, Bytes{1, 0}}) {
        EXPECT_NE(firstLine(list.parse(blockOf(damaged))), "");
        EXPECT_EQ(bankNames(list).size(), 2u);
    }
    // A count with the top bit set and a count of 0 both read as no bank.
    ASSERT_EQ(firstLine(list.parse(blockOf(Bytes{0, 0, 0, 0x80}))), "");
    // Unlike the damaged items this one parses without error, so it does replace the two banks
    // held.
    EXPECT_EQ(list.count(), 0);
}

TEST_F(PresetManagerTest, twoEditorsShareTheBanksOnceTheNotificationHasRun)
{
    CPresetManager* first = makeManager(ManagerSetup(), 0);
    CPresetManager* second = makeManager(ManagerSetup(), 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(firstLine(first->runEvent(CString("bank-add"))), "");
    pumpNotifications();
    ASSERT_EQ(firstLine(banksOf(*first)->userRenames("M\xC3\xA4ster")), "");
    // The rename is already written, but the second manager keeps the old name until its
    // notification has run.
    EXPECT_EQ(second->sharedBanks().bank(0)->name().compare(CString("Bank")), 0);
    pumpNotifications();
    // Two fixed rows plus the one shared bank.
    EXPECT_EQ(banksOf(*second)->rows.size(), 3u);
    ASSERT_EQ(second->sharedBanks().count(), 1);
    EXPECT_EQ(second->sharedBanks().bank(0)->name().compare(utf8("M\xC3\xA4ster")), 0);
    // A count of 0 clears every reader; an absent item changes nothing.
    storeItem(item(), Bytes{0, 0, 0, 0});
    pumpNotifications();
    EXPECT_EQ(first->sharedBanks().count(), 0);
    EXPECT_EQ(banksOf(*second)->rows, (Strings{"Session Bank", "Factory ROM"}));
    ASSERT_EQ(firstLine(first->readSharedBanks(true)), "");
    ManagerSetup other;
    other.store = "never-written";
    CPresetManager* third = makeManager(other, 1);
    EXPECT_EQ(third->sharedBanks().count(), 0);
}

TEST_F(PresetManagerTest, aDamagedItemKeepsEveryReadersBanks)
{
    storeItem(item(), goldenItem());
    CPresetManager* manager = makeManager(ManagerSetup());
    ASSERT_EQ(manager->sharedBanks().count(), 2);
    Bytes truncated = goldenItem();
    // Leaves half of the last preset count, so the item fails at its very end.
    truncated.resize(truncated.size() - 2);
    storeItem(item(), truncated);
    pumpNotifications();
    EXPECT_EQ(manager->sharedBanks().count(), 2);
    EXPECT_EQ(banksOf(*manager)->rows.size(), 4u);
}

// An edit made while another editor's write is not yet handled would write
// back banks the other editor has changed: it is dropped and the lists show
// the store's banks.
TEST_F(PresetManagerTest, anEditOnBanksAnotherEditorChangedIsDropped)
{
    // Rows 2 and 3 are the item's banks 0 and 1. The first manager deletes "Mixing"; the second,
    // not yet told, tries to delete the other bank. Were that edit written, it would bring
    // "Mixing" back. There must be no pump between the two deletes, or the conflict would not
    // arise.
    storeItem(item(), goldenItem());
    CPresetManager* first = makeManager(ManagerSetup(), 0);
    CPresetManager* second = makeManager(ManagerSetup(), 1);
    ASSERT_EQ(firstLine(banksOf(*first)->userSelects(2)), "");
    ASSERT_EQ(firstLine(first->runEvent(CString("bank-delete"))), "");
    ASSERT_EQ(firstLine(banksOf(*second)->userSelects(3)), "");
    ASSERT_EQ(firstLine(second->runEvent(CString("bank-delete"))), "");
    pumpNotifications();
    for (CPresetManager* manager : {first, second}) {
        ASSERT_EQ(manager->sharedBanks().count(), 1);
        EXPECT_EQ(manager->sharedBanks().bank(0)->name().compare(utf8("M\xC3\xA4ster \xE2\x98\x83")), 0);
    }
}

// Both managers use the same item name and differ only in the store, so a bank added to one must
// neither appear in the other nor create its item.
TEST_F(PresetManagerTest, theSameNameInTheGlobalAndTheLocalStoreIsTwoItems)
{
    ManagerSetup global;
    global.attrs = {{"is-global-data", "true"}};
    CPresetManager* globalManager = makeManager(global, 0);
    CPresetManager* localManager = makeManager(ManagerSetup(), 1);
    ASSERT_EQ(firstLine(globalManager->runEvent(CString("bank-add"))), "");
    pumpNotifications();
    EXPECT_EQ(globalManager->sharedBanks().count(), 1);
    EXPECT_EQ(localManager->sharedBanks().count(), 0);
    EXPECT_FALSE(storedItem(item(), true).empty());
    EXPECT_TRUE(storedItem(item(), false).empty());
}

TEST_F(PresetManagerTest, withoutAStoreNameEditsStayInMemoryAndWaitForTheNextRebuild)
{
    ManagerSetup setup;
    setup.store = "";
    CPresetManager* manager = makeManager(setup);
    ASSERT_EQ(firstLine(manager->runEvent(CString("bank-add"))), "");
    pumpNotifications();
    EXPECT_EQ(manager->sharedBanks().count(), 1);
    // With no item to write there is no notification either, so the bank exists but has no row and
    // its name edit has not opened.
    EXPECT_EQ(banksOf(*manager)->rows.size(), 2u);
    EXPECT_EQ(banksOf(*manager)->edits, Strings{});
    // Selecting a row rebuilds the lists, which adds the missing row and opens the edit that was
    // waiting for it.
    ASSERT_EQ(firstLine(banksOf(*manager)->userSelects(2)), "");
    EXPECT_EQ(banksOf(*manager)->rows.size(), 3u);
    EXPECT_EQ(banksOf(*manager)->edits, Strings{"edit 2"});
}

} // namespace zul::presets_test
