// The built-in skin as a producer meets it: the palettes' text stays legible
// on the colours it is drawn on, and the image sets hold what the views
// draw, in shades their palettes can tint.

#include "Core/CResourceIndex.h"
#include "Graphics/CImageSet.h"
#include "Graphics/CPalette.h"
#include "Graphics/CRunLengthCode.h"
#include "Graphics/EmbeddedDataSet.h"
#include "GraphicsTestSupport.h"
#include "Support/LogLines.h"

#include "skinResources.h"

#include <cmath>
#include <string>
#include <vector>

namespace zul {
namespace {

const double kScales[] = {0.8, 1.0, 1.25, 1.5, 2.0};
// Text is drawn at the brightest shade (glyphs carry coverage alone), on a
// face that the skin's frames and buttons fill at shade 128.
constexpr int kTextShade = 255;
constexpr int kFaceShade = 128;

class SkinArt : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(CResourceIndex::addTable(skinResources)); }
    static void TearDownTestSuite() { CResourceIndex::clear(); }

    static void loadPalette(CPalette& palette, const char* scheme)
    {
        ASSERT_OK(
            loadEmbeddedDataSet(palette, CString((std::string("../../../Gfx/Palettes/") + scheme + ".pal").c_str())));
    }
    static void loadSet(CImageSet& set, const char* name)
    {
        ASSERT_OK(loadEmbeddedDataSet(set, CString((std::string("../../../Gfx/Imagesets/") + name + ".is").c_str())));
    }
};

double linear(uint8_t channel)
{
    const double c = channel / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const CColor& color, int shade)
{
    return 0.2126 * linear(color.red[shade]) + 0.7152 * linear(color.green[shade]) + 0.0722 * linear(color.blue[shade]);
}

double contrast(const CColor& text, const CColor& background, int backgroundShade = kFaceShade)
{
    const double a = luminance(text, kTextShade), b = luminance(background, backgroundShade);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The colours a name stands for: the colour itself, or every step of the
// colour sequence of that name.
std::vector<const CColor*> colorsNamed(const CPalette& palette, const std::string& name)
{
    std::vector<const CColor*> found;
    if (const auto* color = palette.colors().find(CString(name.c_str())))
        found.push_back(color->value.get());
    else if (const auto* sequence = palette.sequences().find(CString(name.c_str())))
        for (int k = 0; k < sequence->value; ++k)
            if (const auto* step = palette.colors().find(CString((name + "|" + std::to_string(k)).c_str())))
                found.push_back(step->value.get());
    return found;
}

// Every text role XText (in each of its states) with the role X it is drawn
// on, in the same state when X has it. Translucent roles are drawn over
// whatever lies below them and are left out.
TEST_F(SkinArt, everyTextRoleReadsOnItsBackgroundInEveryScheme)
{
    for (const char* scheme : test::kSkinSchemes) {
        CPalette palette;
        loadPalette(palette, scheme);
        int pairs = 0;
        for (auto entry = palette.colors().begin(); entry; ++entry) {
            const std::string name = test::text(entry.key());
            const size_t split = name.find('_');
            const std::string role = name.substr(0, split);
            const std::string state = split == std::string::npos ? "" : name.substr(split);
            if (role.size() <= 4 || role.compare(role.size() - 4, 4, "Text") != 0 || entry.value()->opacity < 1.0)
                continue;
            const std::string ground = role.substr(0, role.size() - 4);
            std::vector<const CColor*> grounds = colorsNamed(palette, ground + state);
            if (grounds.empty())
                grounds = colorsNamed(palette, ground);
            for (const CColor* background : grounds) {
                if (background->opacity < 1.0)
                    continue;
                ++pairs;
                EXPECT_GE(contrast(*entry.value(), *background), 4.5)
                    << scheme << ": " << name << " on " << ground + state;
            }
        }
        EXPECT_GT(pairs, 100) << scheme;
    }
}

// Text the editor draws on grounds that its name does not give: the pairs
// of the description's text views, buttons and lists, with the shade the
// ground is drawn at (a face at 128, the bands text views fill behind a
// hovered or selected row at 255). Body text needs 4.5:1.
struct DrawnPair {
    const char* text;
    const char* ground;
    int groundShade;
    const char* where;
};

const DrawnPair kDrawnPairs[] = {
    {"PanelText", "Panel", kFaceShade, "captions, rulers, the meter scale"},
    {"PanelText", "TitleFrame", kFaceShade, "the band panel's captions and readouts"},
    {"TitleFrameText", "TitleFrame", kFaceShade, "the band panel's titles"},
    {"Indicator", "Panel", kFaceShade, "colour 1 of text views"},
    {"ActionAlt", "Panel", kFaceShade, "colour 2 of text views"},
    {"ButtonText", "Button", kFaceShade, "buttons"},
    {"ButtonText_Hover", "Button_Hover", kFaceShade, "a hovered button"},
    {"ButtonText_Active", "Button_Active", kFaceShade, "a lit button"},
    {"ButtonABText", "ButtonAB", kFaceShade, "the A/B pair"},
    {"BackgroundText", "Background", kFaceShade, "pop-up lists, the managers' lists"},
    {"BackgroundText", "HoveredParagraph", kTextShade, "the hovered row of a list"},
    {"SelectionText", "Selection", kTextShade, "the selected row of a list"},
    {"WindowTitleText", "WindowTitle", kFaceShade, "window titles"},
    {"CSReadoutsText", "CSReadouts", kFaceShade, "the curve editor's readouts"},
    {"CSPointNumText", "CSPointNum", kFaceShade, "the band numbers on the points"},
    {"DisabledText", "Panel", kFaceShade, "disabled captions"},
    {"DisabledText", "Disabled", kFaceShade, "disabled buttons"},
};

TEST_F(SkinArt, theTextTheEditorDrawsReadsOnWhatItIsDrawnOn)
{
    for (const char* scheme : test::kSkinSchemes) {
        CPalette palette;
        loadPalette(palette, scheme);
        for (const DrawnPair& pair : kDrawnPairs) {
            const auto* text = palette.colors().find(CString(pair.text));
            const auto* ground = palette.colors().find(CString(pair.ground));
            ASSERT_TRUE(text && ground) << scheme << ": " << pair.text << " on " << pair.ground;
            EXPECT_GE(contrast(*text->value, *ground->value, pair.groundShade), 4.5)
                << scheme << ": " << pair.text << " on " << pair.ground << " (" << pair.where << ")";
        }
    }
}

// Disabled text reads as disabled: dimmer than the enabled text of panels
// and buttons, and a disabled face no brighter than an enabled button.
TEST_F(SkinArt, disabledTextIsDimmerThanEnabledTextInEveryScheme)
{
    for (const char* scheme : test::kSkinSchemes) {
        CPalette palette;
        loadPalette(palette, scheme);
        const CColor& disabledText = *palette.colors().find(CString("DisabledText"))->value;
        for (const char* enabled : {"PanelText", "ButtonText", "BackgroundText"})
            EXPECT_LT(luminance(disabledText, kTextShade),
                      0.7 * luminance(*palette.colors().find(CString(enabled))->value, kTextShade))
                << scheme << ": " << enabled;
        EXPECT_LE(luminance(*palette.colors().find(CString("Disabled"))->value, kFaceShade),
                  luminance(*palette.colors().find(CString("Button"))->value, kFaceShade))
            << scheme;
    }
}

// The images the views name by range or fixed number, with the colour slots
// of their layers (the first number: the image relative to the range).
struct Named {
    const char* set;
    const char* range;
    int image;
    std::vector<int> slots;
};

TEST_F(SkinArt, theImagesTheViewsNameExistWithTheirLayersAndSlots)
{
    std::vector<Named> named = {
        {"button", "HR", 0, {0}},         {"button", "DynListArrow", 0, {0}}, {"button", "Color", 0, {0}},
        {"button", "Arrow", 0, {0}},      {"button", "ArrowRight", 0, {0}},   {"listoutline", "Arrow", 0, {0}},
        {"scroller", "Pan", 0, {0}},      {"scroller", "Pan", 1, {0}},        {"autoscroll", "Left", 0, {0}},
        {"autoscroll", "Right", 0, {0}},  {"knob", "Knob", 0, {0, 1, 2}},     {"knob", "Knob", 64, {0, 1, 2}},
        {"knob", "", 32, {0, 1, 2}},      {"palicon", nullptr, 0, {0, 1, 2}}, {"history", nullptr, 2, {0}},
        {"winresize", nullptr, 0, {0}},   {"close", nullptr, 0, {0}},         {"checkbox", nullptr, 1, {0}},
        {"globallight", nullptr, 0, {0}}, {"texture", nullptr, 0, {0}},       {"shadowknob", nullptr, 0, {0}},
        {"csurface", nullptr, 205, {0}},  {"csurface", nullptr, 60, {0}},     {"levelmeter", nullptr, 1, {0}}};
    for (const char* bar : {"BarH", "BarV"}) {
        for (int piece : {0, 1, 2})
            named.push_back({"scroller", bar, piece, {0, 1}});
        for (int handle : {3, 4})
            named.push_back({"scroller", bar, handle, {1}});
    }
    for (int mark = 0; mark < 24; ++mark)
        named.push_back({"ruler", nullptr, mark, {0}});
    for (int marker : {0, 10, 20, 30, 40})
        for (int shift = 0; shift < 4; ++shift)
            named.push_back({"csurface", nullptr, marker + shift, {0}});
    for (const char* frame :
         {"button", "buttonreal", "buttonab", "csurfacebg", "editbox", "frame", "groupcaption", "instancename",
          "listoutline", "multichange", "popup", "popup2", "scroller", "shadow", "shadowhard", "statusbar"})
        for (int piece = 0; piece < 8; ++piece)
            named.push_back({frame, nullptr, piece, {0}});
    for (const Named& entry : named) {
        CImageSet set(1.0);
        loadSet(set, entry.set);
        int first = 0;
        if (entry.range) {
            const auto* range = set.ranges.find(CString(entry.range));
            ASSERT_NE(range, nullptr) << entry.set << "#" << entry.range;
            first = range->value.first;
            EXPECT_LE(first + entry.image, range->value.last) << entry.set << "#" << entry.range;
        }
        const CImage* image = set.image(first + entry.image);
        ASSERT_NE(image, nullptr) << entry.set << " " << (entry.range ? entry.range : "") << " " << entry.image;
        std::vector<int> slots;
        for (int i = 0; i < image->layers.count(); ++i)
            slots.push_back(image->layers[i]->colorSlot);
        EXPECT_EQ(slots, entry.slots) << entry.set << " " << (entry.range ? entry.range : "") << " " << entry.image;
    }
}

// The face of a frame is its centre's fill: the frame fills the centre in
// the shade of image 5's first layer, so that shade must be the face's (a
// shadow's is its darkest, under the panel that casts it).
TEST_F(SkinArt, framesFillTheirCentreInTheFaceShadeOfTheirCorners)
{
    const std::pair<const char*, int> frames[] = {{"button", kFaceShade},
                                                  {"buttonreal", kFaceShade},
                                                  {"buttonab", kFaceShade},
                                                  {"csurfacebg", kFaceShade},
                                                  {"editbox", kFaceShade},
                                                  {"frame", kFaceShade},
                                                  {"groupcaption", kFaceShade},
                                                  {"instancename", kFaceShade},
                                                  {"listoutline", kFaceShade},
                                                  {"multichange", kFaceShade},
                                                  {"popup", kFaceShade},
                                                  {"popup2", kFaceShade},
                                                  {"scroller", kFaceShade},
                                                  {"statusbar", kFaceShade},
                                                  {"shadow", 24},
                                                  {"shadowhard", 24}};
    for (const auto& frame : frames)
        for (double scale : kScales) {
            CImageSet set(scale);
            loadSet(set, frame.first);
            EXPECT_EQ(set.image(5)->layers[0]->sampleShade, frame.second) << frame.first << " at " << scale;
        }
}

// Decoded pixels of a layer's current variant: shade (or colour) and coverage.
std::vector<uint8_t> decoded(const CImageLayer& layer)
{
    const CImageLayerGeometry& g = layer.geometry;
    std::vector<uint8_t> pixels(static_cast<size_t>(g.codedWidth) * g.codedHeight * 4);
    CRunLengthCode::decode(layer.codedData(), layer.bytesPerPixel, g.codedWidth, g.codedHeight, pixels.data());
    return pixels;
}

// Shades index the ramps, which run from a fifth of the colour at 0 to near
// white at 255: a layer of shades that never strays to the very ends keeps
// every palette's hue. Coverage-only layers draw at 255 by design, and the
// maker's mark carries its own colours. Faint edge pixels are left out: their
// shade barely shows, and the renderer's premultiplied pixels hold little of
// it there.
TEST_F(SkinArt, layersKeepTheirShadesWithinWhatThePaletteRampTints)
{
    const char* const sets[] = {"autoscroll", "button",       "buttonreal", "buttonab",   "checkbox",    "close",
                                "csurface",   "csurfacebg",   "editbox",    "frame",      "globallight", "groupcaption",
                                "history",    "instancename", "knob",       "levelmeter", "listoutline", "multichange",
                                "palicon",    "popup",        "popup2",     "ruler",      "scroller",    "shadow",
                                "shadowhard", "shadowknob",   "statusbar",  "texture",    "kestrun",     "winresize"};
    for (const char* name : sets) {
        CImageSet set(1.0);
        loadSet(set, name);
        for (int number = 0; number < set.imageSlots(); ++number)
            for (int i = 0; set.image(number) && i < set.image(number)->layers.count(); ++i) {
                const CImageLayer& layer = *set.image(number)->layers[i];
                EXPECT_EQ(layer.bytesPerPixel == 4, std::string(name) == "kestrun") << name << " " << number;
                if (layer.bytesPerPixel != 2)
                    continue;
                const std::vector<uint8_t> pixels = decoded(layer);
                for (size_t p = 0; p < pixels.size(); p += 4)
                    if (pixels[p + 3] >= 64) {
                        EXPECT_GE(pixels[p], 16) << name << " " << number;
                        EXPECT_LE(pixels[p], 240) << name << " " << number;
                    }
            }
    }
}

// Total coverage of a layer and the x of its centre of coverage.
std::pair<long, double> coverageOf(const CImageLayer& layer)
{
    const std::vector<uint8_t> pixels = decoded(layer);
    long total = 0;
    double moment = 0.0;
    for (size_t p = 0; p < pixels.size(); p += 4) {
        total += pixels[p + 3];
        moment += pixels[p + 3] * static_cast<double>((p / 4) % static_cast<size_t>(layer.geometry.codedWidth));
    }
    return {total, total ? moment / total : 0.0};
}

// The knob strip: the body stays, the value ring grows from nothing at the
// first frame to the whole travel at the last, and the pointer turns from
// the lower left through straight up (the middle frame) to the lower right.
TEST_F(SkinArt, theKnobStripTurnsThePointerAndSweepsTheRing)
{
    for (double scale : kScales) {
        CImageSet knob(scale);
        loadSet(knob, "knob");
        const auto* range = knob.ranges.find(CString("Knob"));
        ASSERT_NE(range, nullptr);
        const int first = range->value.first, last = range->value.last, middle = (first + last) / 2;
        long ring = -1;
        for (int frame = first; frame <= last; ++frame) {
            const long now = coverageOf(*knob.image(frame)->layers[2]).first;
            EXPECT_GT(now, ring) << "frame " << frame << " at " << scale;
            ring = now;
            EXPECT_EQ(coverageOf(*knob.image(frame)->layers[0]), coverageOf(*knob.image(first)->layers[0]));
        }
        EXPECT_EQ(coverageOf(*knob.image(first)->layers[2]).first, 0);
        const double centre = knob.image(first)->layers[1]->geometry.fullWidth / 2.0;
        EXPECT_LT(coverageOf(*knob.image(first)->layers[1]).second, centre - 2) << scale;
        EXPECT_NEAR(coverageOf(*knob.image(middle)->layers[1]).second, centre - 0.5, 0.6) << scale;
        EXPECT_GT(coverageOf(*knob.image(last)->layers[1]).second, centre + 1) << scale;
    }
}

} // namespace
} // namespace zul
