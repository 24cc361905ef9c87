/*
 * Loads palettes from hand-made bytes and checks which colour a name and a position lead to. The
 * stored colours each have one value in their ramps, so valueOf can tell them apart by a single
 * byte. A lookup tries the name as a colour first, then as a sequence whose steps are colours
 * named "name|step", and otherwise answers with the default colour and a trace line. LogLines
 * collects those lines and has to exist before the lookup whose lines are checked.
 */
#include "Graphics/CPalette.h"
#include "GraphicsTestSupport.h"
#include "Support/LogLines.h"

namespace zul {
namespace {

using test::Bytes;
using test::ByteWriter;
using test::loadBytes;
using test::saveBytes;

// A colour whose ramps all hold value and whose opacity is opacity.
Bytes storedColor(uint8_t value, double opacity = 1.0)
{
    // The opacity comes first, then the three ramps one after the other.
    ByteWriter color;
    color.f64(opacity);
    for (int i = 0; i < 3 * CColor::kShades; ++i)
        color.u8(value);
    return color.bytes;
}

// Name and ramp value of one colour to store; order and repeated names are kept as given.
struct Entry {
    std::string name;
    uint8_t value;
};

// Version 1, the counted colours, then the counted sequences. A sequence is stored as its name and
// its number of steps; the colours of its steps stand among the others.
Bytes storedPalette(const std::vector<Entry>& colors, const std::vector<std::pair<std::string, int>>& sequences)
{
    ByteWriter data;
    data.i32(1).i32(static_cast<int32_t>(colors.size()));
    for (const Entry& entry : colors)
        data.str(entry.name).raw(storedColor(entry.value));
    data.i32(static_cast<int32_t>(sequences.size()));
    for (const auto& sequence : sequences)
        data.str(sequence.first).i32(sequence.second);
    return data.bytes;
}

// "Default" is 1, every step k of the 32-step "Alarm" is 100 + k.
Bytes alarmPalette()
{
    std::vector<Entry> colors = {{"Default", 1}};
    for (int k = 0; k < 32; ++k)
        colors.push_back({"Alarm|" + std::to_string(k), static_cast<uint8_t>(100 + k)});
    return storedPalette(colors, {{"Alarm", 32}});
}

// Gives -1 for null, which no stored byte can equal.
int valueOf(const CColor* color)
{
    return color ? color->red[0] : -1;
}

// The step is the position times the highest step number, rounded. For 32 steps that is position x
// 31, so 1.0 reaches step 31 and not 32.
TEST(Palette, sequencesPickTheirStepByPosition)
{
    CPalette palette;
    ASSERT_OK(loadBytes(palette, alarmPalette()));
    test::LogLines log;
    // 0.48 x 31 = 14.88; 0.5 x 31 = 15.5 rounds away from zero.
    for (auto position : {std::pair<double, int>{0.0, 0}, {0.5, 16}, {1.0, 31}, {0.48, 15}})
        EXPECT_EQ(valueOf(palette.getColor(CString("Alarm"), position.first)), 100 + position.second) << position.first;
    EXPECT_TRUE(log.lines.empty());
}

// Positions aren't limited to 0 to 1: 1.2 x 31 = 37.2 asks for step 37, which has no colour. A
// position that is not a number yields no step at all, so the trace line names the sequence alone.
// The pointers are compared, as the answer is the default colour object itself.
TEST(Palette, aStepThatDoesNotExistGivesOneTraceLineAndTheDefault)
{
    CPalette palette;
    ASSERT_OK(loadBytes(palette, alarmPalette()));
    test::LogLines log;
    EXPECT_EQ(palette.getColor(CString("Alarm"), 1.2), palette.defaultColor());
    EXPECT_EQ(log.lines, std::vector<std::string>{"Color not found: 'Alarm|37'"});
    EXPECT_EQ(valueOf(palette.defaultColor()), 1);
    log.lines.clear();
    EXPECT_EQ(palette.getColor(CString("Alarm"), std::nan("")), palette.defaultColor());
    EXPECT_EQ(log.lines, std::vector<std::string>{"Color not found: 'Alarm'"});
}

// The two entries named "Knob" become one, which with "Knob|0" makes two colours. Value 6 at both
// positions shows that the sequence "Knob" isn't used; its step would give 7.
TEST(Palette, aColourBeatsASequenceAndTheLaterOfTwoNamesWins)
{
    CPalette palette;
    ASSERT_OK(loadBytes(palette,
                        storedPalette({{"Knob", 5}, {"Knob", 6}, {"Knob|0", 7}}, {{"Knob", 1}, {"X", 2}, {"X", 1}})));
    EXPECT_EQ(palette.colors().count(), 2);
    for (double position : {0.0, 0.7})
        EXPECT_EQ(valueOf(palette.getColor(CString("Knob"), position)), 6);
    EXPECT_EQ(palette.sequences().find(CString("X"))->value, 1);
}

// Damaged data: every step of "S" names a sequence in turn ("S|0", "S|0|0",
// ...). A step is a colour, so the lookup ends at the first step; before, it
// followed the chain to its end.
TEST(Palette, aStepThatNamesASequenceIsNotFollowed)
{
    CPalette palette;
    std::vector<std::pair<std::string, int>> sequences;
    std::string name = "S";
    // With one step per sequence, any ordinary position leads to step 0, so each name is the one
    // before with "|0" added.
    for (int depth = 0; depth < 1000; ++depth, name += "|0")
        sequences.push_back({name, 1});
    ASSERT_OK(loadBytes(palette, storedPalette({{"Default", 1}}, sequences)));
    test::LogLines log;
    EXPECT_EQ(palette.getColor(CString("S"), 0.0), palette.defaultColor());
    EXPECT_EQ(log.lines, std::vector<std::string>{"Color not found: 'S|0'"});
}

// Loading another version succeeds and removes the colours loaded before.
TEST(Palette, anotherVersionLoadsNoColours)
{
    CPalette palette;
    ASSERT_OK(loadBytes(palette, alarmPalette()));
    Bytes version2 = alarmPalette();
    version2[0] = 2;
    EXPECT_OK(loadBytes(palette, version2));
    EXPECT_EQ(palette.colors().count(), 0);
    // A palette that never loaded a default still answers with black.
    CPalette fresh;
    EXPECT_OK(loadBytes(fresh, version2));
    test::LogLines log;
    const CColor* color = fresh.getColor(CString("Knob"), 0.0);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(*color, CColor());
}

// The default is a copy of "Default"; without one the lookup answers with
// the default colour that is being replaced.
TEST(Palette, aPaletteWithoutDefaultKeepsACopyOfThePreviousDefault)
{
    CPalette palette;
    test::LogLines log;
    ASSERT_OK(loadBytes(palette, storedPalette({{"Knob", 5}}, {})));
    EXPECT_EQ(*palette.defaultColor(), CColor());
    ASSERT_OK(loadBytes(palette, alarmPalette()));
    ASSERT_OK(loadBytes(palette, storedPalette({{"Knob", 5}}, {})));
    EXPECT_EQ(valueOf(palette.defaultColor()), 1);
    EXPECT_EQ(valueOf(palette.getColor(CString("Other"), 0.0)), 1);
    EXPECT_TRUE(log.contains("Color not found: 'Default'"));
}

// Colours and sequences are saved sorted by name, whatever their order when loaded. Capitals sort
// before small letters, so "Default" comes before "a".
TEST(Palette, savesWhatItLoadedInNameOrder)
{
    const Bytes unordered = storedPalette({{"b", 2}, {"Default", 9}, {"a", 1}}, {{"z", 3}, {"m", 4}});
    CPalette palette;
    ASSERT_OK(loadBytes(palette, unordered));
    const Bytes saved = saveBytes(palette);
    EXPECT_EQ(saved, storedPalette({{"Default", 9}, {"a", 1}, {"b", 2}}, {{"m", 4}, {"z", 3}}));
    CPalette again;
    ASSERT_OK(loadBytes(again, saved));
    EXPECT_EQ(*again.defaultColor(), *palette.defaultColor());
    EXPECT_EQ(*again.getColor(CString("b"), 0.0), *palette.getColor(CString("b"), 0.0));
    EXPECT_EQ(again.sequences().find(CString("z"))->value, 3);
    EXPECT_EQ(palette.getTypeCode(), 0x65746C70u);
}

TEST(Palette, aTruncatedColourFailsAndKeepsTheColoursBefore)
{
    Bytes data = storedPalette({{"a", 1}, {"b", 2}}, {});
    // The last four bytes are the sequence count, so cutting ten also takes six bytes off the
    // ramps of "b". "a" was complete and stays.
    data.resize(data.size() - 10);
    CPalette palette;
    EXPECT_NE(test::takeMessage(loadBytes(palette, data)), "");
    EXPECT_EQ(palette.colors().count(), 1);
}

} // namespace
} // namespace zul
