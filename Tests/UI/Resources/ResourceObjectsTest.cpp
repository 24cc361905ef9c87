/*
 * Checks how font, palette, image set and brush objects load their data and what they give back
 * when a name, file or range is wrong. The first tests build one object at a time under the
 * fixture's shared root and read the returned error text, the loaded data and the log. The later
 * ones use a second fixture that builds the skin tree before the test, and then find objects by
 * path from that same root.
 */
#include "Graphics/CBrushSet.h"
#include "Graphics/CImageSet.h"
#include "Graphics/CPalette.h"
#include "ResourcesTestSupport.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"
#include "UI/Resources/CPaletteObject.h"
#include "UI/Resources/SkinTree.h"

namespace zul {
namespace {

using test::ResourcesTest;

const std::string kFonts = "../../../Gfx/Fonts/";

// Gives the attributes of one child that fills a font slot. The values are std::string, so the
// joined file path stays alive while build reads its c_str().
std::vector<std::pair<const char*, std::string>> style(const char* name, const std::string& file)
{
    return {{"is-font-style", "true"}, {"name", name}, {"file", kFonts + file}};
}

TEST_F(ResourcesTest, aFontObjectFillsTheSlotsItsStylesName)
{
    CObject* made = nullptr;
    ASSERT_EQ(build(*shared, "font", "f", {}, &made, {style("regular", "base.fnt"), style("bold", "base_b.fnt")}), "");
    auto* font = dynamic_cast<CFontObject*>(made);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->font(CFontObject::kRegular), nullptr);
    ASSERT_NE(font->font(CFontObject::kBold), nullptr);
    EXPECT_EQ(font->font(CFontObject::kRegular)->ascent, 14);
    // A slot without a style stays null in font(), while fontOrRegular() answers with the regular
    // font.
    for (int empty : {CFontObject::kBoldItalic, CFontObject::kItalic, CFontObject::kSuperscript}) {
        EXPECT_EQ(font->font(empty), nullptr);
        EXPECT_EQ(font->fontOrRegular(empty), font->font(CFontObject::kRegular));
    }
    EXPECT_EQ(font->font(5), nullptr);
    EXPECT_EQ(font->font(-1), nullptr);
}

TEST_F(ResourcesTest, aStyleNamedTwiceKeepsTheLaterChildAndUnmarkedChildrenAreIgnored)
{
    CObject* made = nullptr;
    // The last two children carry the name "Fancy", which would be an unknown style. The build
    // still succeeds because neither is marked true: one says false and the other has no mark.
    ASSERT_EQ(build(*shared, "font", "f", {}, &made,
                    {style("regular", "base.fnt"),
                     style("regular", "title.fnt"),
                     {{"is-font-style", "false"}, {"name", "Fancy"}},
                     {{"name", "Fancy"}}}),
              "");
    auto* font = dynamic_cast<CFontObject*>(made);
    ASSERT_NE(font->font(CFontObject::kRegular), nullptr);
    // base.fnt has ascent 14, as the first test shows, so 16 proves that title.fnt replaced it.
    EXPECT_EQ(font->font(CFontObject::kRegular)->ascent, 16);
    EXPECT_TRUE(log->contains("attr not found: is-font-style (bool)"));
}

TEST_F(ResourcesTest, anUnknownStyleEndsTheBuildWithTheStylesBeforeItLoaded)
{
    CObject* made = nullptr;
    // Style names are case-sensitive, so "Bold" fails where "bold" would pass. The message has no
    // "child: " prefix, which means the error came from the font's own step and not from building
    // the child.
    EXPECT_EQ(build(*shared, "font", "f", {}, &made,
                    {style("regular", "base.fnt"), style("Bold", "base_b.fnt"), style("bold", "base_b.fnt")}),
              "Unknown font style 'Bold'.");
    auto* font = dynamic_cast<CFontObject*>(made);
    EXPECT_NE(font->font(CFontObject::kRegular), nullptr);
    EXPECT_EQ(font->font(CFontObject::kBold), nullptr);
}

TEST_F(ResourcesTest, aFontThatCannotLoadLeavesAnEmptyFontAndReturnsTheError)
{
    const std::vector<std::pair<const char*, std::string>> noFile = {{"is-font-style", "true"}, {"name", "bold"}};
    for (const auto& attrs : {style("bold", "none.fnt"), noFile}) {
        CObject* made = nullptr;
        EXPECT_NE(build(*shared, "font", "f", {}, &made, {attrs}), "");
        auto* font = dynamic_cast<CFontObject*>(made);
        // The slot holds a font object even though loading failed, so font() is not null here. Its
        // zero ascent and zero image slots are what tell it from a loaded font.
        ASSERT_NE(font->font(CFontObject::kBold), nullptr);
        EXPECT_EQ(font->font(CFontObject::kBold)->imageSlots(), 0);
        EXPECT_EQ(font->font(CFontObject::kBold)->ascent, 0);
        made->destroyTree();
    }
}

TEST_F(ResourcesTest, lineMetricsScaleEachMetricAndRoundHalvesAway)
{
    CObject* made = nullptr;
    ASSERT_EQ(build(*shared, "font", "f", {}, &made, {style("regular", "base.fnt")}), "");
    // Ascent 14 gives 14 * 1.25 = 17.5 and so 18; cap height 11 gives 13.75 and so 14. Each metric
    // is rounded by itself.
    const CFontObject::LineMetrics large = dynamic_cast<CFontObject*>(made)->lineMetrics(1.25);
    EXPECT_EQ(large.ascent, 18);
    EXPECT_EQ(large.descent, 4);
    EXPECT_EQ(large.capHeight, 14);
    const CFontObject::LineMetrics plain = dynamic_cast<CFontObject*>(made)->lineMetrics(1.0);
    EXPECT_EQ(plain.ascent, 14);
    EXPECT_EQ(plain.capHeight, 11);
}

TEST_F(ResourcesTest, aMissingResourceGivesTheLoadersErrorAndAnEmptyFileKeepsTheDataSet)
{
    CObject* made = nullptr;
    EXPECT_NE(build(*shared, "palette", "none", {{"file", "../../../Gfx/Palettes/Purple.pal"}}, &made), "");
    EXPECT_EQ(dynamic_cast<CPaletteObject*>(made)->dataSet(), nullptr);
    ASSERT_EQ(build(*shared, "palette", "red", {{"file", "../../../Gfx/Palettes/Red.pal"}}, &made), "");
    auto* palette = dynamic_cast<CPaletteObject*>(made);
    const CPalette* loaded = palette->dataSet();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getTypeCode(), 0x65746C70u);
    EXPECT_OK(palette->setAttrString(CString("file"), CString(), true));
    EXPECT_EQ(palette->dataSet(), loaded);
    // A failing load keeps the data set held before.
    EXPECT_NE(
        test::takeMessage(palette->setAttrString(CString("file"), CString("../../../Gfx/Palettes/Purple.pal"), true)),
        "");
    EXPECT_EQ(palette->dataSet(), loaded);
}

class SkinResourcesTest : public ResourcesTest {
protected:
    void SetUp() override
    {
        ResourcesTest::SetUp();
        // The base SetUp must have made the root by now. A fatal failure here makes GoogleTest
        // skip the test body, so the tests start with a built tree.
        ASSERT_OK(buildSkinTree(*shared));
    }
};

TEST_F(SkinResourcesTest, everySkinPathHoldsItsLoadedDataSet)
{
    auto* brushes = dynamic_cast<CDataSetObject<CBrushSet>*>(shared->findObject(CString("shared::bs.brushes")));
    ASSERT_NE(brushes, nullptr);
    ASSERT_NE(brushes->dataSet(), nullptr);
    EXPECT_EQ(brushes->dataSet()->brushes.count(), 4);
    for (const char* scheme : kSkinPaletteNameOrder) {
        auto* palette =
            dynamic_cast<CPaletteObject*>(shared->findObject(CString(("shared::pal." + std::string(scheme)).c_str())));
        ASSERT_NE(palette, nullptr) << scheme;
        ASSERT_NE(palette->dataSet(), nullptr) << scheme;
        EXPECT_EQ(palette->dataSet()->colors().count(), 775);
    }
    for (const char* name : kSkinImageSets) {
        auto* set =
            dynamic_cast<CImageSetObject*>(shared->findObject(CString(("shared::is." + std::string(name)).c_str())));
        ASSERT_NE(set, nullptr) << name;
        ASSERT_NE(set->dataSet(), nullptr) << name;
        EXPECT_EQ(set->dataSet()->getTypeCode(), 0x73676D69u);
        EXPECT_GT(set->dataSet()->imageSlots(), 0) << name;
    }
    for (const char* name : kSkinFonts) {
        auto* font =
            dynamic_cast<CFontObject*>(shared->findObject(CString(("shared::font." + std::string(name)).c_str())));
        ASSERT_NE(font, nullptr) << name;
        ASSERT_NE(font->font(CFontObject::kRegular), nullptr) << name;
        ASSERT_NE(font->font(CFontObject::kBold), nullptr) << name;
        EXPECT_EQ(font->font(CFontObject::kItalic), nullptr);
        // Comparing two truth values checks both directions: base must have a superscript font and
        // the other fonts must not.
        EXPECT_EQ(font->font(CFontObject::kSuperscript) != nullptr, std::string(name) == "base") << name;
        EXPECT_EQ(font->font(CFontObject::kRegular)->glyph('A') != nullptr, true);
    }
    auto* base = dynamic_cast<CFontObject*>(shared->findObject(CString("shared::font.base")));
    EXPECT_EQ(base->font(CFontObject::kSuperscript)->ascent, 10);
    // The message is evaluated only when the check fails, so lines[0] is not read from an empty
    // log.
    EXPECT_TRUE(log->lines.empty()) << log->lines[0];
}

TEST_F(SkinResourcesTest, palettesStandInTreeOrderWhileTheirNamesSortApart)
{
    CObject* holder = shared->findObject(CString("shared::pal"));
    ASSERT_NE(holder, nullptr);
    ASSERT_EQ(holder->childCount(), 5);
    std::vector<std::string> tree, sorted;
    for (int i = 0; i < holder->childCount(); ++i)
        tree.push_back(test::text(holder->childAt(i)->nameBase()));
    EXPECT_EQ(tree, (std::vector<std::string>{"Military", "Default", "Red", "Blue", "Green"}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(tree[i], kSkinPaletteTreeOrder[i]);
    sorted.assign(std::begin(kSkinPaletteNameOrder), std::end(kSkinPaletteNameOrder));
    std::vector<std::string> resorted = tree;
    // Sorting gives Blue, Default, Green, Military, Red, which the name order table must match,
    // while the tree keeps Military first.
    std::sort(resorted.begin(), resorted.end());
    EXPECT_EQ(resorted, sorted);
}

TEST_F(SkinResourcesTest, findImageGivesTheFirstImageOfANamedRange)
{
    const CImageSet* button =
        dynamic_cast<CImageSetObject*>(shared->findObject(CString("shared::is.button")))->dataSet();
    const CImageSet::RangeMap::Node* range = button->ranges.find(CString("DynListArrow"));
    ASSERT_NE(range, nullptr);
    // The path leaves out "shared::", since findImage is static and resolves it from the shared
    // root.
    EXPECT_EQ(CImageSetObject::findImage(CString("is.button"), CString("DynListArrow"), false),
              button->image(range->value.first));
    EXPECT_NE(button->image(range->value.first), nullptr);
    EXPECT_TRUE(log->lines.empty());
}

TEST_F(SkinResourcesTest, anUnknownRangeTracesAndTakesImageZeroTheEmptyNameSilently)
{
    const CImageSet* button =
        dynamic_cast<CImageSetObject*>(shared->findObject(CString("shared::is.button")))->dataSet();
    // The last argument is false here, so image 0 comes from the rule for unknown names and not
    // from the fallback that the argument controls.
    EXPECT_EQ(CImageSetObject::findImage(CString("is.button"), CString("Nowhere"), false), button->image(0));
    EXPECT_EQ(log->lines, (std::vector<std::string>{"Range not found <Nowhere>"}));
    log->lines.clear();
    // An empty name takes the same image but counts as no request for a range, so no trace is
    // written.
    EXPECT_EQ(CImageSetObject::findImage(CString("is.button"), CString(), false), button->image(0));
    EXPECT_TRUE(log->lines.empty());
}

TEST_F(SkinResourcesTest, pathsToOtherObjectsOrNowhereGiveNull)
{
    // The last argument is true in these calls, yet the result is null: with no image set at the
    // path there is no first image to fall back to.
    EXPECT_EQ(CImageSetObject::findImage(CString("pal.Default"), CString("DynListArrow"), true), nullptr);
    EXPECT_EQ(CImageSetObject::findImage(CString("is.nothing"), CString("DynListArrow"), true), nullptr);
    EXPECT_EQ(CImageSetObject::findImage(CString("font.base"), CString(), true), nullptr);
}

TEST_F(SkinResourcesTest, aRangeBeyondTheSetFallsBackToTheFirstImageOnlyWhenAsked)
{
    CImageSet* knob = dynamic_cast<CImageSetObject*>(shared->findObject(CString("shared::is.knob")))->dataSet();
    // Both names are known, unlike in the test of unknown ranges, but their first index is
    // unusable: "Far" starts 100 past the slot count and "Below" at -3. Here the last argument
    // decides between image 0 and null.
    knob->ranges.set(CString("Far"), CImageRange{knob->imageSlots() + 100, knob->imageSlots() + 101});
    knob->ranges.set(CString("Below"), CImageRange{-3, 0});
    for (const char* name : {"Far", "Below"}) {
        EXPECT_EQ(CImageSetObject::findImage(CString("is.knob"), CString(name), true), knob->image(0)) << name;
        EXPECT_EQ(CImageSetObject::findImage(CString("is.knob"), CString(name), false), nullptr) << name;
    }
}

} // namespace
} // namespace zul
