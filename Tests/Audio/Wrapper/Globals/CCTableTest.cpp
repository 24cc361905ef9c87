/*
 * Checks how a wrapper fills its table of controller numbers to parameters from the stored "ccmap"
 * item, and that the table has no effect on incoming MIDI. Each test writes the item first and
 * creates the wrapper afterwards, because the item is read during creation. TableBytes composes
 * well-formed and damaged items alike, and slots() reduces a table to a map for comparison.
 */
#include "Audio/Params/CAudioParamCollector.h"
#include "Audio/Params/CAudioParamConverter.h"
#include "Audio/Wrapper/CAudioCCTable.h"
#include "Core/CDataBlock.h"
#include "Core/CFourCC.h"
#include "Core/CInputStream.h"
#include "Core/CLocalData.h"
#include "GlobalsTestSupport.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace zul::globals_test {
namespace {

// The bytes of a "ccmap" item.
struct TableBytes {
    std::vector<uint8_t> bytes;
    // Writes the lowest byte first on any machine: 128 becomes 80 00 00 00 in hexadecimal.
    // Returning the object lets calls be chained in item order.
    TableBytes& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // An entry is the controller number, the name's length and its characters without a
    // terminator. The count at the head of the item is not kept in step, so a test can make it
    // disagree with the entries.
    TableBytes& entry(uint32_t controller, const std::string& name)
    {
        u32(controller).u32(static_cast<uint32_t>(name.size()));
        bytes.insert(bytes.end(), name.begin(), name.end());
        return *this;
    }
    // Adds loose bytes, for items that break off inside a number.
    TableBytes& raw(std::initializer_list<uint8_t> more)
    {
        bytes.insert(bytes.end(), more);
        return *this;
    }
};

const std::string kGain = "plugin.modMain.gain";
const std::string kDenorm = "plugin.modMain.denorm-enable";

class CCTable : public GlobalsTest {
protected:
    // Every call writes under the same key, so each case replaces the item of the one before.
    void store(const TableBytes& table)
    {
        CDataBlock block;
        block.assign(table.bytes.data(), table.bytes.size());
        ASSERT_TRUE(CLocalData::instance().writeItem(CString("ccmap"), block, nullptr, fourCC("adat")));
    }
    // The name of the parameter in each filled slot ("?" for a slot whose
    // parameter has no name), by controller number.
    static std::map<int, std::string> slots(const CAudioCCTable& table)
    {
        std::map<int, std::string> filled;
        for (int n = 0; n < CAudioCCTable::kSlotCount; ++n)
            if (CAudioParam* param = table.slot(n))
                filled[n] = text(param->name());
        return filled;
    }
};

TEST_F(CCTable, ItemsOfEveryShape)
{
    struct Case {
        const char* what;
        TableBytes item;
        std::map<int, std::string> slots;
        // A part of the expected log line, or null when nothing may be logged.
        const char* logged;
    };
    // One byte over the limit, the shortest name that must be refused.
    std::string longName(CInputStream::kMaxStringBytes + 1, 'x');
    // Damage costs only what follows it: entries read before a premature end or an overlong name
    // stay. A controller out of range is skipped and reading goes on, so 0 and 127 are still
    // filled after 128. Of two entries for one controller the later wins. As a count, 0xFFFFFFFF
    // is -1 and gives an empty table without a complaint.
    const Case cases[] = {
        {"four zero bytes", TableBytes().u32(0), {}, nullptr},
        {"a negative count", TableBytes().u32(0xFFFFFFFF).entry(1, kGain), {}, nullptr},
        {"fewer than four bytes", TableBytes().raw({1, 0}), {}, "Premature end"},
        {"one entry and three bytes of the next",
         TableBytes().u32(2).entry(7, kGain).raw({1, 2, 3}),
         {{7, kGain}},
         "Premature end"},
        {"two entries for one controller",
         TableBytes().u32(2).entry(7, kDenorm).entry(7, kGain),
         {{7, kGain}},
         nullptr},
        {"controllers outside 0..127",
         TableBytes().u32(4).entry(128, kGain).entry(0xFFFFFFFF, kDenorm).entry(0, kDenorm).entry(127, kGain),
         {{0, kDenorm}, {127, kGain}},
         "controller 128 is skipped"},
        {"names that find no parameter",
         TableBytes().u32(3).entry(1, "plugin.modMain.nothing").entry(2, "shared::audio").entry(3, ""),
         {},
         nullptr},
        {"a name longer than a stored string may be",
         TableBytes().u32(2).entry(4, kGain).entry(5, longName),
         {{4, kGain}},
         "too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        store(c.item);
        // Opened after the item is written and before the wrapper is made, so it covers the
        // reading of the item.
        LogLines log;
        auto wrapper = create();
        ASSERT_TRUE(wrapper);
        ASSERT_NE(wrapper->ccTable, nullptr);
        EXPECT_EQ(slots(*wrapper->ccTable), c.slots);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << (log.lines.empty() ? "" : log.lines.front());
        } else {
            // The message is evaluated only if the check fails, so front() is not called on an
            // empty list.
            EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        }
    }
}

TEST_F(CCTable, AbsentItemGivesAnEmptyTableAndNamesCreateNoParameters)
{
    auto plain = create();
    ASSERT_TRUE(plain);
    EXPECT_TRUE(slots(*plain->ccTable).empty());
    // The baseline comes from a wrapper made with no item. An equal count later shows that looking
    // up the invented name did not create a parameter for it.
    const int32_t params = plain->collector->paramCount();
    store(TableBytes().u32(2).entry(1, "plugin.modMain.invented").entry(2, kGain));
    auto mapped = create();
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->collector->paramCount(), params);
}

// The host's MIDI is accepted and not used: a control change of a mapped
// controller, on any channel, leaves the mapped parameter as it was.
TEST_F(CCTable, ControlChangesFromTheHostMoveNothing)
{
    store(TableBytes().u32(2).entry(7, kGain).entry(9, kDenorm));
    auto wrapper = create();
    ASSERT_TRUE(wrapper);
    CAudioParam* gain = param(*wrapper, "gain");
    // Confirms that the mapping is in place; without it, unchanged values would prove nothing.
    ASSERT_EQ(wrapper->ccTable->slot(7), gain);
    const double gainBefore = value(gain);
    const double denormBefore = value(param(*wrapper, "denorm-enable"));
    // The upper half of a MIDI control change status byte; the channel, normally the lower half,
    // is passed separately.
    constexpr int32_t kControlChange = 0xB;
    for (int32_t channel : {0, 5, 15})
        for (int32_t data2 : {0, 64, 127}) {
            wrapper->onMidiEvent(kControlChange, channel, 7, data2, 0.0);
            wrapper->onMidiEvent(kControlChange, channel, 9, data2, 0.0);
        }
    EXPECT_EQ(value(gain), gainBefore);
    EXPECT_EQ(value(param(*wrapper, "denorm-enable")), denormBefore);
}

} // namespace
} // namespace zul::globals_test
