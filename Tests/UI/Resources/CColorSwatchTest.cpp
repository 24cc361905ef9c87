/*
 * Tests colour swatches, which map an index to a colour name. Some are built from child entries
 * given in the test, to see how repeated, missing and unreadable indices are treated; others come
 * from buildSkinSwatches and are looked up by path.
 */
#include "UI/Resources/CColorSwatch.h"
#include "ResourcesTestSupport.h"
#include "UI/Resources/SkinTree.h"

namespace zul {
namespace {

using test::ResourcesTest;

// Lists the entries in the map's own order, so the comparisons also check that they are sorted by
// index.
std::vector<std::pair<int, std::string>> entries(const CColorSwatch& swatch)
{
    std::vector<std::pair<int, std::string>> listed;
    for (auto entry = swatch.colorNames().begin(); entry; ++entry)
        listed.emplace_back(entry.key(), test::text(entry.value()));
    return listed;
}

// Null both when nothing is found at the path and when the object there is no swatch.
CColorSwatch* swatchAt(CObject& root, const char* path)
{
    return dynamic_cast<CColorSwatch*>(root.findObject(CString(path)));
}

// Index 5 comes before 1 and again after it, so the result {1, 5} with "Later" shows both the
// sorting and the replacement. The child with "is-color" false adds nothing, and asking for its
// index 2 gives an empty name rather than an error.
TEST_F(ResourcesTest, swatchEntriesListByIndexAndARepeatedIndexKeepsTheLaterChild)
{
    CObject* made = nullptr;
    ASSERT_EQ(build(*shared, "ui:color-swatch", "s", {}, &made,
                    {{{"is-color", "true"}, {"index", "5"}, {"color", "Custom5"}},
                     {{"is-color", "true"}, {"index", "1"}, {"color", "Custom1"}},
                     {{"is-color", "true"}, {"index", "5"}, {"color", "Later"}},
                     {{"is-color", "false"}, {"index", "2"}, {"color", "Ignored"}}}),
              "");
    auto* swatch = dynamic_cast<CColorSwatch*>(made);
    EXPECT_EQ(entries(*swatch), (std::vector<std::pair<int, std::string>>{{1, "Custom1"}, {5, "Later"}}));
    EXPECT_EQ(test::text(swatch->getColorName(2)), "");
}

// Both children end up at index 0: the first has no index and leaves a trace line, the second has
// the text "many". As the later child wins, only "Custom4" remains.
TEST_F(ResourcesTest, aSwatchEntryWithoutIndexBecomesEntryZeroAfterATraceLine)
{
    CObject* made = nullptr;
    ASSERT_EQ(build(*shared, "ui:color-swatch", "s", {}, &made,
                    {{{"is-color", "true"}, {"color", "Custom3"}},
                     {{"is-color", "true"}, {"index", "many"}, {"color", "Custom4"}, {"note", "x"}}}),
              "");
    auto* swatch = dynamic_cast<CColorSwatch*>(made);
    EXPECT_TRUE(log->contains("attr not found: index (int)"));
    // An index that is no number reads 0 as well, replacing the first entry.
    EXPECT_EQ(entries(*swatch), (std::vector<std::pair<int, std::string>>{{0, "Custom4"}}));
}

TEST_F(ResourcesTest, theBuiltInSwatchesNameTheirColours)
{
    ASSERT_OK(buildSkinSwatches(*shared));
    CColorSwatch* swatch = swatchAt(*shared, "shared::color-swatch");
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->colorNames().count(), 5);
    // Indices start at 0 while the names count from 1, so index 4 is "Custom5" and index 15 below
    // is "CustomSpec16".
    EXPECT_EQ(test::text(swatch->getColorName(4)), "Custom5");
    EXPECT_EQ(test::text(swatch->getColorName(7)), "");
    CColorSwatch* spectrum = swatchAt(*shared, "shared::color-swatch-spectrum");
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->colorNames().count(), 16);
    EXPECT_EQ(test::text(spectrum->getColorName(15)), "CustomSpec16");
    EXPECT_EQ(test::text(swatchAt(*shared, "shared::color-swatch-csurface")->getColorName(3)), "CSPointUnderlay");
    EXPECT_EQ(test::text(swatchAt(*shared, "shared::cs-color-swatch")->getColorName(0)), "CSSliderBar");
}

} // namespace
} // namespace zul
