/*
 * Checks that the palettes, image sets and fonts of the embedded skin load and hold the colours,
 * ranges, layers and glyph sizes the tests list. The fixture registers the skinResources table in
 * CResourceIndex once for the suite, and the tests depend on that shared index: a test builds a
 * resource name, has loadEmbeddedDataSet fill an empty set from it, then queries the set. The last
 * test covers the opposite case, a name that is on disk but not in the table.
 */
#include "Core/CFileWriter.h"
#include "Core/CResourceIndex.h"
#include "Graphics/CFont.h"
#include "Graphics/CImageSet.h"
#include "Graphics/CPalette.h"
#include "Graphics/EmbeddedDataSet.h"
#include "GraphicsTestSupport.h"
#include "Support/LogLines.h"

#include "skinResources.h"

#include <cstdio>

namespace zul {
namespace {

using test::takeMessage;

const char* const kImageSets[] = {
    "autoscroll",  "button",      "buttonreal",  "buttonab",     "checkbox", "close",        "csurface", "csurfacebg",
    "editbox",     "frame",       "globallight", "groupcaption", "history",  "instancename", "knob",     "levelmeter",
    "listoutline", "multichange", "palicon",     "popup",        "popup2",   "ruler",        "scroller", "shadow",
    "shadowhard",  "shadowknob",  "statusbar",   "texture",      "kestrun",  "winresize"};

// Builds the lookup key, so "Red" becomes "../../../Gfx/Palettes/Red.pal". The text has to match
// the name in the resource table; it is not opened as a path on disk.
CString paletteName(const char* scheme)
{
    return CString((std::string("../../../Gfx/Palettes/") + scheme + ".pal").c_str());
}

CString imageSetName(const char* name)
{
    return CString((std::string("../../../Gfx/Imagesets/") + name + ".is").c_str());
}

class Skin : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(CResourceIndex::addTable(skinResources)); }
    static void TearDownTestSuite() { CResourceIndex::clear(); }
};

// Accepts a ramp whose shades never fall, with equal neighbours allowed. The last line decides
// about flat ramps: one that is 0 throughout passes, as a channel the colour doesn't use, while
// one that stays at 40 fails.
bool risesFromDarkToBright(const uint8_t* ramp)
{
    for (int shade = 1; shade < CColor::kShades; ++shade)
        if (ramp[shade] < ramp[shade - 1])
            return false;
    return ramp[CColor::kShades - 1] > ramp[0] || ramp[0] == 0;
}

TEST_F(Skin, everyPaletteHoldsTheSameNamesInItsOwnColours)
{
    CPalette reference;
    ASSERT_OK(loadEmbeddedDataSet(reference, paletteName("Default")));
    for (const char* scheme : test::kSkinSchemes) {
        CResourceIndex::Entry entry{};
        ASSERT_TRUE(CResourceIndex::find(paletteName(scheme), entry));
        // The byte size is the same for each scheme, so adding or removing palette entries means
        // updating this number together with the two counts below.
        EXPECT_EQ(entry.size, 619152) << scheme;
        CPalette palette;
        ASSERT_OK(loadEmbeddedDataSet(palette, paletteName(scheme)));
        EXPECT_EQ(palette.colors().count(), 775);
        EXPECT_EQ(palette.sequences().count(), 8);
        // Walks both palettes in step, so the names must agree in order as well as in content.
        // Testing other before its key stops the walk if the reference runs out first.
        auto other = reference.colors().begin();
        for (auto color = palette.colors().begin(); color; ++color, ++other) {
            ASSERT_TRUE(other && color.key() == other.key()) << scheme;
            for (const uint8_t* ramp : {color.value()->red, color.value()->green, color.value()->blue})
                EXPECT_TRUE(risesFromDarkToBright(ramp)) << scheme << " " << test::text(color.key());
        }
        // Compares colour values, not addresses: the default colour must look like the entry named
        // "Default".
        EXPECT_EQ(*palette.defaultColor(), *palette.getColor(CString("Default"), 0.0));
    }
}

TEST_F(Skin, opacitiesAndSequencesAreTheListedOnes)
{
    CPalette palette;
    ASSERT_OK(loadEmbeddedDataSet(palette, paletteName("Red")));
    // Opacities are compared exactly, so the loaded value has to be the same double as the literal
    // here.
    const std::pair<const char*, double> opacities[] = {{"Knob", 1.0},
                                                        {"WindowBlocker", 0.5},
                                                        {"PanelTexture_Hover", 0.5},
                                                        {"CSPointUnderlay", 0.0},
                                                        {"HoveredParagraph", 0.8},
                                                        {"CSSelectBG_Hover", 0.25},
                                                        {"PanelGradient", 0.7},
                                                        {"CrosshairLine", 0.4},
                                                        {"LevelMeterWaveform2", 0.75},
                                                        {"Button_ActiveHoverHover", 1.0}};
    // Stands before the lookups so that it can collect what they log; a single line fails the test
    // further down.
    test::LogLines log;
    for (const auto& expected : opacities)
        EXPECT_EQ(palette.getColor(CString(expected.first), 0.0)->opacity, expected.second) << expected.first;
    // Compares pointers, so falling back to the default colour object fails at either end of a
    // sequence.
    for (const char* sequence : {"Alarm", "Bypass_ActiveHover", "LevelMeterZoneGradient_Hover"})
        for (double position : {0.0, 1.0})
            EXPECT_NE(palette.getColor(CString(sequence), position), palette.defaultColor());
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(palette.sequences().find(CString("LevelMeterZoneGradient"))->value, 64);
}

// The level meter's zones: the sequence starts green, is yellow at its
// middle (where the yellow zone begins) and ends red, in every scheme.
TEST_F(Skin, theMeterZoneSequenceRunsGreenYellowRed)
{
    for (const char* scheme : {"Default", "Blue", "Green", "Military", "Red"}) {
        SCOPED_TRACE(scheme);
        CPalette palette;
        ASSERT_OK(loadEmbeddedDataSet(palette, paletteName(scheme)));
        const CString name("LevelMeterZoneGradient");
        const CColor* green = palette.getColor(name, 0.0);
        const CColor* yellow = palette.getColor(name, 0.5);
        const CColor* red = palette.getColor(name, 1.0);
        // Reads the middle shade and asks for a margin, not an exact colour, since schemes may
        // differ in tint. The sums are done in int and can't wrap: a red of 100 needs a green
        // above 140, and 230 + 40 stays 270.
        EXPECT_GT(green->green[128], green->red[128] + 40);
        EXPECT_GT(yellow->red[128], yellow->blue[128] + 80);
        EXPECT_GT(yellow->green[128], yellow->blue[128] + 80);
        EXPECT_GT(red->red[128], red->green[128] + 80);
        for (const char* single : {"LevelMeterPeak", "LevelMeterPeakRed", "LevelMeterThreshold", "Disabled"})
            EXPECT_NE(palette.getColor(CString(single), 0.0), palette.defaultColor()) << single;
    }
}

// In place means that the layers point into the embedded bytes: dataRef and its end must lie
// within the entry, and the layer's own data buffer stays empty. The table's bytes therefore have
// to outlive the set.
TEST_F(Skin, everyImageSetLoadsInPlace)
{
    for (const char* name : kImageSets) {
        CImageSet set(1.0);
        ASSERT_OK(loadEmbeddedDataSet(set, imageSetName(name)));
        CResourceIndex::Entry entry{};
        ASSERT_TRUE(CResourceIndex::find(imageSetName(name), entry));
        ASSERT_NE(set.image(0), nullptr) << name;
        // Slots may be empty, hence the null test in the inner loop's condition; only slot 0 is
        // required to hold an image.
        for (int number = 0; number < set.imageSlots(); ++number)
            for (int i = 0; set.image(number) && i < set.image(number)->layers.count(); ++i) {
                const CImageLayer& layer = *set.image(number)->layers[i];
                EXPECT_GE(layer.dataRef, entry.data) << name << " " << number;
                EXPECT_LE(layer.dataRef + layer.dataRefSize, entry.data + entry.size) << name << " " << number;
                EXPECT_TRUE(layer.data.isEmpty());
            }
    }
}

TEST_F(Skin, theSetsHaveTheRangesAndLayersTheViewsUse)
{
    CImageSet button(1.0);
    ASSERT_OK(loadEmbeddedDataSet(button, imageSetName("button")));
    // Asserted, not just expected, because the result for "DynListArrow" is dereferenced right
    // after the loop.
    for (const char* range : {"HR", "DynListArrow"})
        ASSERT_NE(button.ranges.find(CString(range)), nullptr) << range;
    EXPECT_NE(button.image(button.ranges.find(CString("DynListArrow"))->value.first), nullptr);
    for (int piece = 0; piece < 8; ++piece)
        EXPECT_NE(button.image(piece), nullptr) << "frame piece " << piece;
    CImageSet scroller(1.0);
    ASSERT_OK(loadEmbeddedDataSet(scroller, imageSetName("scroller")));
    EXPECT_NE(scroller.ranges.find(CString("Pan")), nullptr);

    // The expected widths are 32 times the scale, rounded to whole pixels: 0.8 gives 25.6, so 26,
    // and 1.25 gives 40.
    for (auto scale : {std::pair<double, int>{0.8, 26}, {1.0, 32}, {1.25, 40}, {1.5, 48}, {2.0, 64}}) {
        CImageSet knob(scale.first);
        ASSERT_OK(loadEmbeddedDataSet(knob, imageSetName("knob")));
        const CImage& image = *knob.image(0);
        ASSERT_EQ(image.layers.count(), 3);
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(image.layers[slot]->colorSlot, slot);
        EXPECT_EQ(image.layers[0]->geometry.fullWidth, scale.second);
    }
}

// Every UI scale the editor is drawn at has its own glyphs: a capital of
// each face stands as many times taller as the scale.
TEST_F(Skin, theFontsHoldGlyphsForEveryScale)
{
    for (const char* face : {"base", "base_b", "small", "small_b", "micro-sm"}) {
        CFont regular(1.0);
        ASSERT_OK(loadEmbeddedDataSet(regular, CString((std::string("../../../Gfx/Fonts/") + face + ".fnt").c_str())));
        // The height at scale 1.0 is the yardstick for the other scales. The same file is loaded
        // again for each one, and only the constructor's scale differs. One pixel of tolerance
        // allows for rounding: a height of 10 at 1.25 asks for 12.5, so 12 and 13 both pass.
        const double height = regular.glyph('H')->geometry.fullHeight;
        for (double scale : {0.8, 1.25, 1.5, 2.0}) {
            CFont font(scale);
            ASSERT_OK(loadEmbeddedDataSet(font, CString((std::string("../../../Gfx/Fonts/") + face + ".fnt").c_str())));
            EXPECT_NEAR(font.glyph('H')->geometry.fullHeight, height * scale, 1.0) << face << " at " << scale;
        }
    }
}

TEST_F(Skin, onlyEmbeddedNamesLoad)
{
    // A real file of this name is written first, so the failure shows that the loader doesn't fall
    // back to the disk.
    const char* path = "not-embedded.pal";
    CFileWriter writer;
    ASSERT_OK(writer.open(CString(path), 0, false));
    // The length is passed explicitly because the data contains zero bytes, at which a string
    // length would stop after one byte.
    ASSERT_OK(writer.write("\1\0\0\0\0\0\0\0\0\0\0\0", 12));
    ASSERT_OK(writer.close());
    CPalette palette;
    const std::string message = takeMessage(loadEmbeddedDataSet(palette, CString(path)));
    std::remove(path);
    EXPECT_NE(message.find("No embedded resource named not-embedded.pal"), std::string::npos) << message;
}

} // namespace
} // namespace zul
