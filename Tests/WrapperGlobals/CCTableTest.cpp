/*
 * Each test stores a "ccmap" item built byte by byte, creates a wrapper, and checks the controller
 * table the wrapper comes up with. The item must be stored before create(), because the table is
 * inspected as soon as the wrapper exists. One test runs through well-formed and damaged items and
 * the log lines they cause, one compares parameter counts with and without an item, and one sends
 * controller values through the table and reads the parameters back.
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
    // Least significant byte first, whatever the host's byte order: 0x01020304 is appended as 04
    // 03 02 01. Returning the object lets a whole item be chained in one expression.
    TableBytes& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    // An entry is the controller number, the length of the name in bytes, then the name without a
    // terminator.
    TableBytes& entry(uint32_t controller, const std::string& name)
    {
        u32(controller).u32(static_cast<uint32_t>(name.size()));
        bytes.insert(bytes.end(), name.begin(), name.end());
        return *this;
    }
    // Unstructured bytes, used to end an item in the middle of a field.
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
    // A failed assertion here leaves this helper but not the calling test, which would then go on
    // with whatever item was stored before.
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
        // Empty slots are left out, so a table without mappings compares equal to {}.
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
        const char* logged;
    };
    // One byte over the limit, the shortest name that must be refused.
    std::string longName(CInputStream::kMaxStringBytes + 1, 'x');
    // The first u32 of an item is its entry count. Entries read before the damage stay in force, a
    // later entry for a controller replaces the earlier one, and 0xFFFFFFFF stands for -1 both as
    // count and as controller.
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
        // Set up after the item is stored and before the wrapper is created, so the lines checked
        // below are those of loading the table.
        LogLines log;
        auto wrapper = create();
        ASSERT_TRUE(wrapper);
        ASSERT_NE(wrapper->ccTable, nullptr);
        EXPECT_EQ(slots(*wrapper->ccTable), c.slots);
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << (log.lines.empty() ? "" : log.lines.front());
        } else {
            // The message is evaluated only when the check fails, and then the list has a first
            // line to show.
            EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        }
    }
}

TEST_F(CCTable, AbsentItemGivesAnEmptyTableAndNamesCreateNoParameters)
{
    auto plain = create();
    ASSERT_TRUE(plain);
    EXPECT_TRUE(slots(*plain->ccTable).empty());
    // The count without any mapping is the reference: neither the unknown name nor the known one
    // may add a parameter.
    const int32_t params = plain->collector->paramCount();
    store(TableBytes().u32(2).entry(1, "plugin.modMain.invented").entry(2, kGain));
    auto mapped = create();
    ASSERT_TRUE(mapped);
    EXPECT_EQ(mapped->collector->paramCount(), params);
}

TEST_F(CCTable, ControlChangesFromTheHostMoveTheirParameters)
{
    store(TableBytes().u32(2).entry(7, kGain).entry(9, kDenorm));
    auto wrapper = create();
    ASSERT_TRUE(wrapper);
    CAudioCCTable& table = *wrapper->ccTable;
    CAudioParam* gain = param(*wrapper, "gain");
    // Expected values go through the parameter's own converter, so the test does not depend on the
    // range of the gain.
    auto gainAt = [&](double normalized) {
        return gain->info().converter(0)->normToValue(gain->info(), 0, normalized);
    };
    struct Case {
        uint8_t status, number, value;
        double expected;
    };
    // Any channel; other messages, data bytes with the top bit and empty
    // slots change nothing.
    const Case cases[] = {
        {0xB0, 7, 127, gainAt(1.0)},        {0xB5, 7, 0, gainAt(0.0)},           {0xBF, 7, 64, gainAt(64.0 / 127)},
        {0x90, 7, 127, gainAt(64.0 / 127)}, {0xB0, 7, 0x80, gainAt(64.0 / 127)}, {0xB0, 8, 127, gainAt(64.0 / 127)},
    };
    // The cases share one wrapper and their order matters: the last three must leave the gain
    // where the third put it, at 64/127.
    for (const Case& c : cases) {
        const uint8_t bytes[3] = {c.status, c.number, c.value};
        table.applyMidiMessage(bytes, 0.0);
        EXPECT_DOUBLE_EQ(value(gain), c.expected) << int(c.status) << " " << int(c.number) << " " << int(c.value);
    }
    table.applyController(9, 0, 0.0);
    EXPECT_EQ(value(param(*wrapper, "denorm-enable")), 0.0);
    // Numbers beyond either end of the table must be ignored, so the parameter keeps the 0.0 it
    // has just been given.
    table.applyController(200, 127, 0.0);
    table.applyController(-1, 127, 0.0);
    EXPECT_EQ(value(param(*wrapper, "denorm-enable")), 0.0);
}

} // namespace
} // namespace zul::globals_test
